#pragma once

#include <QColor>

namespace ovidat::ui {

// Colours of withdrawn templates (the receiving centre no longer offers them).
inline const QColor kWithdrawnBackground{0xFF, 0xD9, 0xD9};
inline const QColor kWithdrawnFocusedRow{0xFF, 0xA4, 0xA4};
inline const QColor kWithdrawnFocusedCell{0xFF, 0x4F, 0x4F};
inline const QColor kWithdrawnText{0x80, 0x00, 0x00};  // maroon

// Background of a report state (0 "Формирование" .. 5 "Не принят"; -1 no report).
inline QColor ReportStateColour(int state)
{
    switch (state) {
        case 0: return {0xFF, 0xF4, 0xC2};  // being made: pale yellow
        case 1: return {0xFF, 0xE0, 0xB2};  // in coordination: pale orange
        case 2: return {0xD6, 0xE9, 0xFF};  // coordinated: pale blue
        case 3: return {0xD0, 0xF0, 0xF0};  // sent: pale cyan
        case 4: return {0xD4, 0xF5, 0xD4};  // accepted: pale green
        case 5: return {0xFF, 0xC8, 0xC8};  // not accepted: pale red
        default: return {0xF2, 0xF2, 0xF2};  // no report: light grey
    }
}

}  // namespace ovidat::ui
