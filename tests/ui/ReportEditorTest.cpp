#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>

#include "TempDir.h"
#include "UiTestSupport.h"
#include "platform/EventSubscriber.h"
#include "platform/IniStorage.h"
#include "app/MainWindowRules.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/InputTableModel.h"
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

using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmEditReport;

namespace {

constexpr std::int64_t kTemplate = 10;
constexpr std::int64_t kPeriod = 20241;
const std::string kUnit = "100000000001";

// A workstation with the formula template, one unit and the report editor of the program.
struct EditorStation {
    UiWorkstation station;
    std::unique_ptr<ovidat::ui::ReportEditorWindow> editor;
    // Runs inside the modal editor; the window is closed afterwards when the test did not.
    std::function<void(TfrmEditReport&)> drive;
    int shown = 0;

    bool open()
    {
        if (!station.open()) return false;
        station.insertTemplate("rich-with-formulas.xml", kTemplate);
        auto& dm = *station.dataModule;
        {
            auto& write = dm.WriteTransaction();
            ovidat::db::WriteTransactionGuard guard(write);
            ovidat::db::Statement unit(write, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (:CODE, 'Завод')");
            unit.setText("CODE", kUnit).execute();
            guard.commit();
        }
        dm.templateList().RefreshLocalFTList(dm.accessContext().reader(), false);
        dm.templateList().locate(kTemplate);
        dm.session().FIdPeriod = kPeriod;
        dm.reportStore().RefreshReportList(false);
        editor = std::make_unique<ovidat::ui::ReportEditorWindow>(dm, ovidat::platform::EventSubscriber(), nullptr);
        editor->onShown = [this](TfrmEditReport& window) {
            ++shown;
            if (drive) drive(window);
            if (window.isVisible()) window.done(QDialog::Rejected);
        };
        dm.reportStore().setEditor(editor.get());
        return true;
    }

    ovidat::reports::ReportStore& store() { return station.dataModule->reportStore(); }
    bool openNew() { return store().OpenReport(false, kUnit, ovidat::reports::otEmpty, -1, {}, -1); }
    bool editListed()
    {
        const auto row = *store().currentReport();
        return store().EditReport(row.CODE_ESN, row.ID_REF, row.ID_P, row.DATE_RPTI, row.ID_RPTI);
    }
    std::int64_t count(const std::string& sql)
    {
        auto& dm = *station.dataModule;
        ovidat::db::Statement query(dm.accessContext().reader(), sql);
        auto rows = query.open();
        return rows.next() ? rows.int64(0U) : -1;
    }
};

// Types a responsible person into the person grid as a user does.
void typePerson(TfrmEditReport& window)
{
    auto* frame = window.personsFrame();
    frame->addPerson();
    const char* values[] = {"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"};
    for (int column = 0; column < 4; ++column)
        frame->grid()->item(0, column)->setText(QString::fromUtf8(values[column]));
}

}  // namespace

class ReportEditorTest : public QObject {
    Q_OBJECT

private slots:
    void newReportIsSavedAndReopened()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [](TfrmEditReport& window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Редактирование отчета"));
            QCOMPARE(window.titleLabel()->text(), QStringLiteral("Отчет по форме «1-п (натура)» за I квартал 2024"));
            QVERIFY(window.navigator().focusedTable() != nullptr);
            QVERIFY(window.navigatorView()->currentIndex().parent().isValid());
            QVERIFY(window.actSaveReport->isEnabled());  // a new report
            QVERIFY(!window.actPriorTable->isEnabled());
            QCOMPARE(window.cbControlLevel()->count(), 2);
            // A value typed into the first editable cell of the first table.
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QVERIFY(record >= 0);
            QVERIFY(window.inputModel()->setData(window.inputModel()->index(record, column), QStringLiteral("12")));
            QVERIFY(window.session().Modified());
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            window.actSaveReport->trigger();
            QVERIFY(window.session().FChangedReport());
            QVERIFY(!window.actSaveReport->isEnabled());
            ovidat::test::saveScreenshot(window, "report-editor.png");
            window.actClose->trigger();  // nothing modified: no question
            QVERIFY(!window.isVisible());
        };
        QVERIFY(s.openNew());
        QCOMPARE(s.shown, 1);
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 1);

