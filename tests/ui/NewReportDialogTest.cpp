/*
 * Qt Test cases for the new-report attributes dialog, the load protocol window and the create
 * actions of the template list window, all run against a seeded workstation database. Each slot
 * opens its own UiWorkstation and fills it through seed(). It then works the widgets directly and
 * checks when OK is enabled and what the dialog's logic records. Modal windows that open inside a
 * blocking call are answered by driveModals, which has to be armed before that call. Rows are
 * written through execute() and checked through count(), both using the data module's
 * transactions.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <functional>

#include "TempDir.h"
#include "UiTestSupport.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "workflow/CsvReportImport.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmTemplateList.h"
#include "ui/LoadProtocol.h"

using ovidat::reports::NewReportChoice;
using ovidat::reports::NewReportRequest;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmRepKeyAttr;

namespace {

// Template ids passed to insertTemplate; the tests show kDetailed gets a detailing group in the
// dialog and kPlain does not.
constexpr std::int64_t kDetailed = 10;  // detailing.xml
constexpr std::int64_t kPlain = 20;     // small.xml
// Unit codes that seed() puts in ESN_LIST, so in personal mode the unit box lists both of them.
const std::string kUnitA = "190000001001";
const std::string kUnitB = "190000001002";

// Runs one statement in the write transaction; commit is reached only after execute() returns.
void execute(UiWorkstation& station, const std::string& sql)
{
    auto& write = station.dataModule->WriteTransaction();
    ovidat::db::WriteTransactionGuard guard(write);
    ovidat::db::Statement statement(write, sql);
    statement.execute();
    guard.commit();
}

// Returns the first column of the first row, or -1 when the query yields no row, so an empty
// result never passes for a zero count.
std::int64_t count(UiWorkstation& station, const std::string& sql)
{
    ovidat::db::Statement query(station.dataModule->ReadTransaction(), sql);
    auto rows = query.open();
    return rows.next() ? rows.int64(0U) : -1;
}

// Rows go in first, then the template list is re-read, made current on kDetailed, and the report
// list is refreshed so the store sees the new data.
void seed(UiWorkstation& station)
{
    station.insertTemplate("detailing.xml", kDetailed);
    station.insertTemplate("small.xml", kPlain);
    execute(station, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnitA + "', 'Завод')");
    execute(station, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnitB + "', 'Фабрика')");
    auto& templates = station.dataModule->templateList();
    templates.RefreshLocalFTList(station.dataModule->ReadTransaction(), false);
    templates.locate(kDetailed);
    station.dataModule->reportStore().RefreshReportList(false);
}

// Only the template id and offerLoad are set; with offerLoad false the load-from-file box is
// hidden, as the second test checks.
NewReportRequest request(std::int64_t idFT, bool offerLoad = true)
{
    NewReportRequest r;
    r.ID_FT = idFT;
    r.offerLoad = offerLoad;
    return r;
}

// findText gives -1 for a missing text, and setCurrentIndex(-1) clears the box, so a wrong text
// leaves OK disabled rather than stopping the test here.
int rowWithText(const QComboBox& box, const QString& text)
{
    return box.findText(text);
}

// Acts on each modal window as it comes up, until `act` answers false.
void driveModals(std::function<bool(QWidget*)> act)
{
    // The timer has no parent and polls every 50 ms, so it keeps firing while a modal dialog runs
    // its own event loop inside the call under test.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        // No modal up yet: keep polling until one appears.
        if (modal == nullptr) return;
        // A true answer keeps the timer running, so the next modal, or the same one if it stays
        // open, is handled on a later tick.
        if (!act(modal)) timer->deleteLater();
    });
    timer->start(50);
}

// The report editor of the test: saves the imported document as the new report.
struct SavingEditor : ovidat::reports::IReportEditor {
    // Must be set before Execute is called; runs keeps every request so tests can check how many
    // edits happened and their creationType.
    ovidat::reports::ReportStore* store = nullptr;
    std::vector<ovidat::reports::EditorRequest> runs;
    bool Execute(const ovidat::reports::EditorRequest& r) override
    {
        runs.push_back(r);
        // The store's save result is returned, so the report row exists only when the save
        // succeeds.
        return store->SaveCurrentReport(r.reportXml);
    }
};

}  // namespace

class NewReportDialogTest : public QObject {
    Q_OBJECT

private slots:
    void okFollowsPeriodUnitAndDetailingInBothViews()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        TfrmRepKeyAttr dialog(station.dataModule->reportStore(), nullptr);
        QVERIFY(dialog.prepare(request(kDetailed)));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Атрибуты нового отчета"));
        QVERIFY(!dialog.detailingGroup()->isHidden());
        QVERIFY(!dialog.loadFromFileBox()->isHidden());
        QCOMPARE(dialog.loadFromFileBox()->toolTip(),
                 QStringLiteral("После создания отчёта загрузить данные из файла"));
        // Nothing is chosen right after prepare, so OK starts disabled.
        QVERIFY(!dialog.okButton()->isEnabled());
        // Periods: closed "2024 год" left out, newest first; both units in personal mode.
        QCOMPARE(dialog.periodBox()->count(), 3);
        // Three open periods, with the newest first.
        QCOMPARE(dialog.periodBox()->itemText(0), QStringLiteral("январь-сентябрь 2024"));
        QCOMPARE(dialog.unitBox()->count(), 2);

        // Items are picked by text, not index, so the test does not rely on list order.
        dialog.periodBox()->setCurrentIndex(rowWithText(*dialog.periodBox(), QStringLiteral("I полугодие 2024")));
        dialog.unitBox()->setCurrentIndex(rowWithText(*dialog.unitBox(), QString::fromStdString(kUnitA)));
        QVERIFY(!dialog.okButton()->isEnabled());  // the position is still missing
        // Picking detailing code 5 completes the key and fills the name label and its tooltip.
        dialog.detailingBox()->setCurrentIndex(rowWithText(*dialog.detailingBox(), QStringLiteral("5")));
        QVERIFY(dialog.okButton()->isEnabled());
        QCOMPARE(dialog.detailingName()->text(), QStringLiteral("г. Минск"));
        QCOMPARE(dialog.detailingName()->toolTip(), QStringLiteral("г. Минск"));

        // The tree: the complete total cannot be chosen, a leaf can, and the code box follows.
        QCOMPARE(dialog.detailingViewAction()->text(), QStringLiteral("Иерархическое"));
        // The action's text names the view it switches to, so it changes after each trigger.
        dialog.detailingViewAction()->trigger();
        QCOMPARE(dialog.detailingViewAction()->text(), QStringLiteral("Табличное"));
        QTreeView* tree = dialog.detailingTree();
        const QModelIndex root = tree->model()->index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("0"));
        // The root is not selectable, so clicking it leaves IdRefDetailing at 2105, the value
        // already set through code 5.
        QVERIFY(!(root.flags() & Qt::ItemIsSelectable));
        tree->setCurrentIndex(root);
        emit tree->clicked(root);
        QCOMPARE(dialog.logic().IdRefDetailing(), std::int64_t{2105});
        const QModelIndex brest = tree->model()->index(0, 0, root);
        tree->setCurrentIndex(brest);
        emit tree->clicked(brest);
        // Clicking a leaf sets the detailing id and moves the code box and name label to match.
        QCOMPARE(dialog.logic().IdRefDetailing(), std::int64_t{2101});
        QCOMPARE(dialog.detailingBox()->currentText(), QStringLiteral("1"));
        QCOMPARE(dialog.detailingName()->text(), QStringLiteral("Брестская область"));
        QVERIFY(dialog.okButton()->isEnabled());
        // Shown first so the screenshot captures a laid-out window.
        dialog.show();
        ovidat::test::saveScreenshot(dialog, "new-report-dialog.png");
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.logic().choice().CODE_ESN, kUnitA);
        // The chosen period "I полугодие 2024" is stored as ID_P 20242.
        QCOMPARE(dialog.logic().choice().ID_P, std::int64_t{20242});
    }

    void templateWithoutDetailingAndOneUnit()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        // With one unit left, the dialog preselects it.
        execute(station, "DELETE FROM ESN_LIST WHERE CODE_ESN = '" + kUnitB + "'");
        TfrmRepKeyAttr dialog(station.dataModule->reportStore(), nullptr);
        QVERIFY(dialog.prepare(request(kPlain, false)));
        QVERIFY(dialog.detailingGroup()->isHidden());
        QVERIFY(dialog.loadFromFileBox()->isHidden());
        QCOMPARE(dialog.unitBox()->currentText(), QString::fromStdString(kUnitA));  // the only unit
        QVERIFY(!dialog.okButton()->isEnabled());
        // With no detailing group, a period alone enables OK.
        dialog.periodBox()->setCurrentIndex(0);
        QVERIFY(dialog.okButton()->isEnabled());
    }

    void duplicateIsRefusedWithTheMessage()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        // This row has the same unit, period, template and detailing id that the choices below
        // produce.
        execute(station, "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE) VALUES (1, '" +
                             kUnitA + "', 20242, 10, '2026-03-01 10:00:00', 2105, 0)");
        TfrmRepKeyAttr dialog(station.dataModule->reportStore(), nullptr);
        QVERIFY(dialog.prepare(request(kDetailed)));
        dialog.periodBox()->setCurrentIndex(rowWithText(*dialog.periodBox(), QStringLiteral("I полугодие 2024")));
        dialog.unitBox()->setCurrentIndex(rowWithText(*dialog.unitBox(), QString::fromStdString(kUnitA)));
        dialog.detailingBox()->setCurrentIndex(rowWithText(*dialog.detailingBox(), QStringLiteral("5")));
        dialog.show();
        dialog.okButton()->click();
        // A refused OK leaves the dialog open and shows exactly one message, with its text
        // compared exactly, trailing spaces included.
        QVERIFY(dialog.isVisible());
        QCOMPARE(station.ui.messages().size(), size_t{1});
        QCOMPARE(QString::fromStdString(station.ui.messages()[0].text),
                 QStringLiteral("Отчет с таким кодом ОКПО и детализацией уже существует  "));
        // Code 4 gives a different key, so the second OK is accepted.
        dialog.detailingBox()->setCurrentIndex(rowWithText(*dialog.detailingBox(), QStringLiteral("4")));
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void noUnitsInRightsGivesTheMessageAndNoDialog()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        // Leaving personal mode with user 77, for whom no rights are seeded, leaves no units to
        // offer.
        station.dataModule->session().FIsPersonalMode = false;
        station.dataModule->session().FCurrentUserId = 77;
        TfrmRepKeyAttr dialog(station.dataModule->reportStore(), nullptr);
        // Execute gives an empty optional and never shows the dialog.
        QVERIFY(!dialog.Execute(request(kDetailed)).has_value());
        QCOMPARE(station.ui.messages().size(), size_t{1});
        // rfind at position 0 checks only that the message starts with this text.
        QVERIFY(station.ui.messages()[0].text.rfind("У Вас нет прав на выполнение данной функции.", 0) == 0);
    }

    void csvImportShowsTheProtocolAndCreatesTheReport()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        station.dataModule->session().FVersionSoftware = "0.1.0.0";
        const auto folder = ovidat::test::testDataFolder() / "csv" / "detailing-cp1251-crlf";
        // The UI stub returns this path as the next file the user picks.
        station.ui.setNextFileName((folder / "input.csv").string());
        auto& store = station.dataModule->reportStore();
        TfrmRepKeyAttr dialog(store, nullptr);
        ovidat::ui::LoadProtocolWindow protocolWindow(station.ui, nullptr);
        ovidat::workflow::CsvReportImport import(store, protocolWindow);
        SavingEditor editor;
        editor.store = &store;
        // CreateReport goes through these three in turn: the attributes dialog, the CSV import
        // with its protocol window, then the editor.
        store.setNewReportDialog(&dialog);
        store.setImport(&import);
        store.setEditor(&editor);

        QString protocolShown;
        bool saveVisible = false;
        // Fills in the attributes, ticks loading from file and returns true to wait for the
        // protocol; the protocol is recorded and accepted, and false stops polling.
        driveModals([&](QWidget* modal) {
            if (auto* attributes = qobject_cast<TfrmRepKeyAttr*>(modal)) {
                attributes->periodBox()->setCurrentIndex(
                    rowWithText(*attributes->periodBox(), QStringLiteral("I полугодие 2024")));
                attributes->unitBox()->setCurrentIndex(
                    rowWithText(*attributes->unitBox(), QString::fromStdString(kUnitA)));
                attributes->detailingBox()->setCurrentIndex(
                    rowWithText(*attributes->detailingBox(), QStringLiteral("5")));
                attributes->loadFromFileBox()->setChecked(true);
                attributes->okButton()->click();
                return true;
            }
            if (auto* protocol = qobject_cast<ovidat::ui::TLoadProtocol*>(modal)) {
                protocolShown = protocol->memo()->toPlainText();
                saveVisible = protocol->saveButton()->isVisible();
                ovidat::test::saveScreenshot(*protocol, "load-protocol.png");
                protocol->accept();
                return false;
            }
            return true;
        });
        // Blocks in the modal loops that the handler answers, which is why it was armed first.
        QVERIFY(store.CreateReport(false));
        QVERIFY(saveVisible);
        QString expected = QString::fromStdString(ovidat::test::readFile(folder / "expected-protocol.txt"));
        // The memo gives plain newlines, so the CRLF file is normalized before the exact
        // comparison.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(protocolShown, expected);
        QCOMPARE(editor.runs.size(), size_t{1});
        QCOMPARE(editor.runs[0].creationType, ovidat::reports::otLoad);
        // Exactly one report exists with the key chosen in the dialog, so the imported document
        // was saved under it.
        QCOMPARE(count(station, "SELECT COUNT(*) FROM REPORTS WHERE CODE_ESN = '" + kUnitA +
                                    "' AND ID_P = 20242 AND ID_REF = 2105 AND ID_FT = 10"),
                 std::int64_t{1});
    }

    // "Создать" works on a loaded template, "Создать на подобие" (its drop-down) needs a
    // focused report; cancelling the attributes dialog creates nothing.
    void mainWindowOffersCreateByItsRules()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        ovidat::ui::TfrmTemplateList window(*station.dataModule, station.ui);
        window.resize(1000, 600);
        window.show();
        // Waiting for exposure makes the visibility and enabled states reliable.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction* create = window.reportAction(ovidat::app::ReportCommand::Create);
        QAction* like = window.reportAction(ovidat::app::ReportCommand::CreateLike);
        QVERIFY(create != nullptr && like != nullptr);
        QCOMPARE(create->text(), QStringLiteral("Создать"));
        QCOMPARE(like->text(), QStringLiteral("Создать на подобие"));
        QVERIFY(create->isVisible() && create->isEnabled());
        // With no report in the list there is nothing to copy, so "Создать на подобие" is
        // disabled.
        QVERIFY(!like->isEnabled());
        // "Создать на подобие" is reached only through the drop-down menu of the "Создать" tool
        // button.
        auto* button = qobject_cast<QToolButton*>(window.reportToolBar()->widgetForAction(create));
        QVERIFY(button != nullptr && button->menu() != nullptr && button->menu()->actions().contains(like));

        bool dialogShown = false;
        // Cancels the attributes dialog as soon as it appears.
        driveModals([&](QWidget* modal) {
            if (auto* attributes = qobject_cast<TfrmRepKeyAttr*>(modal)) {
                dialogShown = true;
                attributes->reject();
                return false;
            }
            return true;
        });
        // Blocks until the dialog is rejected; afterwards the count must still be zero.
        create->trigger();
        QVERIFY(dialogShown);
        QCOMPARE(count(station, "SELECT COUNT(*) FROM REPORTS"), std::int64_t{0});

        // A report for the window's current template, followed by a list refresh, enables "Создать
        // на подобие".
        execute(station, "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, STATE) VALUES (1, '" +
                             kUnitA + "', 20242, " + std::to_string(window.FCurrentIdFT()) +
                             ", '2026-03-01 10:00:00', 2105, 0)");
        window.RefreshReportList();
        QVERIFY(like->isEnabled());
    }

    void protocolSavesAsText()
    {
        UiWorkstation station;
        ovidat::test::TempDir dir;
        // Only the UI stub is needed here; the station is never opened.
        ovidat::ui::TLoadProtocol window(station.ui);
        QCOMPARE(window.windowTitle(), QStringLiteral("Загрузка отчёта"));
        // The memo shows CRLF as plain newlines, while the saved file uses CRLF again and ends
        // with a trailing CRLF.
        window.setProtocol("Строка номер 1: a\r\nИтого");
        QCOMPARE(window.memo()->toPlainText(), QStringLiteral("Строка номер 1: a\nИтого"));
        QVERIFY(window.memo()->isReadOnly());
        // The save dialog is answered with a path in the temporary folder.
        station.ui.setNextFileName((dir / "p.txt").string());
        window.saveButton()->click();
        QCOMPARE(QString::fromStdString(ovidat::test::readFile(dir / "p.txt")),
                 QStringLiteral("Строка номер 1: a\r\nИтого\r\n"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and modal loops need, then runs every
// private slot.
QTEST_MAIN(NewReportDialogTest)
#include "NewReportDialogTest.moc"
