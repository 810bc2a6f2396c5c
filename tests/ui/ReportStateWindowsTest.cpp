/*
 * Qt Test cases for the report-state dialog, the coordination decision dialog, the coordination
 * results window and the main-window commands that open them. Most cases run against a
 * UiWorkstation with a seeded database. Dialogs shown modally are answered by callbacks that
 * whenHostShown queues on timers. Because a modal call blocks until its dialog closes, each answer
 * must be queued before the call that opens the dialog. After each step, the stored rows are read
 * back through value() and compared.
 */
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "TempDir.h"
#include "UiTestSupport.h"
#include "app/MainWindowRules.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/CoordinationResultModel.h"
#include "ui/FrChangeStateCoordinate.h"
#include "ui/FrChangeStateReport.h"
#include "ui/FrCoordinationResult.h"
#include "ui/FrmHistoryReport.h"
#include "ui/FrmTemplateList.h"
#include "ui/TemplateGrid.h"

using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmCommon;

namespace {

// Reads one integer from the workstation's database for a comparison. The -100 is passed through
// to queryInt64 unchanged, and none of the expected values in this suite is -100.
std::int64_t value(UiWorkstation& station, const std::string& sql)
{
    return station.queryInt64(sql, -100);
}

// Runs `answer` on the host window with the given name once it is shown modally.
void whenHostShown(const QString& name, const std::function<void(TfrmCommon&)>& answer, int triesLeft = 100)
{
    // Polls every 20 ms from the timer, so it also fires inside the dialog's own event loop. The
    // default 100 retries give at most 101 checks, about two seconds. After that it stops silently
    // without calling answer. Each retry queues a new timer and returns, so the call stack does
    // not grow.
    QTimer::singleShot(20, [name, answer, triesLeft] {
        // qobject_cast yields null when no modal widget is active or the active one is not a
        // TfrmCommon. Either case falls through to a retry.
        auto* host = qobject_cast<TfrmCommon*>(QApplication::activeModalWidget());
        // The name check keeps the callback from answering some other modal window that happens to
        // be active first.
        if (host && host->isVisible() && host->objectName() == name) {
            answer(*host);
        } else if (triesLeft > 0) {
            whenHostShown(name, answer, triesLeft - 1);
        }
    });
}

// Template 3101 with one report of unit 100000000001 in the given state.
void seedReport(UiWorkstation& station, int state)
{
    // Seeds the fixture that the main-window tests focus on: template 3101, the unit and a single
    // REPORTS row with id 1.
    station.insertTemplate("detailing.xml", 3101);
    station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000001', 'Завод')");
    const std::string report = ovidat::test::readFile(ovidat::test::testDataFolder() / "reports" / "report.xml");
    // The report row goes through the write transaction so that its XML can be bound as a blob.
    // The other inserts above use plain execute.
    auto& write = station.dataModule->WriteTransaction();
    ovidat::db::WriteTransactionGuard guard(write);
    ovidat::db::Statement insert(write,
                                 "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, XML, "
                                 "STATE, STATUS) VALUES (1, '100000000001', 20241, 3101, "
                                 "'2024-03-05 14:07:09', 2101, :XML, :STATE, 0)");
    // Binds the named parameters :XML and :STATE. STATUS is fixed at 0 in the SQL text.
    insert.setBlob("XML", report).setInt64("STATE", state).execute();
    guard.commit();
}

template <class Frame>
Frame* frameOf(TfrmCommon& host)
{
    // Unchecked downcast: the caller must name the frame type that the given host actually holds.
    return static_cast<Frame*>(host.frame());
}

}  // namespace

