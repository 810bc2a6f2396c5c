/*
 * Exercises the report editor end to end on a prepared workstation. Each test builds an
 * EditorStation and assigns `drive`, the checks that run inside the modal editor. It then calls
 * openNew for a new report or editListed for the report listed as current; either call returns
 * only after the editor closes. After it returns, the test checks the database through count and
 * the messages and questions recorded by the station's ui. Several tests chain two editor sessions
 * on one station, reassigning drive in between, so the second session sees what the first saved.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QRegularExpression>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QClipboard>
#include <QtTest>

#include "TempDir.h"
#include "ReportEditorStation.h"
#include "UiTestSupport.h"
#include "platform/EventSubscriber.h"
#include "platform/IniStorage.h"
#include "app/MainWindowRules.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/InputTableModel.h"
#include "reports/input/InputTableNavigation.h"
#include "workflow/editor/ReportEditorSession.h"
#include "workflow/editor/ResponsiblePersonFile.h"
#include "reports/input/InputTable.h"
#include "ui/FrDI_InputTable.h"
#include "ui/FrDI_NavPartsAndTables.h"
#include "ui/FrReportPersons.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmProtocolControl.h"
#include "ui/FrmTemplateList.h"
#include "ui/ReportEditCommands.h"
#include "ui/ReportEditorWindow.h"
#include "ui/ReportGrid.h"
#include "ui/TemplateGrid.h"

using ovidat::test::keyboard;
using ovidat::test::typeKeys;
using ovidat::test::typePerson;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmEditReport;

namespace {

// kTemplate selects the template used to prepare the workstation, and is later focused in the main
// window's template grid; kPeriod and kUnit go to prepareEditorStation with it.
constexpr std::int64_t kTemplate = 10;
constexpr std::int64_t kPeriod = 20241;
const std::string kUnit = "100000000001";

// A workstation with the formula template, one unit and the report editor of the program.
struct EditorStation : ovidat::test::ReportEditorStation {
    // Every EditorStation uses the same template, unit and period, so a report saved in one
    // session is the one listed for the next.
    EditorStation() : ReportEditorStation(kTemplate, kUnit, kPeriod) {}
    // Returns false when the workstation cannot be prepared from the formula template file; each
    // test checks it with QVERIFY before driving the editor.
    bool open() { return ReportEditorStation::open("rich-with-formulas.xml"); }
    bool editListed()
    {
        // Dereferences the store's current report without a check, so a report must already be
        // listed, as after a session that saved one; its key fields go unchanged to EditReport.
        const auto row = *store().currentReport();
        return store().EditReport(row.CODE_ESN, row.ID_REF, row.ID_P, row.DATE_RPTI, row.ID_RPTI);
    }
    // Runs the query and returns the first column of its first row as an integer, or -1 when no
    // row comes back; tests use it for COUNT(*) and to read a report's ID_RPTI.
    std::int64_t count(const std::string& sql)
    {
        auto& dm = *station.dataModule;
        // Reads through the data module's reader, after the editor has closed, so it sees what the
        // editor wrote.
        ovidat::db::Statement query(dm.accessContext().reader(), sql);
        auto rows = query.open();
        return rows.next() ? rows.int64(0U) : -1;
    }
};

// Sends the key to the focused widget, falling back to the window, so one call reaches an open
// cell editor, a grid or the memo alike.
void pressKey(TfrmEditReport& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyboard(window), key, modifiers);
}

// The text of the open cell editor of the input table, "<none>" without one.
QString cellEditorText(TfrmEditReport& window)
{
    const auto* line = qobject_cast<QLineEdit*>(window.inputFrame()->grid()->openEditor());
    return line != nullptr ? line->text() : QStringLiteral("<none>");
}

}  // namespace

// Each private slot is one test; its checks run inside `drive` while the modal editor is open, so
// a failing QVERIFY returns from the lambda and the station then closes the window.
class ReportEditorTest : public QObject {
    Q_OBJECT

private slots:
    // First session creates and saves a new report; second session reopens it through the report
    // list and checks that the cell value, comment and person were stored.
    void newReportIsSavedAndReopened()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [](TfrmEditReport& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Редактирование отчета"));
            QCOMPARE(window.titleLabel()->text(), QStringLiteral("Отчет по форме «1-п (натура)» за I квартал 2024"));
            QVERIFY(window.navigator().focusedTable() != nullptr);
            QVERIFY(window.navigatorView()->currentIndex().parent().isValid());
            // Save is enabled for a new report before any edit, so a blank new report can still be
            // written.
            QVERIFY(window.actSaveReport->isEnabled());  // a new report
            QVERIFY(!window.actPriorTable->isEnabled());
            QCOMPARE(window.cbControlLevel()->count(), 2);
            // A value typed into the first editable cell of the first table.
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QVERIFY(record >= 0);
            // Edits through the model rather than by keys, so no cell editor is involved and the
            // session must see the change directly.
            QVERIFY(window.inputModel()->setData(window.inputModel()->index(record, column), QStringLiteral("12")));
            QVERIFY(window.session().Modified());
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            window.actSaveReport->trigger();
            // After a successful save the session flags the report as changed and disables Save
            // until the next edit.
            QVERIFY(window.session().FChangedReport());
            QVERIFY(!window.actSaveReport->isEnabled());
            ovidat::test::saveScreenshot(window, "report-editor.png");
            // Nothing is modified after the save, so no answer is queued: a question here would
            // have no prepared answer.
            window.actClose->trigger();  // nothing modified: no question
            QVERIFY(!window.isVisible());
        };
        QVERIFY(s.openNew());
        // onShown ran once, so the editor was shown exactly once for openNew.
        QCOMPARE(s.shown, 1);
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 1);

        // Second session: the same values must come back from the database, and an unchanged
        // reopened report starts with Save disabled.
        s.drive = [](TfrmEditReport& window) {
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QCOMPARE(QString::fromStdString(window.inputTable().EditText(record, column)), QStringLiteral("12"));
            QCOMPARE(window.commentEdit()->toPlainText(), QStringLiteral("Первичные данные"));
            QCOMPARE(window.personsFrame()->grid()->rowCount(), 1);
            QCOMPARE(window.personsFrame()->grid()->item(0, 2)->text(), QStringLiteral("+375 17 200-00-00"));
            QVERIFY(!window.actSaveReport->isEnabled());
        };
        // Opens the report saved above, which the store lists as current; shown becomes 2.
        s.editListed();
        QCOMPARE(s.shown, 2);
    }

    // A person but no comment: the save is refused, the comment tab (index 2) is brought forward
    // and the refusal is recorded as a message, so no report row is written.
    void refusedSaveShowsTheCommentTab()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            typePerson(window);
            // saveReport returns false on refusal instead of raising, and the window stays open.
            QVERIFY(!window.saveReport());
            QCOMPARE(window.tabs()->currentIndex(), 2);
            QVERIFY(!s.station.ui.messages().empty());
            QCOMPARE(QString::fromStdString(s.station.ui.messages().back().text),
                     QStringLiteral("В отчете не заполнено поле \"Комментарий\".  "));
        };
        s.openNew();
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 0);
    }

    // Closing a modified report asks whether to save: Cancel keeps the window and its data, Yes
    // saves and closes; the second session changes the comment and answers No, leaving the stored
    // comment as first saved.
    void closingAModifiedReportAsks()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            // The answer is queued before the close because the question is asked during the
            // trigger itself.
            s.station.ui.setNextAnswer(ovidat::platform::Answer::Cancel);
            window.actClose->trigger();
            QVERIFY(window.isVisible());
            QCOMPARE(QString::fromStdString(s.station.ui.questions().back().caption),
                     QStringLiteral("Сохранить изменения в отчете?"));
            QCOMPARE(window.commentEdit()->toPlainText(), QStringLiteral("Первичные данные"));
            s.station.ui.setNextAnswer(ovidat::platform::Answer::Yes);
            window.actClose->trigger();
            QVERIFY(!window.isVisible());
        };
        QVERIFY(s.openNew());
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 1);

        s.drive = [&s](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Не сохранять"));
            s.station.ui.setNextAnswer(ovidat::platform::Answer::No);
            window.actClose->trigger();
            QVERIFY(!window.isVisible());
        };
        s.editListed();
        // Only the first comment is stored; the No answer discarded the second.
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS WHERE COMMENT_RPTI = 'Первичные данные'"), 1);
    }

    // A report saved and then moved to state 2 by direct SQL is not overwritten: the editor marks
    // it for copying, and its save adds a new row in state 0 beside the old one.
    void savingAReportOutsideStateZeroMakesANewVersion()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            QVERIFY(window.saveReport());
        };
        s.openNew();
        {
            // The state is changed in a committed write transaction so the report list and the
            // editor read the row with STATE 2.
            auto& write = s.station.dataModule->WriteTransaction();
            ovidat::db::WriteTransactionGuard guard(write);
            ovidat::db::Statement(write, "UPDATE REPORTS SET STATE = 2").execute();
            guard.commit();
        }
        // Reloads the report list so the current row used by editListed reflects the update.
        s.store().RefreshReportList(false);
        s.drive = [](TfrmEditReport& window) {
            QVERIFY(window.session().FIsNeedCopyReport());
            window.commentEdit()->setPlainText(QStringLiteral("Исправленный"));
            QVERIFY(window.saveReport());
        };
        QVERIFY(s.editListed());
        // Two rows: the original in state 2 with its first comment, and the new version in state 0
        // with the corrected comment.
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 2);
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS WHERE STATE = 2 AND COMMENT_RPTI = 'Первичные данные'"), 1);
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS WHERE STATE = 0 AND COMMENT_RPTI = 'Исправленный'"), 1);
    }

    // The main window's Edit and View report commands open their own editor, not the station's:
    // the test replaces that editor's onShown to record the title and checks read-only mode per
    // command.
    void mainWindowCommandsOpenTheEditor()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            QVERIFY(window.saveReport());
        };
        QVERIFY(s.openNew());
        // With one report stored, the query returns its identifier.
        const std::int64_t id = s.count("SELECT ID_RPTI FROM REPORTS");

        ovidat::ui::TfrmTemplateList main(*s.station.dataModule, s.station.ui);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.templateGrid()->focusTemplate(kTemplate));
        QVERIFY(main.reportGrid()->focusReport(id));
        // The commands object is found as a child of the main window; its editor is the one the
        // actions use.
        auto* commands = main.findChild<ovidat::ui::ReportEditCommands*>();
        QVERIFY(commands != nullptr);
        QStringList opened;
        // Replaces the handler for this editor: the title is recorded, the session is read-only
        // only for "Просмотр отчета", and the saved comment is loaded in both modes.
        commands->editor().onShown = [&opened](TfrmEditReport& window) {
            opened << window.windowTitle();
            QCOMPARE(window.session().readOnly(), window.windowTitle() == QStringLiteral("Просмотр отчета"));
            QCOMPARE(window.commentEdit()->toPlainText(), QStringLiteral("Первичные данные"));
            // Closes at once so each trigger returns to the test.
            window.done(QDialog::Rejected);
        };
        using ovidat::app::ReportCommand;
        QVERIFY(main.reportAction(ReportCommand::Edit)->isEnabled());
        main.reportAction(ReportCommand::Edit)->trigger();
        main.reportAction(ReportCommand::View)->trigger();
        // Edit opened first, then View, each exactly once.
        QCOMPARE(opened, (QStringList{"Редактирование отчета", "Просмотр отчета"}));
        // Turns off the exit question in the settings storage before main is destroyed at the end
        // of this scope.
        ovidat::platform::TIniStorage().setAskBeforeExitFromApp(false);
    }

    // A value typed and not yet left counts for every command: it enables "Сохранить", is
    // saved by the toolbar, asked about on closing and seen by the control run; a value
    // that cannot be posted refuses the command with the cell focused. No Qt warning about
    // editors of another view.
    void theOpenCellEditorCountsForEveryCommand()
    {
        // Any Qt warning matching commitData or closeEditor fails this test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("commitData|closeEditor")));
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            window.actSaveReport->trigger();
            QVERIFY(!window.actSaveReport->isEnabled());
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QCOMPARE(window.inputFrame()->grid()->currentIndex(), window.inputModel()->index(record, column));
            // typePerson left focus on the persons grid; focusing the input grid again makes typed
            // keys open an editor on its current cell.
            window.inputFrame()->focusGrid();  // back from the person grid, as a click on the cell
            typeKeys(window, QStringLiteral("345"));
            QCOMPARE(cellEditorText(window), QStringLiteral("345"));
            QVERIFY(window.session().Modified());
            QVERIFY(window.actSaveReport->isEnabled());
            // The toolbar action takes no focus, so the editor stays open and its text must be
            // posted by the save itself.
            window.actSaveReport->trigger();  // the toolbar takes no focus: the editor is still open
            QVERIFY(!window.session().Modified());
            QCOMPARE(QString::fromStdString(window.inputTable().EditText(record, column)), QStringLiteral("345"));

            // A refused value refuses the save and keeps the cell.
            typeKeys(window, QStringLiteral("1.25"));
            // Message count before the attempt, so exactly one new message is expected from the
            // refused value.
            const auto messages = s.station.ui.messages().size();
            window.actSaveReport->trigger();
            QCOMPARE(s.station.ui.messages().size(), messages + 1);
            // The refused value stays in the open editor, on the input tab, with the editor
            // holding focus so the user can correct it.
            QCOMPARE(cellEditorText(window), QStringLiteral("1.25"));
            QVERIFY(window.session().Modified());
            QCOMPARE(window.tabs()->currentIndex(), 0);
            QCOMPARE(QApplication::focusWidget(), window.inputFrame()->grid()->openEditor());
            // Close is refused while the editor holds an invalid value; the window stays visible.
            window.actClose->trigger();  // closing refuses too
            QVERIFY(window.isVisible());
            // Escape drops the invalid text; the next keys open a fresh editor on the same cell.
            QTest::keyClick(keyboard(window), Qt::Key_Escape);

            // Closing with a value in the open editor asks, and Yes saves it.
            typeKeys(window, QStringLiteral("678"));
            // Yes is queued so the close question saves the value still in the editor.
            s.station.ui.setNextAnswer(ovidat::platform::Answer::Yes);
            window.actClose->trigger();
            QVERIFY(!window.isVisible());
            QCOMPARE(QString::fromStdString(s.station.ui.questions().back().caption),
                     QStringLiteral("Сохранить изменения в отчете?"));
        };
        QVERIFY(s.openNew());
        // Second session: 678 was saved from the open editor when closing; a value typed and not
        // posted is then picked up by the control run.
        s.drive = [](TfrmEditReport& window) {
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QCOMPARE(QString::fromStdString(window.inputTable().EditText(record, column)), QStringLiteral("678"));
            // The control run sees the value still in the editor.
            typeKeys(window, QStringLiteral("9"));
            window.actControlReport->trigger();
            QCOMPARE(QString::fromStdString(window.inputTable().EditText(record, column)), QStringLiteral("9"));
            QVERIFY(window.protocolWindow() != nullptr);
            // The protocol window is closed here; the station then closes the editor.
            window.protocolWindow()->close();
        };
        QVERIFY(s.editListed());
    }

    // Ctrl+V on the grid pastes a spreadsheet block from the focused cell through the checks
    // of typing; what did not land is summed up once; Ctrl+Z takes the whole paste back.
    void aSpreadsheetBlockIsPastedAndUndoneAsOne()
    {
        // Ctrl+V pastes a clipboard block from the focused cell with typing's checks, reports what
        // did not land in one message, and Ctrl+Z undoes the whole paste.
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            window.inputFrame()->focusGrid();
            auto& table = window.inputTable();
            const auto [record, column] = table.FFirstEditingGC();
            // The value before the paste, to compare after undo.
            const std::string before = table.EditText(record, column);
            // One row of two cells separated by a tab: a number with a non-breaking space group
            // separator and a comma decimal, then text, ending in CRLF.
            QGuiApplication::clipboard()->setText(QStringLiteral("1\u00a0234,5\tтекст\r\n"));
            const auto messages = s.station.ui.messages().size();
            // Pressed with focus on the grid and no cell editor open.
            pressKey(window, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(cellEditorText(window), QStringLiteral("<none>"));
            // The stored text is normalised to 1234.5, while the model displays it with a
            // non-breaking group separator and a point.
            QCOMPARE(QString::fromStdString(table.EditText(record, column)), QStringLiteral("1234.5"));
            QCOMPARE(window.inputModel()->index(record, column).data().toString(), QStringLiteral("1\u00a0234.5"));
            QVERIFY(window.session().Modified());
            // The text cell lands in a number column, so one summary message counts one pasted
            // value and quotes the refused text.
            QCOMPARE(s.station.ui.messages().size(), messages + 1);  // the text in a number graph
            const std::string summary = s.station.ui.messages().back().text;
            QVERIFY2(summary.find("Вставлено значений: 1.") != std::string::npos, summary.c_str());
            QVERIFY2(summary.find("\"текст\"") != std::string::npos, summary.c_str());
            // A single Ctrl+Z restores the value from before the paste and adds no message.
            pressKey(window, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(table.EditText(record, column), before);
            QCOMPARE(s.station.ui.messages().size(), messages + 1);
            // The report is modified, so the close asks; No discards the change.
            s.station.ui.setNextAnswer(ovidat::platform::Answer::No);
            window.actClose->trigger();
        };
        QVERIFY(s.openNew());
    }

    // A save refused for the comment leaves the report modified: closing still asks.
    void aRefusedSaveKeepsTheReportModified()
    {
        // A save refused for the missing comment keeps the report modified, so closing still asks;
        // a comment over the column length is refused with its length in the message.
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            typePerson(window);
            window.inputFrame()->focusGrid();
            // Typing 12 and pressing Return posts the value into the cell before the save attempt.
            typeKeys(window, QStringLiteral("12"));
            pressKey(window, Qt::Key_Return);
            QVERIFY(!window.saveReport());
            QCOMPARE(window.tabs()->currentIndex(), 2);
            QVERIFY(window.session().Modified());
            // Both the session and the input table stay modified after the refusal.
            QVERIFY(window.inputTable().Modified());
            s.station.ui.setNextAnswer(ovidat::platform::Answer::Cancel);
            window.actClose->trigger();
            QVERIFY(window.isVisible());
            // The Cancel close is the first and only question so far.
            QCOMPARE(s.station.ui.questions().size(), std::size_t(1));
            // A comment longer than its column is refused before anything is written.
            window.commentEdit()->setPlainText(QString(4001, QChar(u'ж')));
            QVERIFY(!window.saveReport());
            QCOMPARE(QString::fromStdString(s.station.ui.messages().back().text),
                     QStringLiteral("Комментарий не может быть длиннее 4000 знаков (сейчас 4001).  "));
            QCOMPARE(window.tabs()->currentIndex(), 2);
        };
        s.openNew();
        // No report row written: each save attempt was refused and the last state was never saved.
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 0);
    }

    // The keyboard of the editor: PgDn from inside the grid changes the table at once,
    // Ctrl+Tab switches tabs from the grid and focuses the tab's grid or memo, a tab switch
    // is refused while the open editor holds an invalid value, Ctrl+Enter breaks a line in
    // the comment (the memo's tooltip says so).
    void keyboardMovesBetweenTablesAndTabs()
    {
        // Focus is on the input grid when the editor is shown; keyboard moves go to whatever holds
        // focus after each step.
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            QCOMPARE(QApplication::focusWidget(), window.inputFrame()->grid());
            const auto first = window.navigator().focused();
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            typeKeys(window, QStringLiteral("5"));
            // PgDn inside an open editor posts 5 and moves to the next table, with the current row
            // on that table's first editable row.
            pressKey(window, Qt::Key_PageDown);  // from inside the editor: posted, next table
            QVERIFY(window.navigator().focused() != first);
            QCOMPARE(window.inputFrame()->grid()->currentIndex().row(), window.inputTable().FFirstEditingGC().first);
            // PgUp from the grid returns to the first table, where 5 was kept.
            pressKey(window, Qt::Key_PageUp);  // from the grid
            QVERIFY(window.navigator().focused() == first);
            QCOMPARE(QString::fromStdString(window.inputTable().EditText(record, column)), QStringLiteral("5"));

            // Ctrl+Tab goes tab 0 to 1 to 2 and back to 0, focusing the persons grid on tab 1 and
            // the comment memo on tab 2.
            pressKey(window, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(window.tabs()->currentIndex(), 1);
            QCOMPARE(QApplication::focusWidget(), window.personsFrame()->grid());
            pressKey(window, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(window.tabs()->currentIndex(), 2);
            QCOMPARE(QApplication::focusWidget(), window.commentEdit());
            typeKeys(window, QStringLiteral("А"));
            // In the memo Ctrl+Return inserts a line break, so the comment reads А, newline, Б.
            pressKey(window, Qt::Key_Return, Qt::ControlModifier);
            typeKeys(window, QStringLiteral("Б"));
            QCOMPARE(window.commentEdit()->toPlainText(), QStringLiteral("А\nБ"));
            QCOMPARE(window.commentEdit()->toolTip(),
                     QStringLiteral("Используйте комбинацию клавиш Ctrl+Enter для перевода строки"));
            pressKey(window, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(window.tabs()->currentIndex(), 0);

            // 7ю cannot be posted into the number cell: Ctrl+Tab is refused with one message and
            // the editor keeps the text.
            typeKeys(window, QStringLiteral("7ю"));
            const auto messages = s.station.ui.messages().size();
            pressKey(window, Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(window.tabs()->currentIndex(), 0);
            QCOMPARE(s.station.ui.messages().size(), messages + 1);
            QCOMPARE(cellEditorText(window), QStringLiteral("7ю"));
            QTabBar* bar = window.tabs()->tabBar();
            // A mouse click on tab 2 is refused the same way; the input tab stays current.
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(2).center());
            QCOMPARE(window.tabs()->currentIndex(), 0);
            QCOMPARE(cellEditorText(window), QStringLiteral("7ю"));
            ovidat::test::saveScreenshot(window, "report-editor-refused-value.png");
            // Escape drops the invalid value before drive returns.
            QTest::keyClick(keyboard(window), Qt::Key_Escape);
        };
        s.openNew();
    }

    // "Добавить" puts the keyboard into the new row; posting it (Enter) with a required
    // field empty raises the field's message.
    void personRowsAreFocusedAndPosted()
    {
        // Any Qt warning matching commitData fails this test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("commitData")));
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            window.tabs()->setCurrentIndex(1);
            // Clicking the add button focuses the persons grid on row 0, column 0 of the new row.
            QTest::mouseClick(window.personsFrame()->addButton(), Qt::LeftButton);
            auto* grid = window.personsFrame()->grid();
            QCOMPARE(QApplication::focusWidget(), grid);
            QCOMPARE(grid->currentRow(), 0);
            QCOMPARE(grid->currentColumn(), 0);
            typeKeys(window, QStringLiteral("Петров"));
            const auto messages = s.station.ui.messages().size();
            // The first Return only closes the cell editor: no message, and the check is retried
            // until focus is back on the grid.
            pressKey(window, Qt::Key_Return);  // closes the cell editor, posts nothing
            QTRY_COMPARE(QApplication::focusWidget(), grid);
            QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Петров"));
            QCOMPARE(s.station.ui.messages().size(), messages);
            // The second Return posts the row; the phone field is empty, so its required-field
            // message appears and the row stays in editing.
            pressKey(window, Qt::Key_Return);  // posts the row
            QCOMPARE(QString::fromStdString(s.station.ui.messages().back().text),
                     QStringLiteral("Поле \"Телефон\" обязательно для заполнения.  "));
            QVERIFY(window.session().persons().editing());
        };
        s.openNew();
    }

    // A database error inside a slot (here a new row cannot take its identifier) is shown
    // through the error handler; the editor stays open with its data.
    void aDatabaseErrorInASlotKeepsTheEditorOpen()
    {
        // After the first session saves a report, dropping the sequence makes a new reference row
        // fail to get its identifier in the second session; the error arrives as a message and the
        // editor stays open.
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            QVERIFY(window.saveReport());
        };
        QVERIFY(s.openNew());
        // Dropped between the sessions, so only the second session's new row is affected.
        s.station.execute("DROP SEQUENCE GEN_ROW_REPORT_ID");
        s.drive = [&s](TfrmEditReport& window) {
            // NextTable moves to the table after the first, the reference block table.
            QVERIFY(window.navigator().NextTable());  // the reference block table
            auto* model = window.inputModel();
            int row = -1;
            // Finds the first record whose name field is an editable reference cell; row stays -1
            // when none exists.
            for (int record = 0; record < model->rowCount() && row < 0; ++record)
                if (window.inputTable().IsReferenceCell(record, ovidat::reports::fldName) &&
                    window.inputTable().IsCellEditable(record, ovidat::reports::fldName))
                    row = record;
            QVERIFY(row >= 0);
            const auto choices = window.inputTable().ReferenceChoices(row, ovidat::reports::fldName);
            QVERIFY(!choices.empty());
            const auto messages = s.station.ui.messages().size();
            // Choosing the first reference makes setData return false, with a message recorded and
            // the window still visible.
            QVERIFY(!model->setData(model->index(row, ovidat::reports::fldName),
                                    QVariant::fromValue<qlonglong>(choices.front().IdRef)));
            QVERIFY(s.station.ui.messages().size() > messages);
            QVERIFY(window.isVisible());
            window.commentEdit()->setPlainText(QStringLiteral("Исправлено"));
            s.station.ui.setNextAnswer(ovidat::platform::Answer::No);
        };
        QVERIFY(s.editListed());
        // Two editor showings: the save session and the session with the failed row.
        QCOMPARE(s.shown, 2);
    }

    void controlRunShowsTheProtocol()
    {
        EditorStation s;
        QVERIFY(s.open());
        // TempDir provides a folder for the saved protocol file.
        ovidat::test::TempDir folder;
        const auto file = folder / "protocol.html";
        s.drive = [&s, &file](TfrmEditReport& window) {
            QVERIFY(window.protocolWindow() == nullptr);
            // Step-by-step formulas are checked before the run, and the protocol window reports
            // that mode.
            window.cbStepByStepFormula()->setChecked(true);
            window.actControlReport->trigger();
            auto* protocol = window.protocolWindow();
            QVERIFY(protocol != nullptr);
            QVERIFY(protocol->isVisible());
            QCOMPARE(protocol->windowTitle(), QStringLiteral("Протокол контроля"));
            QVERIFY(protocol->browser()->toPlainText().contains(QStringLiteral("Контроль отчета завершен")));
            QVERIFY(protocol->bbPrint()->isEnabled());
            QVERIFY(protocol->stepByStep());
            QVERIFY(protocol->browser()->isReadOnly());

            // The protocol window's toggles reach the editor's check boxes; "Получить" runs again.
            protocol->bbStepByStepOn()->trigger();
            QVERIFY(!window.cbStepByStepFormula()->isChecked());
            protocol->bbDegree()->trigger();
            QVERIFY(window.cbOptionalExpr()->isChecked());
            // Empties the protocol so the following check proves that bbRefresh ran the control
            // again.
            protocol->ShowProtocol("", false);
            protocol->bbRefresh()->trigger();
            QVERIFY(protocol->browser()->toPlainText().contains(QStringLiteral("Контроль отчета завершен")));

            // The file name is queued for the save dialog, so save writes to the temporary folder.
            s.station.ui.setNextFileName(file.string());
            QVERIFY(protocol->save());
            ovidat::test::saveScreenshot(*protocol, "control-protocol.png");

            // The first reject only hides the protocol window; the editor stays visible.
            window.reject();  // Esc closes the protocol window first
            QVERIFY(!protocol->isVisible());
            QVERIFY(window.isVisible());
        };
        s.openNew();
        // The saved file contains the completion text, read after the editor has closed.
        QVERIFY(ovidat::test::readFile(file).find("Контроль отчета завершен") != std::string::npos);
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(ReportEditorTest)
#include "ReportEditorTest.moc"
