/*
 * Runs the main window TfrmTemplateList against a UiWorkstation database and a UI that records
 * messages, questions and file requests. The tests check how the template grid and the report grid
 * follow the data, and how commands are shown and enabled by mode and report state. They also
 * check what each command asks, writes and leaves focused. seedReports fills a fixed set of units
 * and reports, and ReportsWindow opens a seeded window on one template. Many tests replace hooks
 * such as runHistory, runWindow or an editor's onShown with lambdas that make their checks while
 * that window exists. Settings live in TIniStorage, so tests switch the exit question off before a
 * window closes, and layout written on close is checked on a reopened window.
 */
#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <optional>

#include "TempDir.h"
#include "UiTestSupport.h"
#include "platform/IniStorage.h"
#include "access/AccessContext.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/ReportListModel.h"
#include "ui/FrReportPersons.h"
#include "ui/FrmCompareVersions.h"
#include "ui/FrmOfficeOverview.h"
#include "ui/ListColours.h"
#include "ui/OfficeOverviewCommand.h"
#include "ui/ReportEditCommands.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmHistoryReport.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmTemplateList.h"
#include "ui/NewReportCommands.h"
#include "ui/ReportGrid.h"
#include "ui/TemplateGrid.h"

using ovidat::platform::Answer;
using ovidat::app::ReportCommand;
using ovidat::platform::TIniStorage;
using ovidat::db::DbTimestamp;
using ovidat::models::ReportListModel;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmHistoryReport;
using ovidat::ui::TfrmTemplateList;