// Each private slot is a separate case, run in declaration order by QTEST_MAIN.
class ReportStateWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // The button of the list's state is checked on opening and is the choice; a click
    // changes the choice; states the dialog does not offer check nothing.
    void stateDialogPresetsTheListState()
    {
        // Each case that builds windows without a UiWorkstation gets its own SettingsEnvironment
        // for its lifetime.
        ovidat::test::SettingsEnvironment environment;
        // States 0, 1 and 2 each have a button. Opening with one of them checks that button, makes
        // it the choice and leaves Ok enabled.
        for (int state = 0; state <= 2; ++state) {
            auto host = ovidat::ui::CreateStateReportWindow(nullptr, state);
            auto* frame = frameOf<ovidat::ui::TFrChangeStateReport>(*host);
            QVERIFY(frame->button(state)->isChecked());
            QCOMPARE(frame->choice(), state);
            QVERIFY(host->okButton()->isEnabled());
        }
        // State 3 has no button, so the dialog opens with choice -1 and none of the three buttons
        // checked.
        auto host = ovidat::ui::CreateStateReportWindow(nullptr, 3);
        auto* frame = frameOf<ovidat::ui::TFrChangeStateReport>(*host);
        QCOMPARE(host->objectName(), QStringLiteral("frmStateReport"));
        QCOMPARE(host->windowTitle(), QStringLiteral("Состояние версии отчета"));
        QCOMPARE(frame->choice(), -1);
        for (int state = 0; state <= 2; ++state) QVERIFY(!frame->button(state)->isChecked());
        QCOMPARE(frame->button(1)->text(), QStringLiteral("Согласование"));
        QVERIFY(frame->findChild<QLabel*>()->text().startsWith(QStringLiteral("Укажите в какое состояние")));
    }

    // Ok returns the clicked state (2), not the preset 0. Cancel returns nullopt even after button
    // 1 was clicked.
    void stateDialogAnswersTheChosenStateOnlyWithOk()
    {
        ovidat::test::SettingsEnvironment environment;
        // Queued first because ExecuteStateReportDialog blocks until the dialog closes.
        whenHostShown(QStringLiteral("frmStateReport"), [](TfrmCommon& host) {
            frameOf<ovidat::ui::TFrChangeStateReport>(host)->button(2)->click();
            host.okButton()->click();
        });
        QCOMPARE(ovidat::ui::ExecuteStateReportDialog(nullptr, 0), std::optional<int>(2));
        whenHostShown(QStringLiteral("frmStateReport"), [](TfrmCommon& host) {
            frameOf<ovidat::ui::TFrChangeStateReport>(host)->button(1)->click();
            host.cancelButton()->click();
        });
        QCOMPARE(ovidat::ui::ExecuteStateReportDialog(nullptr, 0), std::nullopt);
    }

    // The decision dialog over a real report (server mode: a coordinator holding function 9):
    // each choice is stored as STATUS -1, 0 or 1 with its comment, and the next opening is
    // preset from the stored row.
    void decisionIsStoredAsMinusOneZeroOrOne()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (5, 'coord', 'Согласующий')");
        station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (50, 5, 9)");
        // Server mode with user 5, whose only right is function 9 (row 50), so the coordination
        // command is permitted.
        station.dataModule->session().FIsPersonalMode = false;
        station.dataModule->session().FCurrentUserId = 5;
        station.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (10, 'Ф1', 'Форма 1')");
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('100000000001', 'Завод')");
        // The report starts in STATE 1, the state whose button reads "Согласование".
        station.execute(
            "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, XML, STATE) "
            "VALUES (1, '100000000001', 7, 10, '2026-03-01 10:00:01', -1, 'xml', 1)");
        auto& dm = *station.dataModule;
        // The template list must locate template 10 before the report list is refreshed; only then
        // does report 1 become the current report.
        dm.templateList().RefreshLocalFTList(dm.ReadTransaction(), false);
        QVERIFY(dm.templateList().locate(10));
        dm.reportStore().RefreshReportList(false);
        QVERIFY(dm.reportStore().currentReport() != nullptr);
        // The decision dialog is passed to the coordination object, and ChangeCoordinateResult
        // opens it modally.
        ovidat::ui::QtCoordinateResultDialog dialog(nullptr);
        dm.coordination().setDialog(&dialog);
        const QString name = QStringLiteral("frmChangeCoordinateResult");
        const std::string status = "SELECT STATUS FROM COORDINATIONS WHERE ID_RPTI = 1 AND ID_USER = 5";

        // -2 is never a valid choice, so a comparison against a real preset also proves that the
        // callback ran.
        int preset = -2;
        // Queues the answer and then opens the dialog. It returns ChangeCoordinateResult's result,
        // and the callback records the choice the dialog opened with.
        const auto decide = [&](int choice, const QString& comment) {
            whenHostShown(name, [&preset, choice, comment](TfrmCommon& host) {
                auto* frame = frameOf<ovidat::ui::TFrChangeStateCoordinate>(host);
                preset = frame->choice();
                frame->button(choice)->click();
                frame->comment()->setPlainText(comment);
                host.okButton()->click();
            });
            return dm.coordination().ChangeCoordinateResult();
        };
        // There is no stored decision yet: the dialog opens at -1, and choosing -1 still stores
        // STATUS -1.
        QVERIFY(decide(-1, QString()));
        QCOMPARE(preset, -1);
        QCOMPARE(value(station, status), std::int64_t{-1});
        // The preset equals the previously stored STATUS. -1 from the first step is read back
        // here, and the 0 stored now is the preset of the next step.
        QVERIFY(decide(0, QStringLiteral("Графа 3 не сходится")));
        QCOMPARE(preset, -1);
        QCOMPARE(value(station, status), std::int64_t{0});
        QVERIFY(decide(1, QStringLiteral("Исправлено")));
        QCOMPARE(preset, 0);
        QCOMPARE(value(station, status), std::int64_t{1});
        // The comment typed with the last decision is stored as ANNOTATION.
        QCOMPARE(value(station, "SELECT COUNT(*) FROM COORDINATIONS WHERE ANNOTATION = 'Исправлено'"), std::int64_t{1});

        // Cancel keeps the stored decision; the dialog opened preset with it.
        whenHostShown(name, [&preset](TfrmCommon& host) {
            auto* frame = frameOf<ovidat::ui::TFrChangeStateCoordinate>(host);
            preset = frame->choice();
            // The comment field is filled from the stored row, not left empty.
            QCOMPARE(frame->comment()->toPlainText(), QStringLiteral("Исправлено"));
            frame->button(0)->click();
            host.cancelButton()->click();
        });
        // Cancel leaves STATUS at 1, even though button 0 was clicked before cancelling.
        dm.coordination().ChangeCoordinateResult();
        QCOMPARE(preset, 1);
        QCOMPARE(value(station, status), std::int64_t{1});
        // The whole sequence must finish without any message reaching the UI.
        QVERIFY(station.ui.messages().empty());
    }

    void decisionDialogLayout()
    {
        ovidat::test::SettingsEnvironment environment;
        // 7 is not one of -1, 0 or 1, and the frame falls back to choice -1 with that button
        // checked. The comment is shown as passed.
        auto host = ovidat::ui::CreateCoordinateResultWindow(nullptr, 7, "комментарий");
        auto* frame = frameOf<ovidat::ui::TFrChangeStateCoordinate>(*host);
        QCOMPARE(host->windowTitle(), QStringLiteral("Установка результата согласования"));
        QCOMPARE(host->size(), QSize(400, 300));
        QCOMPARE(host->minimumSize(), QSize(350, 220));
        QCOMPARE(frame->choice(), -1);
        QVERIFY(frame->button(-1)->isChecked());
        QCOMPARE(frame->button(0)->text(), QStringLiteral("Не согласован"));
        QCOMPARE(frame->button(1)->text(), QStringLiteral("Согласован"));
        QCOMPARE(frame->comment()->toPlainText(), QStringLiteral("комментарий"));
        QVERIFY(host->okButton()->isEnabled());
        host->show();
        // Shown before saving so that the screenshot captures the laid-out window.
        ovidat::test::saveScreenshot(*host, "decision-dialog.png");
    }

    // The results window: read-only, "Закрыть" only; the comment follows the focused row.
    void resultsWindowShowsTheFocusedComment()
    {
        ovidat::test::SettingsEnvironment environment;
        // Entries are user id, login, name, comment and result text. The second entry has an empty
        // comment.
        const std::vector<ovidat::workflow::CoordinationResult> results{
            {2, "u2", "Согласующий", "Графа 3 не сходится", "Не согласован"},
            {3, "u3", "Второй", "", "Согласован"},
        };
        auto host = ovidat::ui::CreateCoordinatingResultWindow(nullptr, results);
        QCOMPARE(host->objectName(), QStringLiteral("frmCoordinatingResult"));
        QCOMPARE(host->windowTitle(), QStringLiteral("Результаты согласования версии отчета"));
        QVERIFY(host->ReadOnly());
        QVERIFY(host->okButton()->isHidden() && !host->closeButton()->isHidden());
        host->show();
        auto* frame = frameOf<ovidat::ui::TFrCoordinationResult>(*host);
        QCOMPARE(frame->model()->rowCount(), 2);
        QCOMPARE(frame->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Результат согласования"));
        // On show, the first row is focused, so its comment and "1 из 2" appear.
        QCOMPARE(frame->comment()->toPlainText(), QStringLiteral("Графа 3 не сходится"));
        QVERIFY(frame->comment()->isReadOnly());
        QCOMPARE(frame->counter()->text(), QStringLiteral("1 из 2"));
        // Moving focus to row 1 replaces the comment with that row's empty one and moves the
        // counter to "2 из 2".
        frame->grid()->setCurrentIndex(frame->model()->index(1, 0));
        QCOMPARE(frame->comment()->toPlainText(), QString());
        QCOMPARE(frame->counter()->text(), QStringLiteral("2 из 2"));
        // IdUserRole returns the user id from the entry, here 3 for the second row.
        QCOMPARE(frame->model()
                     ->data(frame->model()->index(1, 0), ovidat::models::CoordinationResultModel::IdUserRole)
                     .toLongLong(),
                 3LL);
        QVERIFY(frame->splitter()->isCollapsible(1));
        ovidat::test::saveScreenshot(*host, "coordination-results.png");
        // Closing clears the model, so no rows survive the window.
        host->closeButton()->click();
        QCOMPARE(frame->model()->rowCount(), 0);
    }

    // Server mode: the three commands are there and follow the report's state; a coordinator
    // records a decision, sees it among the results and returns the report to "Формирование".
    void mainWindowRunsTheStateCommands()
    {
        using ovidat::app::ReportCommand;
        UiWorkstation station;
        QVERIFY(station.open());
        seedReport(station, 1);
        station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (5, 'coord', 'Согласующий')");
        // Rights ids are 50 plus the function, giving 56, 58 and 59 for functions 6, 8 and 9.
        for (int function : {6, 8, 9})
            station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (" +
                            std::to_string(50 + function) + ", 5, " + std::to_string(function) + ")");
        // Attaches right 59 (function 9) to template -1 and unit "Все ОКПО".
        station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (59, -1, 'Все ОКПО')");
        station.dataModule->session().FIsPersonalMode = false;
        station.dataModule->session().FCurrentUserId = 5;
        ovidat::ui::TfrmTemplateList window(*station.dataModule, station.ui);
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focusing template 3101 makes the seeded report current, which the three commands depend
        // on.
        QVERIFY(window.templateGrid()->focusTemplate(3101));
        QAction* state = window.reportAction(ReportCommand::State);
        QAction* coordinate = window.reportAction(ReportCommand::Coordinate);
        QAction* results = window.reportAction(ReportCommand::Results);
        QVERIFY(state && coordinate && results);
        QVERIFY(state->isVisible() && state->isEnabled());
        QVERIFY(coordinate->isVisible() && coordinate->isEnabled());
        QVERIFY(results->isVisible() && results->isEnabled());

        whenHostShown(QStringLiteral("frmChangeCoordinateResult"), [](TfrmCommon& host) {
            frameOf<ovidat::ui::TFrChangeStateCoordinate>(host)->button(1)->click();
            host.okButton()->click();
        });
        // trigger opens the dialog synchronously, and the queued callback chooses 1.
        coordinate->trigger();
        QCOMPARE(value(station, "SELECT STATUS FROM COORDINATIONS WHERE ID_USER = 5"), std::int64_t{1});

        int shownRows = -1;
        // The results window must list exactly the one decision just stored, shown as
        // "Согласован".
        whenHostShown(QStringLiteral("frmCoordinatingResult"), [&shownRows](TfrmCommon& host) {
            auto* frame = frameOf<ovidat::ui::TFrCoordinationResult>(host);
            shownRows = frame->model()->rowCount();
            QCOMPARE(frame->model()->index(0, 2).data().toString(), QStringLiteral("Согласован"));
            host.closeButton()->click();
        });
        results->trigger();
        QCOMPARE(shownRows, 1);

        int preset = -2;
        // The state dialog opens preset with the report's STATE 1. Choosing 0 returns the report
        // to "Формирование".
        whenHostShown(QStringLiteral("frmStateReport"), [&preset](TfrmCommon& host) {
            auto* frame = frameOf<ovidat::ui::TFrChangeStateReport>(host);
            preset = frame->choice();
            frame->button(0)->click();
            host.okButton()->click();
        });
        state->trigger();
        QCOMPARE(preset, 1);
        QCOMPARE(value(station, "SELECT STATE FROM REPORTS WHERE ID_RPTI = 1"), std::int64_t{0});
        // With state 0, coordination is no longer offered, while the state command stays enabled.
        QVERIFY(!coordinate->isEnabled());  // the list was re-read: state 0
        QVERIFY(state->isEnabled());

        // The history window's "Результаты" shows the decisions on the version chosen there.
        int historyRows = -1;
        // runHistory receives the history window. Its own Results action is triggered there, with
        // its answer queued first.
        window.runHistory = [&historyRows](ovidat::ui::TfrmHistoryReport& history) {
            QAction* historyResults = history.action(ovidat::app::HistoryCommand::Results);
            QVERIFY(historyResults != nullptr && historyResults->isEnabled());
            whenHostShown(QStringLiteral("frmCoordinatingResult"), [&historyRows](TfrmCommon& host) {
                historyRows = frameOf<ovidat::ui::TFrCoordinationResult>(host)->model()->rowCount();
                host.closeButton()->click();
            });
            historyResults->trigger();
        };
        // One row shows that the decision is visible from the version chosen in history too.
        window.reportAction(ReportCommand::History)->trigger();
        QCOMPARE(historyRows, 1);
        QVERIFY(station.ui.messages().empty());
    }

    // A second user holding only function 6: the commands are offered, the list of units
    // opens read-only, and "Согласовать" stops at the refusal without a dialog.
    void secondUserMeetsTheRightsOfEachCommand()
    {
        using ovidat::app::ReportCommand;
        UiWorkstation station;
        QVERIFY(station.open());
        seedReport(station, 1);
        station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (6, 'viewer', 'Наблюдатель')");
        // User 6 has only function 6 and no function 9.
        station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (60, 6, 6)");
        station.dataModule->session().FIsPersonalMode = false;
        station.dataModule->session().FCurrentUserId = 6;
        ovidat::ui::TfrmTemplateList window(*station.dataModule, station.ui);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.templateGrid()->focusTemplate(3101));
        QAction* coordinate = window.reportAction(ReportCommand::Coordinate);
        QVERIFY(coordinate->isVisible() && coordinate->isEnabled());
        // Exactly one refusal message is recorded, and no coordination row is written.
        coordinate->trigger();  // no dialog is shown: a modal one would block here
        QCOMPARE(station.ui.messages().size(), std::size_t{1});
        // The text is compared exactly, including the CR LF and the two trailing spaces.
        QCOMPARE(
            station.ui.messages().back().text,
            std::string("У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору Комплекса.  "));
        QCOMPARE(value(station, "SELECT COUNT(*) FROM COORDINATIONS"), std::int64_t{0});

        bool readOnly = false;
        // For this user the units list opens read-only, and the callback closes it.
        whenHostShown(QStringLiteral("frmESNList"), [&readOnly](TfrmCommon& host) {
            readOnly = host.ReadOnly();
            host.closeButton()->click();
        });
        window.mainAction(ovidat::app::MainCommand::Units)->trigger();
        QVERIFY(readOnly);
    }

    void personalModeHidesTheCoordinationCommands()
    {
        using ovidat::app::ReportCommand;
        UiWorkstation station;
        QVERIFY(station.open());
        // The session is left as station.open sets it, and under those settings the three commands
        // are expected to be hidden.
        seedReport(station, 0);
        ovidat::ui::TfrmTemplateList window(*station.dataModule, station.ui);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.templateGrid()->focusTemplate(3101));
        // The actions still exist but are hidden. The units command stays visible and enabled.
        for (ReportCommand command : {ReportCommand::State, ReportCommand::Coordinate, ReportCommand::Results}) {
            QVERIFY(window.reportAction(command) != nullptr);
            QVERIFY(!window.reportAction(command)->isVisible());
        }
        QAction* units = window.mainAction(ovidat::app::MainCommand::Units);
        QVERIFY(units != nullptr && units->isVisible() && units->isEnabled());
        bool shown = false;
        whenHostShown(QStringLiteral("frmESNList"), [&shown](TfrmCommon& host) {
            // The flag becomes true only when the units list opens editable.
            shown = !host.ReadOnly();
            host.closeButton()->click();
        });
        units->trigger();
        QVERIFY(shown);
    }

    void resultsModelPassesTheModelTester()
    {
        ovidat::models::CoordinationResultModel model;
        // The tester is attached before any change, so it checks the signals emitted by setResults
        // and clear.
        QAbstractItemModelTester tester(&model);
        model.setResults({{2, "u2", "Согласующий", "", "Не согласовывался"}});
        // Column 1 holds the user's name from the entry.
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Согласующий"));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }
};

// QTEST_MAIN builds the QApplication that the widgets need. The moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ReportStateWindowsTest)
#include "ReportStateWindowsTest.moc"
