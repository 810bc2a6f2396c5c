#pragma once

#include <QColor>

// Colours of withdrawn templates (the receiving centre no longer offers them).
namespace ovidat::ui {

inline const QColor kWithdrawnBackground{0xFF, 0xD9, 0xD9};
inline const QColor kWithdrawnFocusedRow{0xFF, 0xA4, 0xA4};
inline const QColor kWithdrawnFocusedCell{0xFF, 0x4F, 0x4F};
inline const QColor kWithdrawnText{0x80, 0x00, 0x00};  // maroon

}  // namespace ovidat::ui