        s.drive = [](TfrmEditReport& window) {
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QCOMPARE(QString::fromStdString(window.inputTable().EditText(record, column)), QStringLiteral("12"));
            QCOMPARE(window.commentEdit()->toPlainText(), QStringLiteral("Первичные данные"));
            QCOMPARE(window.personsFrame()->grid()->rowCount(), 1);
            QCOMPARE(window.personsFrame()->grid()->item(0, 2)->text(), QStringLiteral("+375 17 200-00-00"));
            QVERIFY(!window.actSaveReport->isEnabled());
        };
        s.editListed();
        QCOMPARE(s.shown, 2);
    }

    void refusedSaveShowsTheCommentTab()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            typePerson(window);
            QVERIFY(!window.saveReport());
            QCOMPARE(window.tabs()->currentIndex(), 2);
            QVERIFY(!s.station.ui.messages().empty());
            QCOMPARE(QString::fromStdString(s.station.ui.messages().back().text),
                     QStringLiteral("В отчете не заполнено поле \"Комментарий\".  "));
        };
        s.openNew();
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 0);
    }

    void closingAModifiedReportAsks()
    {
        EditorStation s;
        QVERIFY(s.open());
        s.drive = [&s](TfrmEditReport& window) {
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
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
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS WHERE COMMENT_RPTI = 'Первичные данные'"), 1);
    }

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
            auto& write = s.station.dataModule->WriteTransaction();
            ovidat::db::WriteTransactionGuard guard(write);
            ovidat::db::Statement(write, "UPDATE REPORTS SET STATE = 2").execute();
            guard.commit();
        }
        s.store().RefreshReportList(false);
        s.drive = [](TfrmEditReport& window) {
            QVERIFY(window.session().FIsNeedCopyReport());
            window.commentEdit()->setPlainText(QStringLiteral("Исправленный"));
            QVERIFY(window.saveReport());
        };
        QVERIFY(s.editListed());
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS"), 2);
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS WHERE STATE = 2 AND COMMENT_RPTI = 'Первичные данные'"), 1);
        QCOMPARE(s.count("SELECT COUNT(*) FROM REPORTS WHERE STATE = 0 AND COMMENT_RPTI = 'Исправленный'"), 1);
    }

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
        const std::int64_t id = s.count("SELECT ID_RPTI FROM REPORTS");

        ovidat::ui::TfrmTemplateList main(*s.station.dataModule, s.station.ui);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.templateGrid()->focusTemplate(kTemplate));
        QVERIFY(main.reportGrid()->focusReport(id));
        auto* commands = main.findChild<ovidat::ui::ReportEditCommands*>();
        QVERIFY(commands != nullptr);
        QStringList opened;
        commands->editor().onShown = [&opened](TfrmEditReport& window) {
            opened << window.windowTitle();
            QCOMPARE(window.session().readOnly(), window.windowTitle() == QStringLiteral("Просмотр отчета"));
            QCOMPARE(window.commentEdit()->toPlainText(), QStringLiteral("Первичные данные"));
            window.done(QDialog::Rejected);
        };
        using ovidat::app::ReportCommand;
        QVERIFY(main.reportAction(ReportCommand::Edit)->isEnabled());
        main.reportAction(ReportCommand::Edit)->trigger();
        main.reportAction(ReportCommand::View)->trigger();
        QCOMPARE(opened, (QStringList{"Редактирование отчета", "Просмотр отчета"}));
        ovidat::platform::TIniStorage().setAskBeforeExitFromApp(false);
    }

    void controlRunShowsTheProtocol()
    {
        EditorStation s;
        QVERIFY(s.open());
        ovidat::test::TempDir folder;
        const auto file = folder / "protocol.html";
        s.drive = [&s, &file](TfrmEditReport& window) {
            QVERIFY(window.protocolWindow() == nullptr);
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
            protocol->ShowProtocol("", false);
            protocol->bbRefresh()->trigger();
            QVERIFY(protocol->browser()->toPlainText().contains(QStringLiteral("Контроль отчета завершен")));

            s.station.ui.setNextFileName(file.string());
            QVERIFY(protocol->save());
            ovidat::test::saveScreenshot(*protocol, "control-protocol.png");

            window.reject();  // Esc closes the protocol window first
            QVERIFY(!protocol->isVisible());
            QVERIFY(window.isVisible());
        };
        s.openNew();
        QVERIFY(ovidat::test::readFile(file).find("Контроль отчета завершен") != std::string::npos);
    }
};

QTEST_MAIN(ReportEditorTest)
#include "ReportEditorTest.moc"