namespace {

constexpr std::int64_t kDetailing = 3101;  // detailing.xml: periods 20241.., positions 2101..
constexpr std::int64_t kSmall = 1101;      // small.xml: period 202402, no detailing list
const std::string kUnitA = "100000000001";
const std::string kUnitB = "100000000002";

// One REPORTS row as seedReports writes it. id together with date tells versions apart, since
// report 1 has two rows.
struct ReportRow {
    std::int64_t id;
    std::string unit;
    std::int64_t period;
    std::int64_t template_;
    DbTimestamp date;
    // ID_REF of the row; -1 for the small template's report.
    std::int64_t ref;
    int state;
    // When set, XML_TICKET gets a fixed ticket text; otherwise it is bound as NULL.
    bool ticket = false;
};

// Units A and B; in the detailing template report 1 with two versions (the latest sent,
// with its ticket) and report 2 in state 0; report 3 in the small template.
void seedReports(UiWorkstation& station)
{
    station.insertTemplate("small.xml", kSmall);
    station.insertTemplate("detailing.xml", kDetailing);
    // Every seeded report row stores this same report document.
    const std::string report = ovidat::test::readFile(ovidat::test::testDataFolder() / "reports" / "report.xml");
    auto& write = station.dataModule->WriteTransaction();
    // All unit and report inserts share one write transaction, committed once at the end.
    ovidat::db::WriteTransactionGuard guard(write);
    for (const auto& [code, name] : {std::pair{kUnitA, "Завод А"}, std::pair{kUnitB, "Фабрика Б"}}) {
        ovidat::db::Statement unit(write, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (:CODE, :NAME)");
        unit.setText("CODE", code).setText("NAME", name).execute();
    }
    // Report 1 has two versions in the detailing template, the later one in state 3 with a ticket.
    // Report 2 belongs to unit B in state 0, and report 3 to the small template in state 2.
    const ReportRow rows[] = {
        {1, kUnitA, 20241, kDetailing, {2024, 3, 5, 14, 7, 9, 0}, 2101, 0},
        {1, kUnitA, 20241, kDetailing, {2024, 4, 1, 9, 0, 0, 0}, 2101, 3, true},
        {2, kUnitB, 20242, kDetailing, {2024, 7, 2, 10, 0, 0, 0}, 2102, 0},
        {3, kUnitA, 202402, kSmall, {2024, 3, 1, 8, 0, 0, 0}, -1, 2},
    };
    for (const auto& row : rows) {
        ovidat::db::Statement insert(write,
                                     "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, XML, "
                                     "XML_TICKET, STATE, STATUS) VALUES (:ID, :CODE, :P, :FT, :DATE, :REF, :XML, "
                                     ":TICKET, :STATE, 0)");
        insert.setInt64("ID", row.id).setText("CODE", row.unit).setInt64("P", row.period).setInt64("FT", row.template_);
        insert.setTimestamp("DATE", row.date).setInt64("REF", row.ref).setBlob("XML", report);
        if (row.ticket) {
            insert.setBlob("TICKET", "<TicketRoot>принят</TicketRoot>");
        } else {
            insert.setNull("TICKET");
        }
        insert.setInt64("STATE", row.state).execute();
    }
    guard.commit();
}

// Row texts of the report grid, in the order shown.
QStringList shownColumn(ovidat::ui::ReportGrid& grid, int column)
{
    QStringList texts;
    // Reads through the proxy, so order and rows are those left after sorting, filtering and
    // grouping.
    auto* proxy = grid.proxy();
    for (int row = 0; row < proxy->rowCount(); ++row) texts << proxy->index(row, column).data().toString();
    return texts;
}

// The seeded workstation with the main window shown on one template; the exit question is
// switched off before the window goes.
struct ReportsWindow {
    UiWorkstation station;
    std::optional<TfrmTemplateList> window;

    ~ReportsWindow()
    {
        // The setting is written only when the data module opened. Resetting the window inside the
        // body makes it go after that write, while station still exists.
        if (station.dataModule) TIniStorage().setAskBeforeExitFromApp(false);
        window.reset();
    }

    // False when any step fails: the database, the window or the template's selection.
    bool open(std::int64_t idFT)
    {
        if (!station.open()) return false;
        seedReports(station);
        // The window is built after seeding, so its first read already sees the seeded units and
        // reports.
        window.emplace(*station.dataModule, station.ui);
        window->resize(1000, 600);
        window->show();
        if (!QTest::qWaitForWindowExposed(&*window)) return false;
        // Succeeds only if focusTemplate finds the template and the window then reports it as
        // current.
        return window->templateGrid()->focusTemplate(idFT) && window->FCurrentIdFT() == idFT;
    }
};

// Every shown caption of the header fits its section, broken between words where it must:
// no word wider than its section, and the header high enough for the most lines.
bool captionsFitTheirSections(const QHeaderView& header)
{
    const QFontMetrics metrics = header.fontMetrics();
    // margins covers the header margin on both sides. For example, a section 100 wide with a
    // margin metric of 4 gives margins 8 and leaves 92 for each word.
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int column = 0; column < header.count(); ++column) {
        if (header.isSectionHidden(column)) continue;
        const QString caption = header.model()->headerData(column, Qt::Horizontal).toString();
        const int width = header.sectionSize(column) - margins;
        for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > width) return false;
        // The 10000-high rect lets the word wrap run without a height limit, so needed.height() is
        // the full wrapped height of the caption.
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, caption);
        if (needed.height() > header.height() - margins) return false;
    }
    return true;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    static void showAndWait(TfrmTemplateList& window)
    {
        // A fixed size keeps layouts and screenshots the same between runs.
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    static void openTemplate(TfrmTemplateList& window, std::int64_t idFT)
    {
        // QVERIFY inside a helper returns only from the helper; the calling test goes on after a
        // failure here.
        QVERIFY(window.templateGrid()->focusTemplate(idFT));
        QCOMPARE(window.FCurrentIdFT(), idFT);
    }

private slots:
    void newDatabaseShowsAnEmptyList()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("АРМ \"Ovidat\""));
        QVERIFY(window.templateGrid()->isEmpty());
        // -1 means no current template, as on an empty database.
        QCOMPARE(window.FCurrentIdFT(), std::int64_t{-1});
        // The counter reads focused position of total; an empty list shows 0 of 0.
        QCOMPARE(window.templateGrid()->counterText(), QStringLiteral("0 из 0"));
        QVERIFY(station.ui.messages().empty());
    }

    // The embedded database is personal mode: no "Обновить", no login panel. The same
    // window over a server attachment offers "Обновить" while connected.
    void commandsFollowTheMode()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        auto& session = station.dataModule->session();
        // The embedded database opens in personal mode.
        QVERIFY(session.FIsPersonalMode);
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        QVERIFY(!window.refreshAction()->isVisible());
        QVERIFY(window.settingsAction()->isVisible() && window.settingsAction()->isEnabled());
        QVERIFY(window.aboutAction()->isVisible() && window.aboutAction()->isEnabled());
        QVERIFY(window.userPanel()->isHidden());
        // Control hints appear in the second status panel.
        QStatusTipEvent tip(window.settingsAction()->statusTip());
        QApplication::sendEvent(&window, &tip);
        QCOMPARE(window.hintPanel()->text(), QStringLiteral("Настройки программы"));

        // Changing session fields does not update the window by itself. updateCommands re-reads
        // the mode, the login and the connection state.
        session.FIsPersonalMode = false;
        session.FCurrentUserLogin = "ivanov";
        window.updateCommands();
        QVERIFY(window.refreshAction()->isVisible() && window.refreshAction()->isEnabled());
        QVERIFY(!window.userPanel()->isHidden());
        QCOMPARE(window.userPanel()->text(), QStringLiteral("ivanov"));
        // With the database closed, Обновить stays visible but disabled, while settings remain
        // enabled.
        station.dataModule->CloseDataBase();
        window.updateCommands();
        QVERIFY(window.refreshAction()->isVisible() && !window.refreshAction()->isEnabled());
        QVERIFY(window.settingsAction()->isEnabled());
    }

    // One Esc does nothing; two within half a second ask the exit question; "Нет" keeps
    // the window, and a third Esc right after does not count as a pair.
    void escapeTwiceAsksToExit()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        // A single Esc only starts a possible pair.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(station.ui.questions().empty());
        QVERIFY(window.isVisible());

        // The answer is queued before the Esc that makes the pair, and the recorder hands it to
        // the question.
        station.ui.setNextAnswer(Answer::No);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(station.ui.questions().size(), std::size_t{1});
        // The question text ends in two spaces, which the comparison requires.
        QCOMPARE(station.ui.questions().back().text, std::string("Вы действительно хотите выйти из приложения?  "));
        QCOMPARE(station.ui.questions().back().caption, std::string("Подтверждение"));
        QVERIFY(window.isVisible());
        // A third Esc right after the refused question is not paired with the second one, so no
        // new question comes.
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(station.ui.questions().size(), std::size_t{1});

        // After 600 ms, longer than the half-second window, one Esc counts alone again. The next
        // one makes a pair, and Yes closes the window.
        QTest::qWait(600);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(station.ui.questions().size(), std::size_t{1});
        station.ui.setNextAnswer(Answer::Yes);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void exitQuestionCanBeSwitchedOff()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        // The setting is written before the window is built.
        TIniStorage().setAskBeforeExitFromApp(false);
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        // close succeeds with no question asked, because the setting is off.
        QVERIFY(window.close());
        QVERIFY(station.ui.questions().empty());
    }

    void buttonCaptionsSetting()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        // The tool bar's button for the settings action; every other button is compared with it.
        auto* button = qobject_cast<QToolButton*>(window.mainToolBar()->widgetForAction(window.settingsAction()));
        QVERIFY(button != nullptr);
        // 70 wide; 55 high, or taller by the lines of a caption broken onto two.
        QCOMPARE(button->width(), 70);
        QVERIFY(button->height() >= 55);
        for (QAction* action : window.mainToolBar()->actions()) {
            auto* other = qobject_cast<QToolButton*>(window.mainToolBar()->widgetForAction(action));
            if (other == nullptr) continue;
            QCOMPARE(other->height(), button->height());
            // The buttons are taller than 55 exactly when some action's icon text holds a line
            // break. One broken caption raises every button to the same height.
            QCOMPARE(button->height() > 55, std::any_of(window.mainToolBar()->actions().cbegin(),
                                                        window.mainToolBar()->actions().cend(), [](const QAction* a) {
                                                            return a->iconText().contains(QLatin1Char('\n'));
                                                        }));
        }
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // With captions off, ApplyCaptionButtons shrinks each button to 40 by 40 and shows the
        // icon only.
        TIniStorage().setVisibleCaptionButtons(false);
        window.ApplyCaptionButtons();
        QCOMPARE(button->size(), QSize(40, 40));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void aboutShowsTheStructureVersion()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        station.dataModule->session().FVersionSoftware = "0.1.0.0";
        TfrmTemplateList window(*station.dataModule, station.ui);
        // The about text reads the structure version from the open database. Once the database is
        // closed, it says неизвестна instead of a number.
        const int version = station.dataModule->GetVersionDB();
        QVERIFY(version >= 4);
        QCOMPARE(window.aboutText(), QStringLiteral("0.1.0.0 (Версия обновления структуры БД: %1)").arg(version));
        station.dataModule->CloseDataBase();
        QCOMPARE(window.aboutText(), QStringLiteral("0.1.0.0 (Версия обновления структуры БД: неизвестна)"));
    }

    // The grid over sample templates: grouping hides the form index, the filter row
    // narrows the list, the stored layout comes back; the window is saved as a picture.
    void templateGridWithSamples()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        station.insertTemplate("small.xml", 1101);
        station.insertTemplate("rich.xml", 2101);
        // The third template gets an explicit name through insertTemplate instead of one taken
        // from its file.
        station.insertTemplate("detailing.xml", 3101, "1-т (кратк) 2024");
        station.dataModule->session().FVersionSoftware = "0.1.0.0";
        {
            TfrmTemplateList window(*station.dataModule, station.ui);
            showAndWait(window);
            auto* grid = window.templateGrid();
            QCOMPARE(grid->model()->templateCount(), 3);
            // The window focuses a template on show, so the counter reads 1 of 3.
            QVERIFY(window.FCurrentIdFT() > 0);
            QCOMPARE(grid->counterText(), QStringLiteral("1 из 3"));
            grid->setAutoWidth(true);
            const auto picture = ovidat::test::saveScreenshot(window, "main-window.png");
            // A file over 1000 bytes shows the screenshot holds a real image and not an empty
            // file.
            QVERIFY(std::filesystem::file_size(picture) > 1000);

            QCOMPARE(grid->groupingButton()->toolTip(),
                     QStringLiteral("Включить группировку списка макетов по индексу формы ГСН"));
            grid->groupingButton()->click();
            // Grouping hides the form-index column and shows group rows instead: 2 rows for the
            // three templates.
            QVERIFY(grid->view()->isColumnHidden(0));
            QCOMPARE(grid->proxy()->rowCount(), 2);
            QCOMPARE(grid->groupingButton()->toolTip(),
                     QStringLiteral("Выключить группировку списка макетов по индексу формы ГСН"));
            ovidat::test::saveScreenshot(window, "main-window-grouped.png");
            grid->groupingButton()->click();
            QVERIFY(!grid->view()->isColumnHidden(0));

            QCOMPARE(grid->filterButton()->toolTip(), QStringLiteral("Показать строку фильтра"));
            grid->filterButton()->click();
            QCOMPARE(grid->filterButton()->toolTip(), QStringLiteral("Скрыть строку фильтра"));
            grid->filterEdit(0)->setText(QStringLiteral("1-Т (КРАТК)"));
            QCOMPARE(grid->proxy()->rowCount(), 2);
            // Filtering can move the focus, and the window's current template follows the grid's
            // focused id.
            QCOMPARE(window.FCurrentIdFT(), grid->focusedId());
            // Switching the question off lets close finish without a dialog.
            TIniStorage().setAskBeforeExitFromApp(false);
            window.close();
        }
        // The reopened window reads back the filter row and auto width that the first window wrote
        // when it closed.
        TfrmTemplateList reopened(*station.dataModule, station.ui);
        QVERIFY(reopened.templateGrid()->isFilterRowVisible());
        QVERIFY(reopened.templateGrid()->isAutoWidth());
    }

    // Algorithm of selecting a template: the latest version of each of its reports, period and
    // detailing by name, the detailing column only for a template with a detailing list.
    void reportGridFollowsTheSelectedTemplate()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& window = *fixture.window;
        auto* grid = window.reportGrid();
        // Two reports, not three rows: report 1's two versions collapse to its latest one.
        QCOMPARE(grid->model()->reportCount(), 2);
        // Sorting by unit code fixes the row order the column checks below rely on.
        grid->view()->sortByColumn(ReportListModel::CodeEsn, Qt::AscendingOrder);
        QCOMPARE(shownColumn(*grid, ReportListModel::CodeEsn), (QStringList{"100000000001", "100000000002"}));
        QCOMPARE(shownColumn(*grid, ReportListModel::Name), (QStringList{"Завод А", "Фабрика Б"}));
        // Period and detailing texts are names looked up from the template's lists by the stored
        // ID_P and ID_REF.
        QCOMPARE(shownColumn(*grid, ReportListModel::Period), (QStringList{"I квартал 2024", "I полугодие 2024"}));
        QCOMPARE(shownColumn(*grid, ReportListModel::Detailing),
                 (QStringList{"Брестская область", "Витебская область"}));
        // Changed shows the date of each report's latest version, so report 1 shows its later row.
        QCOMPARE(shownColumn(*grid, ReportListModel::Changed),
                 (QStringList{"01.04.2024 09:00:00", "02.07.2024 10:00:00"}));
        // State 3 reads Отправлен and state 0 reads Формирование.
        QCOMPARE(shownColumn(*grid, ReportListModel::State), (QStringList{"Отправлен", "Формирование"}));
        QVERIFY(!grid->view()->isColumnHidden(ReportListModel::Detailing));
        // Only the total is fixed; the focused position depends on the sort.
        QVERIFY(grid->counterText().endsWith(QStringLiteral(" из 2")));

        openTemplate(window, kSmall);
        QCOMPARE(grid->model()->reportCount(), 1);
        // The small template has no detailing list, so the detailing column is hidden.
        QVERIFY(grid->view()->isColumnHidden(ReportListModel::Detailing));
        // Personal mode does not list the coordination states.
        QCOMPARE(shownColumn(*grid, ReportListModel::State), (QStringList{""}));
        QCOMPARE(shownColumn(*grid, ReportListModel::Period), (QStringList{"февраль 2024"}));

        // The filter row narrows the list; the hints follow the toggles.
        openTemplate(window, kDetailing);
        QCOMPARE(grid->filterButton()->toolTip(), QStringLiteral("Показать строку фильтра"));
        grid->filterButton()->click();
        // The name filter ignores case: lowercase фабрика matches unit B alone, leaving one row.
        grid->filterEdit(ReportListModel::Name)->setText(QStringLiteral("фабрика"));
        QCOMPARE(grid->proxy()->rowCount(), 1);
        grid->filterEdit(ReportListModel::Name)->clear();
        QCOMPARE(grid->groupingButton()->toolTip(), QStringLiteral("Показать область группировки списка отчетов"));
        grid->groupingButton()->click();
        // Grouping by state over two reports in different states gives two group rows.
        grid->setGroupColumn(ReportListModel::State);
        QCOMPARE(grid->proxy()->rowCount(), 2);  // two groups
        QCOMPARE(grid->groupingButton()->toolTip(), QStringLiteral("Скрыть область группировки списка отчетов"));
    }

    // The enabling rules drawn by the window in personal and in server mode, for the
    // commands built here and for commands added through the hook.
    void reportCommandsFollowStateAndMode()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seedReports(station);
        TfrmTemplateList window(*station.dataModule, station.ui);
        // Actions added through addReportAction follow the window's enabling rules just as the
        // built-in commands do.
        auto* send = new QAction(QStringLiteral("Отправить"), &window);
        auto* state = new QAction(QStringLiteral("Состояние"), &window);
        window.addReportAction(ReportCommand::Send, send);
        window.addReportAction(ReportCommand::State, state);
        showAndWait(window);
        openTemplate(window, kDetailing);
        auto* grid = window.reportGrid();

        QVERIFY(grid->focusReport(2));  // state 0, no ticket
        QVERIFY(window.reportAction(ReportCommand::Delete)->isEnabled());
        QVERIFY(window.reportAction(ReportCommand::History)->isEnabled());
        QVERIFY(send->isEnabled());  // personal mode: 0 and 5
        // The State command is hidden in personal mode.
        QVERIFY(!state->isVisible());
        QVERIFY(window.exportReportAction()->isEnabled());
        // Report 2 has no ticket, so ticket export is off.
        QVERIFY(!window.exportTicketAction()->isEnabled());
        QVERIFY(window.templateDeleteAction()->isEnabled() && window.templateExportAction()->isEnabled());

        QVERIFY(grid->focusReport(1));  // state 3 with its ticket
        // Report 1 is in state 3, which personal mode cannot send.
        QVERIFY(!send->isEnabled());
        QVERIFY(window.exportTicketAction()->isEnabled());

        station.dataModule->session().FIsPersonalMode = false;
        window.updateCommands();
        // In server mode State appears. It is disabled on report 1 and becomes enabled once report
        // 2 is focused.
        QVERIFY(state->isVisible() && !state->isEnabled());
        QVERIFY(grid->focusReport(2));
        QVERIFY(!send->isEnabled());  // server mode: 2 and 5
        QVERIFY(state->isEnabled());

        // The tool bar keeps the order of the commands; the menu its groups.
        const auto toolBar = window.reportToolBar()->actions();
        // Ten entries: the built-in commands, with the two added actions placed at their commands'
        // slots.
        QCOMPARE(toolBar.size(), 10);
        QCOMPARE(toolBar[0]->text(), QStringLiteral("Создать"));
        QCOMPARE(toolBar[1]->text(), QStringLiteral("Изменить"));
        QCOMPARE(toolBar[2]->text(), QStringLiteral("Просмотр"));
        QCOMPARE(toolBar[3]->text(), QStringLiteral("Удалить"));
        QCOMPARE(toolBar[4]->text(), QStringLiteral("История"));
        QCOMPARE(toolBar[5], state);
        QCOMPARE(toolBar[6]->text(), QStringLiteral("Согласовать"));
        QCOMPARE(toolBar[7]->text(), QStringLiteral("Результаты"));
        QCOMPARE(toolBar[8], send);
        QCOMPARE(toolBar[9]->text(), QStringLiteral("Квитанция"));
        QVERIFY(toolBar[0]->isEnabled() && toolBar[1]->isEnabled() && toolBar[2]->isEnabled());
        QStringList menu;
        for (QAction* action : window.reportMenu()->actions()) menu << (action->isSeparator() ? "|" : action->text());
        // The menu differs from the tool bar: it leaves out State, Согласовать and Результаты, and
        // adds export and column-width items. Separators show as |.
        QCOMPARE(menu, (QStringList{"Создать", "Изменить", "Просмотр", "История", "|", "Удалить", "|", "Отправить",
                                    "Квитанция", "|", "Экспорт", "|", "Автоподбор по ширине окна", "Ширина по значению"}));

        // An empty report list leaves only the template commands.
        openTemplate(window, kSmall);
        // Back in personal mode, on the small template's only report.
        station.dataModule->session().FIsPersonalMode = true;
        QVERIFY(window.reportGrid()->focusReport(3));
        window.updateCommands();
        grid->filterButton()->click();
        // A filter that matches nothing leaves no focused report, which disables sending and
        // report export.
        grid->filterEdit(ReportListModel::CodeEsn)->setText(QStringLiteral("нет такого"));
        QVERIFY(grid->focusedReport() == nullptr);
        QVERIFY(!send->isEnabled());
        QVERIFY(!window.exportReportAction()->isEnabled());
        TIniStorage().setAskBeforeExitFromApp(false);
    }

    // "Удалить" (Ctrl+Del in the report grid) asks, deletes every version and keeps the row.
    void deleteReportAsksAndKeepsThePosition()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        auto* grid = window.reportGrid();
        // Sorting fixes which report takes report 1's row once it is deleted.
        grid->view()->sortByColumn(ReportListModel::CodeEsn, Qt::AscendingOrder);
        QVERIFY(grid->focusReport(1));

        station.ui.setNextAnswer(Answer::No);
        // Ctrl+Del in the report view triggers the same Delete command as the action.
        QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
        // No keeps both reports.
        QCOMPARE(grid->model()->reportCount(), 2);
        // Report 1 is in state 3: the warning comes first.
        QCOMPARE(station.ui.messages().back().caption, std::string("Предупреждение"));
        QVERIFY(station.ui.questions().back().text.find("ВСЕ предыдущие версии") != std::string::npos);

        station.ui.setNextAnswer(Answer::Yes);
        // Yes through the action itself deletes report 1.
        window.reportAction(ReportCommand::Delete)->trigger();
        QCOMPARE(grid->model()->reportCount(), 1);
        QCOMPARE(grid->focusedId(), std::int64_t{2});  // the report that took the deleted one's row
        QCOMPARE(grid->counterText(), QStringLiteral("1 из 1"));
        // Every version of report 1 is gone from REPORTS, not just the one shown.
        QCOMPARE(station.queryInt64("SELECT COUNT(*) FROM REPORTS WHERE ID_RPTI = 1", -1), std::int64_t{0});
    }

    // "Отправить" with the receiving centre unreachable: the certificate check reports the
    // connection failure, nothing is signed and the report keeps its state.
    void sendWithTheCentreDownShowsTheReasonAndKeepsTheReport()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        TIniStorage settings;
        // The receiving-centre settings are written to storage, and the data module re-reads them
        // before the send.
        settings.setReceivingCenterAddress("127.0.0.1");
        settings.setReceivingCenterPort(1);
        station.dataModule->RestoreConnectParamsFromStorage();
        QVERIFY(window.reportGrid()->focusReport(2));  // state 0, personal mode
        QAction* send = window.reportAction(ReportCommand::Send);
        QVERIFY(send != nullptr && send->isEnabled());
        // Cleared so that only messages from this send are checked.
        station.ui.clear();
        send->trigger();
        QVERIFY(!station.ui.messages().empty());
        QCOMPARE(station.ui.messages().back().caption, std::string("Ошибка"));
        // State stays 0 and no row carries TAVRO_GUID, so no version was signed.
        QCOMPARE(station.queryInt64("SELECT STATE FROM REPORTS WHERE ID_RPTI = 2", -1), std::int64_t{0});
        QCOMPARE(station.queryInt64("SELECT COUNT(*) FROM REPORTS WHERE TAVRO_GUID IS NOT NULL", -1), std::int64_t{0});
        // Focus stays on the report that failed to send.
        QCOMPARE(window.reportGrid()->focusedId(), std::int64_t{2});
    }

    // "Создать" ends on the report just saved, not on the row focused before.
    void createFocusesTheNewReport()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kSmall));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        // Unit A's report 3 on the first row; the new one of unit B comes second.
        window.reportGrid()->view()->sortByColumn(ReportListModel::CodeEsn, Qt::AscendingOrder);
        QVERIFY(window.reportGrid()->focusReport(3));
        // The create command object is a child of the window. Its editor hook fills the form in
        // place of a user.
        auto* commands = window.findChild<ovidat::ui::NewReportCommands*>();
        QVERIFY(commands != nullptr);
        bool saved = false;
        // onShown writes a comment and one person row, saves, and closes the editor as accepted.
        // saved records whether saveReport succeeded.
        commands->editor().onShown = [&saved](ovidat::ui::TfrmEditReport& editor) {
            editor.commentEdit()->setPlainText(QStringLiteral("Новый"));
            auto* persons = editor.personsFrame();
            persons->addPerson();
            const char* values[] = {"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"};
            for (int column = 0; column < 4; ++column)
                persons->grid()->item(0, column)->setText(QString::fromUtf8(values[column]));
            saved = editor.saveReport();
            editor.done(QDialog::Accepted);
        };
        // The attributes: unit B for February, the only month without its report.
        QTimer::singleShot(50, &window, [] {
            auto* dialog = qobject_cast<ovidat::ui::TfrmRepKeyAttr*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            dialog->periodBox()->setCurrentIndex(dialog->periodBox()->findText(QStringLiteral("февраль 2024")));
            dialog->unitBox()->setCurrentIndex(dialog->unitBox()->findText(QString::fromStdString(kUnitB)));
            dialog->okButton()->click();
        });
        // trigger returns only after both modal dialogs have closed.
        window.reportAction(ReportCommand::Create)->trigger();
        QVERIFY(saved);
        const std::int64_t created =
            station.queryInt64("SELECT ID_RPTI FROM REPORTS WHERE ID_FT = 1101 AND CODE_ESN = '" + kUnitB + "'", -1);
        QVERIFY(created > 0);
        QCOMPARE(window.reportGrid()->model()->reportCount(), 2);
        // Both the grid's focus and the report store's current report point at the new id, not at
        // report 3 focused before.
        QCOMPARE(window.reportGrid()->focusedId(), created);
        QCOMPARE(station.dataModule->reportStore().currentReport()->ID_RPTI, created);
    }

    // Template "Удалить": function 4 checked with its message in server mode; in personal
    // mode the question, then the template goes with its reports.
    void deleteTemplateChecksTheRightAndAsks()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        auto& session = station.dataModule->session();
        session.FIsPersonalMode = false;
        session.FCurrentUserId = 777;  // a user without rights
        window.templateDeleteAction()->trigger();
        // Without the right, no question is asked; the refusal message ends in two spaces.
        QVERIFY(station.ui.questions().empty());
        QCOMPARE(station.ui.messages().back().text,
                 std::string("У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору "
                             "Комплекса.  "));
        // Both templates remain after the refusal.
        QCOMPARE(window.templateGrid()->model()->templateCount(), 2);

        session.FIsPersonalMode = true;
        station.ui.setNextAnswer(Answer::No);
        // Ctrl+Del on the template view runs the same delete; No keeps both templates.
        QTest::keyClick(window.templateGrid()->view(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(station.ui.questions().back().text,
                 std::string("Вы действительно хотите удалить текущую форму ГСН?\r\n(будут удалены и все отчеты, "
                             "созданные на основании этой формы)  "));
        QCOMPARE(window.templateGrid()->model()->templateCount(), 2);
        station.ui.setNextAnswer(Answer::Yes);
        QTest::keyClick(window.templateGrid()->view(), Qt::Key_Delete, Qt::ControlModifier);
        // Yes removes the detailing template together with its reports. Focus moves to the small
        // template, and its one report is listed.
        QCOMPARE(window.templateGrid()->model()->templateCount(), 1);
        QCOMPARE(window.FCurrentIdFT(), kSmall);
        QCOMPARE(window.reportGrid()->model()->reportCount(), 1);
        QCOMPARE(station.queryInt64("SELECT COUNT(*) FROM REPORTS WHERE ID_FT = 3101", -1), std::int64_t{0});
    }

    // "История": the versions newest first; "Удалить" only while more than one version is
    // left; the list is re-read after the window closes.
    void historyListsAndDeletesVersions()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        QVERIFY(window.reportGrid()->focusReport(1));
        int shown = 0;
        // runHistory receives the history window and runs the checks while it exists; shown counts
        // the calls.
        window.runHistory = [&](TfrmHistoryReport& history) {
            ++shown;
            QCOMPARE(history.windowTitle(), QStringLiteral("История версий отчета"));
            auto* model = history.model();
            QCOMPARE(model->rowCount(), 2);
            // Row 0 is the newest version, in state 3, and column 2 holds the detailing name.
            QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("01.04.2024 09:00:00"));
            QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Отправлен"));
            QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("Брестская область"));
            QAction* remove = history.action(ovidat::app::HistoryCommand::Delete);
            QVERIFY(remove->isEnabled());
            QVERIFY(history.action(ovidat::app::HistoryCommand::ExportTicket)->isEnabled());
            // Deleting asks first, and the question says only the selected version goes.
            station.ui.setNextAnswer(Answer::Yes);
            remove->trigger();
            QVERIFY(station.ui.questions().back().text.find("только выбранная версия") != std::string::npos);
            // With one version left, Delete turns off, and so does ticket export, since the
            // remaining version has no ticket.
            QCOMPARE(model->rowCount(), 1);
            QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("05.03.2024 14:07:09"));
            QVERIFY(!remove->isEnabled());
            QVERIFY(!history.action(ovidat::app::HistoryCommand::ExportTicket)->isEnabled());
        };
        window.reportAction(ReportCommand::History)->trigger();
        QCOMPARE(shown, 1);
        // After the window closes, the main grid re-reads report 1 and now shows its older version
        // in state 0.
        QCOMPARE(window.reportGrid()->focusedReport()->DATE_RPTI, (DbTimestamp{2024, 3, 5, 14, 7, 9, 0}));
        QCOMPARE(window.reportGrid()->focusedReport()->STATE, 0);
    }

    // "Сравнить": enabled only with two versions selected (and then no command on one version
    // is); the window lists the changed cell with its old and new value, the older first.
    void historyComparesTwoSelectedVersions()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        {
            auto& write = station.dataModule->WriteTransaction();
            ovidat::db::WriteTransactionGuard guard(write);
            std::string changed = ovidat::test::readFile(ovidat::test::testDataFolder() / "reports" / "report.xml");
            // 17 is the length of VALUE_GCELL="100": 11 for the name, 2 for =", 3 for the digits
            // and 1 for the closing quote. Only the newer version of report 1 gets the value 250,
            // so the versions differ in one cell.
            changed.replace(changed.find("VALUE_GCELL=\"100\""), 17, "VALUE_GCELL=\"250\"");
            ovidat::db::Statement update(write, "UPDATE REPORTS SET XML = :XML WHERE ID_RPTI = 1 AND DATE_RPTI = :DATE");
            update.setBlob("XML", changed).setTimestamp("DATE", DbTimestamp{2024, 4, 1, 9, 0, 0, 0}).execute();
            guard.commit();
        }
        QVERIFY(window.reportGrid()->focusReport(1));
        int compared = 0;
        window.runHistory = [&](TfrmHistoryReport& history) {
            QAction* compare = history.action(ovidat::app::HistoryCommand::Compare);
            QAction* remove = history.action(ovidat::app::HistoryCommand::Delete);
            QVERIFY(compare != nullptr);
            // With nothing selected, Compare is off and Delete is on.
            QVERIFY(!compare->isEnabled());
            QVERIFY(remove->isEnabled());
            auto* view = history.view();
            history.show();
            // A plain click on row 0, then a Ctrl+click on row 1, selects both versions.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(history.model()->index(0, 0)).center());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              view->visualRect(history.model()->index(1, 0)).center());
            QCOMPARE(history.selectedVersions().size(), std::size_t{2});
            // Two selected versions enable Compare and disable the single-version Delete.
            QVERIFY(compare->isEnabled());
            QVERIFY(!remove->isEnabled());
            history.runComparison = [&](ovidat::ui::TfrmCompareVersions& comparison) {
                ++compared;
                QCOMPARE(comparison.windowTitle(), QStringLiteral("Сравнение версий отчета"));
                // The summary names the older version first and counts one change.
                QCOMPARE(comparison.summary()->text(),
                         QStringLiteral("Версия от 05.03.2024 14:07:09 → версия от 01.04.2024 09:00:00: изменений: 1."));
                auto* model = comparison.view()->model();
                QCOMPARE(model->rowCount(), 1);
                QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Ячейка"));
                // Column 2 holds the old value and column 3 the new one.
                QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("100"));
                QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("250"));
                comparison.resize(900, 400);
                comparison.show();
                QVERIFY(QTest::qWaitForWindowExposed(&comparison));
                ovidat::test::saveScreenshot(comparison, "compare-versions.png");
            };
            compare->trigger();
        };
        window.reportAction(ReportCommand::History)->trigger();
        QCOMPARE(compared, 1);
    }

    // "Сводка": units by periods of the chosen template, each cell the state of the latest
    // version, the counts below; a double click on a cell views that report.
    void officeOverviewShowsStatesAndOpensAReport()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& window = *fixture.window;
        auto* command = window.findChild<ovidat::ui::OfficeOverviewCommand*>();
        QVERIFY(command != nullptr);
        auto* editCommands = window.findChild<ovidat::ui::ReportEditCommands*>();
        QVERIFY(editCommands != nullptr);
        QStringList opened;
        // Records each editor's title and closes the editor at once, so the double click below
        // does not block.
        editCommands->editor().onShown = [&opened](ovidat::ui::TfrmEditReport& editor) {
            opened << editor.windowTitle();
            editor.done(QDialog::Rejected);
        };
        int shown = 0;
        command->runWindow = [&](ovidat::ui::TfrmOfficeOverview& overview) {
            ++shown;
            QCOMPARE(overview.windowTitle(), QStringLiteral("Сводка по отчетам"));
            // The overview opens on the main window's current template.
            QCOMPARE(overview.templateBox()->currentData().toLongLong(), kDetailing);
            auto* model = overview.view()->model();
            // Every unit of the unit list is a row (the database may hold more than the two seeded).
            const auto rowOf = [model](const std::string& code) {
                for (int row = 0; row < model->rowCount(); ++row)
                    if (model->headerData(row, Qt::Vertical).toString().startsWith(QString::fromStdString(code))) return row;
                return -1;
            };
            const int a = rowOf(kUnitA);
            const int b = rowOf(kUnitB);
            QVERIFY(a >= 0 && b >= 0);
            QCOMPARE(rowOf(ovidat::access::kAllUnits), -1);  // the rights' scope is no unit
            // Four period columns for the detailing template.
            QCOMPARE(model->columnCount(), 4);
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("I квартал 2024"));
            QVERIFY(model->headerData(a, Qt::Vertical).toString().contains(QStringLiteral("Завод А")));
            QCOMPARE(model->index(a, 0).data().toString(), QStringLiteral("Отправлен"));
            QCOMPARE(model->index(b, 1).data().toString(), QStringLiteral("Формирование"));
            // Unit B has no report in the first period.
            QCOMPARE(model->index(b, 0).data().toString(), QStringLiteral("Нет отчета"));
            // A cell's background is the state colour, here the colour of state 3.
            QCOMPARE(model->index(a, 0).data(Qt::BackgroundRole).value<QColor>(), ovidat::ui::ReportStateColour(3));
            QVERIFY(overview.counts()->text().contains(QStringLiteral("Отправлен: 1")));
            // Every cell other than the two with reports counts as Нет отчета: rows times columns
            // minus 2. With only the two seeded units that is 2 times 4 minus 2, or 6.
            QVERIFY(overview.counts()->text().contains(
                QStringLiteral("Нет отчета: %1").arg(model->rowCount() * model->columnCount() - 2)));
            // Choosing the quarterly period type keeps the four columns.
            overview.periodTypeBox()->setCurrentIndex(overview.periodTypeBox()->findText(QStringLiteral("Квартальная")));
            QCOMPARE(model->columnCount(), 4);
            overview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&overview));
            ovidat::test::saveScreenshot(overview, "office-overview.png");
            auto* view = overview.view();
            const QPoint cell = view->visualRect(model->index(b, 1)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);  // a double click's first press
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
            // The double click focuses report 2 in the main grid and opens it for viewing.
            QCOMPARE(window.reportGrid()->focusedReport()->ID_RPTI, std::int64_t{2});
        };
        window.mainAction(ovidat::app::MainCommand::Overview)->trigger();
        QCOMPARE(shown, 1);
        // Exactly one editor opened, titled for viewing rather than editing.
        QCOMPARE(opened, QStringList{QStringLiteral("Просмотр отчета")});
    }

    // The exports write the chosen file under the proposed name and remember the folder.
    void exportsWriteTheChosenFiles()
    {
        ReportsWindow fixture;
        QVERIFY(fixture.open(kDetailing));
        auto& station = fixture.station;
        auto& window = *fixture.window;
        QVERIFY(window.reportGrid()->focusReport(1));
        ovidat::test::TempDir out;

        // The file name the next file dialog returns is queued before each trigger.
        station.ui.setNextFileName((out / "ticket.xml").string());
        window.exportTicketAction()->trigger();
        // Ticket export writes the stored ticket text unchanged.
        QCOMPARE(ovidat::test::readFile(out / "ticket.xml"), std::string("<TicketRoot>принят</TicketRoot>"));
        const auto& ticketRequest = station.ui.fileRequests.back();
        QCOMPARE(ticketRequest.title, std::string("Экспорт квитанции"));
        // The proposed name starts with the ticket prefix and the unit code, and contains the
        // template's form name and version.
        QVERIFY(ticketRequest.initialFileName.rfind("Квитанция_ОКПО_100000000001_от_", 0) == 0);
        QVERIFY(ticketRequest.initialFileName.find("_макет_4-инвест_версия_12") != std::string::npos);

        station.ui.setNextFileName((out / "report.xml").string());
        window.exportReportAction()->trigger();
        QVERIFY(ovidat::test::readFile(out / "report.xml").find("Завод А") != std::string::npos);
        QCOMPARE(station.ui.fileRequests.back().title, std::string("Экспорт отчета"));

        station.ui.setNextFileName((out / "template.xml").string());
        window.templateExportAction()->trigger();
        QCOMPARE(station.ui.fileRequests.back().initialFileName, std::string("Макет_4-инвест_версия_12"));
        QVERIFY(ovidat::test::readFile(out / "template.xml").find("4-инвест (области) 2024") != std::string::npos);
        // No message is shown for any of the three exports.
        QVERIFY(station.ui.messages().empty());

        // Cancelling writes nothing.
        station.ui.setNextFileName(std::nullopt);
        window.templateExportAction()->trigger();
        // Four requests in all: the three exports plus the cancelled one, which wrote nothing.
        QCOMPARE(station.ui.fileRequests.size(), std::size_t{4});
    }

    // A template whose stored document is damaged is reported once and leaves the window
    // working; one without a document yet lists its reports without names.
    void damagedOrMissingTemplateDocument()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        {
            auto& write = station.dataModule->WriteTransaction();
            ovidat::db::WriteTransactionGuard guard(write);
            ovidat::db::Statement insert(write,
                                         "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, XML, INDEX_TEMPLATE) "
                                         "VALUES (:ID, 'x', 'Испорченный', :XML, :FORM)");
            // Template 51 stores a truncated document; template 52 gets no XML at all.
            insert.setInt64("ID", 51).setBlob("XML", "<TEMPLATE_ROOT><TEMPLATE_GSN>").setText("FORM", "a").execute();
            ovidat::db::Statement empty(write,
                                        "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, INDEX_TEMPLATE) "
                                        "VALUES (52, 'y', 'Не загружен', 'b')");
            empty.execute();
            guard.commit();
        }
        TfrmTemplateList window(*station.dataModule, station.ui);
        auto* create = new QAction(QStringLiteral("Создать"), &window);
        window.addReportAction(ReportCommand::Create, create);
        showAndWait(window);
        // Template 51 becomes current on show. Its damaged document is reported once, as Ошибка.
        QCOMPARE(window.FCurrentIdFT(), std::int64_t{51});
        QCOMPARE(station.ui.messages().size(), std::size_t{1});
        QCOMPARE(station.ui.messages().back().caption, std::string("Ошибка"));
        // The template's names failed to load, so Создать stays disabled.
        QVERIFY(!window.templateNames().loaded());
        QVERIFY(!create->isEnabled());

        // Switching to the template without a document adds no message.
        openTemplate(window, 52);
        QCOMPARE(station.ui.messages().size(), std::size_t{1});
        QVERIFY(!create->isEnabled());
        QVERIFY(window.reportGrid()->isEmpty());
        // Exporting a template with no document asks for no file and shows a second message
        // instead.
        station.ui.setNextFileName(std::string("/nonexistent/never.xml"));
        window.templateExportAction()->trigger();
        QVERIFY(station.ui.fileRequests.empty());  // nothing to export
        QCOMPARE(station.ui.messages().size(), std::size_t{2});
        TIniStorage().setAskBeforeExitFromApp(false);
    }

    // The main window with a sample template and its reports, saved as a picture; the
    // report grid's layout and the splitter come back.
    void screenshotWithReports()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seedReports(station);
        station.dataModule->session().FVersionSoftware = "0.1.0.0";
        {
            TfrmTemplateList window(*station.dataModule, station.ui);
            showAndWait(window);
            openTemplate(window, kDetailing);
            window.reportGrid()->setAutoWidth(true);
            window.reportGrid()->setFilterRowVisible(true);
            // QTRY_VERIFY retries while the header settles after auto width and the filter row are
            // switched on.
            QTRY_VERIFY(captionsFitTheirSections(*window.reportGrid()->view()->header()));
            const auto picture = ovidat::test::saveScreenshot(window, "main-window-reports.png");
            QVERIFY(std::filesystem::file_size(picture) > 1000);
            TIniStorage().setAskBeforeExitFromApp(false);
            window.close();
        }
        // The reopened window reads back the report grid's filter row and auto width written on
        // close.
        TfrmTemplateList reopened(*station.dataModule, station.ui);
        QVERIFY(reopened.reportGrid()->isFilterRowVisible());
        QVERIFY(reopened.reportGrid()->isAutoWidth());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
