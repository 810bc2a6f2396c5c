#pragma once

#include <QApplication>
#include <QTableWidget>
#include <QtTest>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "EditorStationSetup.h"
#include "platform/EventSubscriber.h"
#include "ui/FrReportPersons.h"
#include "ui/FrmEditReport.h"
#include "ui/ReportEditorWindow.h"

namespace ovidat::test {

// A workstation prepared for the editor tests (prepareEditorStation) with the program's
// report editor: `drive` runs inside the modal editor once it is shown and active; the
// window is closed afterwards when the test did not close it.
class ReportEditorStation {
public:
    ReportEditorStation(std::int64_t idFT, std::string unit, std::int64_t period)
        : idFT_(idFT), unit_(std::move(unit)), period_(period)
    {
    }

    UiWorkstation station;
    std::unique_ptr<ui::ReportEditorWindow> editor;
    std::function<void(ui::TfrmEditReport&)> drive;
    int shown = 0;

    bool open(const std::string& templateFile)
    {
        if (!prepareEditorStation(station, templateFile, idFT_, unit_, period_)) return false;
        auto& dm = *station.dataModule;
        editor = std::make_unique<ui::ReportEditorWindow>(dm, platform::EventSubscriber(), nullptr);
        editor->onShown = [this](ui::TfrmEditReport& window) {
            ++shown;
            window.activateWindow();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
            if (drive) drive(window);
            if (window.isVisible()) window.done(QDialog::Rejected);
        };
        dm.reportStore().setEditor(editor.get());
        return true;
    }
    reports::ReportStore& store() { return station.dataModule->reportStore(); }
    // A new empty report of the unit, opened in the editor.
    bool openNew() { return store().OpenReport(false, unit_, reports::otEmpty, -1, {}, -1); }

private:
    std::int64_t idFT_;
    std::string unit_;
    std::int64_t period_;
};

// The widget that has the keyboard (an open cell editor, the grid, the memo).
inline QWidget* keyboard(QWidget& window)
{
    QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused : &window;
}

// Types text as key events into whatever has the keyboard focus.
inline void typeKeys(QWidget& window, const QString& text)
{
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Press, keyboard(window), Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, keyboard(window), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// Adds a responsible person on the persons tab as a user types one.
inline void typePerson(ui::TfrmEditReport& window)
{
    auto* frame = window.personsFrame();
    frame->addPerson();
    const char* values[] = {"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"};
    for (int column = 0; column < 4; ++column)
        frame->grid()->item(0, column)->setText(QString::fromUtf8(values[column]));
}

}  // namespace ovidat::test
