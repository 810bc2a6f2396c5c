#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <QtTest>

#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "UiTestSupport.h"
#include "platform/IniStorage.h"
#include "platform/ResourceFiles.h"
#include "common/XmlDocument.h"
#include "controls/ProtocolHtml.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "models/InputTableModel.h"
#include "reports/ReportData.h"
#include "workflow/editor/ReportEditorSession.h"
#include "reports/input/InputTable.h"
#include "templates/TemplateDocument.h"
#include "ui/BandedHeaderView.h"
#include "ui/FrDI_InputTable.h"
#include "ui/FrmDatabaseConfig.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmProtocolControl.h"
#include "ui/FrmRepKeyAttr.h"
#include "ui/FrmTemplateList.h"
#include "ui/InputCellDelegate.h"
#include "ui/ReportEditorWindow.h"
#include "ui/TemplateGrid.h"

using ovidat::reports::kFirstValueField;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrDI_InputTable;
using ovidat::ui::TfrmEditReport;

namespace {

constexpr std::int64_t kDetailed = 10;  // detailing.xml: table 2301, graphs without a width
constexpr std::int64_t kRich = 20;      // rich.xml
constexpr std::int64_t kDetailingTable = 2301;
const std::string kUnit = "190000001001";
const QString kLongUnitName =
    QStringLiteral("Открытое акционерное общество «Минский завод колёсных тягачей» (филиал № 3, г. Борисов)");

// The input table of a report over one sample template, on a bus of its own.
struct InputBench {
    explicit InputBench(const char* templateName, bool shown = true)
        : templateDocument(ovidat::templates::TemplateDocument::load(ovidat::test::testDataFolder() / "templates" /
                                                                      templateName))
    {
        frame.resize(1100, 420);
        if (shown) {
            frame.show();
            [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&frame);
        }
    }

    ovidat::test::SettingsEnvironment environment;
    ovidat::templates::TemplateDocument templateDocument;
    ovidat::reports::ReportData report;
    std::int64_t nextRowId = 700;
    ovidat::test::ScriptedInteraction ui;
    ovidat::reports::TInputTable table{report, templateDocument, [this] { return nextRowId++; }, ui};
    ovidat::models::InputTableModel model{table};
    ovidat::platform::TEventSubscriber bus;
    TfrDI_InputTable frame{model, ui, bus};
};

void execute(UiWorkstation& station, const std::string& sql)
{
    auto& write = station.dataModule->WriteTransaction();
    ovidat::db::WriteTransactionGuard guard(write);
    ovidat::db::Statement(write, sql).execute();
    guard.commit();
}

// Templates, one unit with a long name, the template list read and the detailed template current.
void seed(UiWorkstation& station)
{
    station.insertTemplate("detailing.xml", kDetailed);
    station.insertTemplate("rich.xml", kRich);
    execute(station, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnit + "', '" + kLongUnitName.toStdString() +
                         "')");
    auto& templates = station.dataModule->templateList();
    templates.RefreshLocalFTList(station.dataModule->ReadTransaction(), false);
    templates.locate(kDetailed);
    station.dataModule->reportStore().RefreshReportList(false);
}

// The widest a text can be drawn in a font.
int textWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// A protocol with one violated step: the place "Гр. 1", the values "1200 <= 1000" and the
// difference.
std::string protocolHtml()
{
    const auto document = ovidat::common::XmlDocument::parse(R"(<?xml version="1.0" encoding="UTF-8"?>
<ProtocolRoot Name="Протокол контроля по форме «1-т» за I квартал 2024">
  <ProtocolInfo Date="15.12.2026   10:00:00" Detailed="True" ControlLevels="Степень обязательности: 0"/>
  <ReportErrorList>
    <ReportError DateReport="15.12.2026">
      <InfoESN>Код ОКПО: 190000001001</InfoESN>
      <TableAndFormula NewFormula="True" DelimFormula="False" FComment="Итог не больше лимита" ControlLevel="0"
                       FString="Т(1).С(100).Гр(1) &lt;= 1000:">
        <NumberFormula>Контроль 1</NumberFormula>
        <FormulaExec NumberRes="Гр. 1">
          <Step FormulaExpr="1200 &lt;= 1000" Delta="200" ExprNumber="1" FormulaString="" FormulaValue="1200 &lt;= 1000"
                Result="False"/>
          <StepRes FValue="1200 &lt;= 1000"/>
        </FormulaExec>
      </TableAndFormula>
    </ReportError>
  </ReportErrorList>
</ProtocolRoot>)");
    // The page is made by the transformation folder's stylesheet, laid out as start-up does.
    static QTemporaryDir application;
    ovidat::platform::CreateXSLTFileFromResource(application.path().toStdString(),
                                            ovidat::controls::kProtocolStylesheet, "Protocol");
    return ovidat::controls::ProtocolToHtml(
        document, std::filesystem::path(application.path().toStdString()) / "MapFiles" /
                      ovidat::controls::kProtocolStylesheetFile);
}

// Where the text starts and ends on the screen of a text browser.
QRect textRect(QTextBrowser& browser, const QString& text)
{
    const QTextCursor found = browser.document()->find(text);
    if (found.isNull()) return {};
    QTextCursor start(found);
    start.setPosition(found.selectionStart());
    QTextCursor end(found);
    end.setPosition(found.selectionEnd());
    const QRect first = browser.cursorRect(start);
    const QRect last = browser.cursorRect(end);
    return {first.topLeft(), QPoint(last.right(), first.bottom())};
}

}  // namespace

class ReadableScreensTest : public QObject {
    Q_OBJECT

private slots:
    // The main window's grids are fitted to the window by default: every column as wide as
    // its values and caption, the name column taking the rest. The switch is stored.
    void mainWindowGridsGiveTheNamesTheFreeWidth()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        {
            ovidat::ui::TfrmTemplateList window(*station.dataModule, station.ui);
            window.resize(1000, 600);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* grid = window.templateGrid();
            QVERIFY(grid->isAutoWidth());
            QTreeView* view = grid->view();
            using Model = ovidat::models::TemplateListModel;
            for (int column = 0; column < Model::ColumnCount; ++column) {
                const int values = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column);
                const int needed = std::max(values, view->header()->sectionSizeHint(column));
                QVERIFY2(view->header()->sectionSize(column) >= needed, qPrintable(QString::number(column)));
            }
            const int names = view->header()->sectionSize(Model::NameFT);
            int others = 0;
            for (int column = 0; column < Model::ColumnCount; ++column)
                if (column != Model::NameFT) others += view->header()->sectionSize(column);
            QCOMPARE(names + others, view->viewport()->width());

            grid->setAutoWidth(false);
            ovidat::platform::TIniStorage().setAskBeforeExitFromApp(false);
            window.close();
        }
        ovidat::ui::TfrmTemplateList reopened(*station.dataModule, station.ui);
        QVERIFY(!reopened.templateGrid()->isAutoWidth());
    }

    // "Атрибуты нового отчета": drop-downs as wide as their longest item, the detailing code
    // box as high as a field, the whole title, and the grid layouts kept per box.
    void newReportDialogShowsWholeItemsAndKeepsItsGrids()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        ovidat::reports::NewReportRequest request;
        request.ID_FT = kDetailed;
        {
            ovidat::ui::TfrmRepKeyAttr dialog(station.dataModule->reportStore(), nullptr);
            QVERIFY(dialog.prepare(request));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(dialog.detailingBox()->height() <= dialog.unitBox()->height() + 2);
            QVERIFY(dialog.minimumWidth() >= textWidth(dialog.font(), dialog.windowTitle()));

            dialog.unitBox()->showPopup();
            auto* units = qobject_cast<QTreeView*>(dialog.unitBox()->view());
            QVERIFY(units != nullptr);
            QVERIFY(units->isVisible());
            QVERIFY(units->width() >= textWidth(units->font(), kLongUnitName) +
                                          textWidth(units->font(), QString::fromStdString(kUnit)));
            QVERIFY(units->header()->sectionSize(1) >= textWidth(units->font(), kLongUnitName));
            dialog.unitBox()->hidePopup();
        }
        // A column the person widened comes back in the next dialog.
        {
            ovidat::ui::TfrmRepKeyAttr dialog(station.dataModule->reportStore(), nullptr);
            QTimer::singleShot(0, &dialog, [&dialog] {
                static_cast<QTreeView*>(dialog.periodBox()->view())->header()->resizeSection(0, 333);
                dialog.reject();
            });
            QVERIFY(!dialog.Execute(request));
        }
        ovidat::ui::TfrmRepKeyAttr again(station.dataModule->reportStore(), nullptr);
        QVERIFY(again.prepare(request));
        QCOMPARE(static_cast<QTreeView*>(again.periodBox()->view())->header()->sectionSize(0), 333);
    }

    // A graph without a template width shows its header and the widest value of its format.
    void valueColumnsShowTheirHeaderAndWidestValue()
    {
        InputBench bench("detailing.xml");
        bench.frame.BuildTable(kDetailingTable);
        const QFont cells = bench.frame.grid()->font();
        const QFont header = bench.frame.header()->font();
        for (int column = kFirstValueField; column < bench.table.ColumnCount(); ++column) {
            const int width = bench.frame.grid()->columnWidth(column);
            QVERIFY2(width > textWidth(cells, QStringLiteral("-999 999 999 999.9")), qPrintable(QString::number(width)));
        }
        QVERIFY(bench.frame.grid()->columnWidth(kFirstValueField + 1) >
                textWidth(header, QStringLiteral("соответствующий")));
        // Layout-free: nothing was written for the person's layout.
        QVERIFY(!std::filesystem::exists(std::filesystem::path(bench.table.FLayoutFolder) /
                                         bench.table.LayoutFileName()));

        // A number too wide for a column the person narrowed shows as marks, never cut.
        const QModelIndex cell = bench.model.index(bench.table.FFirstEditingGC().first, kFirstValueField);
        QVERIFY(bench.model.setData(cell, QStringLiteral("123456789")));
        bench.frame.grid()->setColumnWidth(kFirstValueField, 40);
        QStyleOptionViewItem option;
        option.initFrom(bench.frame.grid());
        option.rect = bench.frame.grid()->visualRect(cell);
        option.text = cell.data().toString();
        option.fontMetrics = bench.frame.grid()->fontMetrics();
        option.widget = bench.frame.grid();
        ovidat::ui::InputCellDelegate::markNumberTooWide(option);
        QVERIFY2(option.text.count(QLatin1Char('#')) == option.text.size(), qPrintable(option.text));
    }

    // "Перенос строк": rows as high as their wrapped names; off, one line each.
    void rowsGrowWithWordWrap()
    {
        InputBench bench("detailing.xml");
        bench.frame.setWordWrap(true);
        bench.frame.BuildTable(kDetailingTable);
        const int line = bench.frame.grid()->verticalHeader()->defaultSectionSize();
        bench.frame.grid()->setColumnWidth(ovidat::reports::fldName, 60);
        int grown = 0;
        for (int record = 0; record < bench.table.RecordCount(); ++record)
            grown = std::max(grown, bench.frame.grid()->rowHeight(record));
        QVERIFY2(grown > line, qPrintable(QString::number(grown)));
        bench.frame.setWordWrap(false);
        for (int record = 0; record < bench.table.RecordCount(); ++record)
            QCOMPARE(bench.frame.grid()->rowHeight(record), line);
    }

    // A table built before its window was laid out opens on its first column.
    void aTableOpensOnItsFirstColumn()
    {
        InputBench bench("rich.xml", false);
        bench.frame.resize(120, 200);
        bench.frame.BuildTable(3301);
        bench.frame.resize(1100, 420);
        bench.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bench.frame));
        QCOMPARE(bench.frame.grid()->horizontalScrollBar()->value(), 0);
        QVERIFY(bench.frame.grid()->currentIndex().isValid());
    }

    // A window manager sizes the window after it was shown: the table shown in a narrow
    // frame scrolls to its focused cell, and comes back to its first column when the
    // frame grows; once the person has scrolled, a later resize keeps the position.
    void aTableShownNarrowOpensOnItsFirstColumnWhenItsWindowGrows()
    {
        InputBench bench("rich.xml", false);
        bench.frame.resize(260, 300);
        bench.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bench.frame));
        bench.frame.BuildTable(3301);
        QScrollBar* scroll = bench.frame.grid()->horizontalScrollBar();
        QTRY_VERIFY2(scroll->value() > 0, "the narrow frame shows the focused cell");
        bench.frame.resize(1100, 420);
        QTRY_COMPARE(scroll->value(), 0);
        bench.frame.resize(500, 420);
        QTest::qWait(20);
        scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const int scrolled = scroll->value();
        QVERIFY(scrolled > 0);
        bench.frame.resize(480, 420);
        QTest::qWait(20);
        QCOMPARE(scroll->value(), scrolled);
    }

    // One set of view switches: the owner's actions are the context menu's, with the
    // captions of the tool bar, and a refused frozen stub unchecks "Боковик".
    void viewSwitchesAreOneSetOfActions()
    {
        InputBench bench("rich.xml");
        bench.frame.BuildTable(3301);
        QAction fixedStub(QStringLiteral("Боковик"));
        QAction autoHeight(QStringLiteral("Высота заголовка таблицы"));
        QAction autoWidth(QStringLiteral("Автоподбор по ширине окна"));
        QAction wordWrap(QStringLiteral("Перенос строк"));
        QAction tree(QStringLiteral("Справочник"));
        for (QAction* action : {&fixedStub, &autoHeight, &autoWidth, &wordWrap, &tree}) action->setCheckable(true);
        bench.frame.setViewActions({&fixedStub, &autoHeight, &autoWidth, &wordWrap, &tree});
        QStringList captions;
        for (QAction* action : bench.frame.contextMenu()->actions())
            if (!action->isSeparator()) captions << action->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("Боковик"), QStringLiteral("Высота заголовка таблицы"),
                                        QStringLiteral("Автоподбор по ширине окна"), QStringLiteral("Перенос строк"),
                                        QStringLiteral("Справочник")}));
        wordWrap.trigger();
        QVERIFY(bench.frame.wordWrap());
        bench.frame.setReferenceMode(2);
        QVERIFY(tree.isChecked());
        fixedStub.trigger();
        QVERIFY(bench.frame.fixedStub());
        fixedStub.trigger();
        QVERIFY(!bench.frame.fixedStub());

        bench.frame.resize(300, 300);
        bench.ui.clear();
        fixedStub.trigger();
        QVERIFY(!bench.frame.fixedStub());
        QVERIFY(!fixedStub.isChecked());
        QCOMPARE(bench.ui.messages().size(), std::size_t{1});
    }

    // The editor's tool bar as "VisibleCaptionButtons" says, its two font buttons told apart,
    // the header font following the font size, the status bar's "Автоподбор по ширине
    // окна", and the detailing line only for a position of the list.
    void editorToolBarStatusBarAndDetailingLine()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        ovidat::platform::TIniStorage().setVisibleCaptionButtons(false);
        ovidat::ui::ReportEditorWindow editor(*station.dataModule, ovidat::platform::EventSubscriber(), nullptr);
        station.dataModule->reportStore().setEditor(&editor);
        bool checked = false;
        editor.onShown = [&checked](TfrmEditReport& window) {
            auto* bar = window.findChild<QToolBar*>();
            QVERIFY(bar != nullptr);
            QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QCOMPARE(bar->widgetForAction(window.actSaveReport)->size(), QSize(40, 40));
            const QImage small = window.actDecreaseFont->icon().pixmap(24).toImage();
            const QImage large = window.actIncreaseFont->icon().pixmap(24).toImage();
            QVERIFY(!small.isNull() && small != large);
            QVERIFY(!window.actSaveReport->icon().isNull());

            window.fontSize()->setValue(4);
            QCOMPARE(window.inputFrame()->header()->font().pointSize(), 9);
            QCOMPARE(window.inputFrame()->grid()->font().pointSize(), 10);

            auto* autoWidth = window.findChild<QToolButton*>(QStringLiteral("btnAutoWidthTable"));
            QVERIFY(autoWidth != nullptr);
            QCOMPARE(autoWidth->defaultAction(), window.actAutoWidthTable);
            QVERIFY(window.inputFrame()->contextMenu()->actions().contains(window.actAutoWidthTable));
            QVERIFY(window.inputFrame()->contextMenu()->actions().contains(window.actFixedStub));

            // A position that is not in the detailing list: no "Детализация" line.
            QVERIFY(window.findChild<QLabel*>(QStringLiteral("lblDetailing")) == nullptr);
            checked = true;
            window.done(QDialog::Rejected);
        };
        station.dataModule->reportStore().OpenReport(false, kUnit, ovidat::reports::otEmpty, 999999, {}, -1);
        QVERIFY(checked);

        checked = false;
        editor.onShown = [&checked](TfrmEditReport& window) {
            auto* line = window.findChild<QLabel*>(QStringLiteral("lblDetailing"));
            QVERIFY(line != nullptr);
            QCOMPARE(line->text(), QStringLiteral("Детализация: 5 г. Минск"));
            checked = true;
            window.done(QDialog::Rejected);
        };
        station.dataModule->reportStore().OpenReport(false, kUnit, ovidat::reports::otEmpty, 2105, {}, -1);
        QVERIFY(checked);
    }

    // With captions, no tool-bar caption is elided: a caption wider than its button is
    // broken onto two lines or widens the button, every button of the bar has one height,
    // and the list of parts and tables opens wide enough for its captions.
    void editorCaptionsAndTableNamesAreWhole()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        seed(station);
        ovidat::platform::TIniStorage().setVisibleCaptionButtons(true);
        ovidat::ui::ReportEditorWindow editor(*station.dataModule, ovidat::platform::EventSubscriber(), nullptr);
        station.dataModule->reportStore().setEditor(&editor);
        bool checked = false;
        editor.onShown = [&checked](TfrmEditReport& window) {
            auto* bar = window.findChild<QToolBar*>();
            QVERIFY(bar != nullptr);
            int height = -1;
            for (QAction* action : bar->actions()) {
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                if (button == nullptr || !action->isVisible()) continue;
                QVERIFY2(button->width() >= 65, qPrintable(action->text()));
                const QFontMetrics metrics(button->font());
                for (const QString& line : button->text().split(QLatin1Char('\n')))
                    QVERIFY2(metrics.horizontalAdvance(line) < button->width(), qPrintable(line));
                QCOMPARE(QString(button->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')), action->text());
                if (height < 0) height = button->height();
                QCOMPARE(button->height(), height);
            }
            QVERIFY(height >= 55);
            QCOMPARE(window.actShowingTableNav->text(), QStringLiteral("Список таблиц"));

            auto* navigator = window.findChild<QTreeView*>(QStringLiteral("tvPartsAndTables"));
            QVERIFY(navigator != nullptr);
            const QAbstractItemModel* model = navigator->model();
            for (int part = 0; part < model->rowCount(); ++part) {
                const QModelIndex partIndex = model->index(part, 0);
                for (int table = 0; table < model->rowCount(partIndex); ++table) {
                    const QModelIndex index = model->index(table, 0, partIndex);
                    const QRect rect = navigator->visualRect(index);
                    const int textWidth = navigator->fontMetrics().horizontalAdvance(index.data().toString());
                    QVERIFY2(rect.width() >= textWidth, qPrintable(index.data().toString()));
                    // Whole in view, or the list took two fifths of the window and scrolls sideways.
                    const bool inView = rect.right() <= navigator->viewport()->width();
                    const bool widest = navigator->width() >= window.width() / 3 &&
                                        navigator->horizontalScrollBar()->maximum() > 0;
                    if (!inView && !widest) window.done(QDialog::Rejected);
                    QVERIFY2(inView || widest, qPrintable(QStringLiteral("%1: %2 in %3")
                                                              .arg(index.data().toString())
                                                              .arg(rect.right())
                                                              .arg(navigator->width())));
                    QCOMPARE(index.data(Qt::ToolTipRole).toString(), index.data().toString());
                }
            }
            checked = true;
            window.done(QDialog::Rejected);
        };
        station.dataModule->reportStore().OpenReport(false, kUnit, ovidat::reports::otEmpty, 999999, {}, -1);
        QVERIFY(checked);
    }

    // The protocol's two columns are drawn apart: the place in the first quarter, the values
    // beside it, the difference of a step in a column of its own. The window belongs to its
    // owner and opens on the screen.
    void protocolColumnsAreRenderedApart()
    {
        ovidat::test::SettingsEnvironment environment;
        ovidat::test::ScriptedInteraction ui;
        QWidget owner;
        const QRect screen = owner.screen()->availableGeometry();
        owner.setGeometry(screen.right() - 300, screen.bottom() - 200, 600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto* protocol = new ovidat::ui::TfrmProtocolControl(ui, &owner);
        protocol->ShowProtocol(protocolHtml(), false);
        protocol->resize(800, 500);
        protocol->show();
        QVERIFY(QTest::qWaitForWindowExposed(protocol));
        QCOMPARE(protocol->windowHandle()->transientParent(), owner.windowHandle());
        QTest::qWait(400);  // a window manager frames the window meanwhile
        ovidat::test::saveScreenshot(*protocol, "protocol-window.png");
        QVERIFY2(screen.contains(protocol->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                             .arg(protocol->frameGeometry().x())
                                                                             .arg(protocol->frameGeometry().y())
                                                                             .arg(protocol->width())
                                                                             .arg(protocol->height())));

        QTextBrowser& browser = *protocol->browser();
        const int page = browser.viewport()->width();
        const QRect place = textRect(browser, QStringLiteral("Гр. 1"));
        const QRect values = textRect(browser, QStringLiteral("1200 <= 1000"));
        const QRect difference = textRect(browser, QStringLiteral("Разница = 200"));
        QVERIFY(place.isValid() && values.isValid() && difference.isValid());
        QVERIFY2(values.left() >= page / 4 - 4, qPrintable(QStringLiteral("%1 of %2").arg(values.left()).arg(page)));
        QVERIFY(values.left() > place.right() + 20);
        // The step's formula and its difference on one line, apart.
        const QTextCursor step = browser.document()->find(QStringLiteral("Разница"));
        QVERIFY(!step.isNull());
        QRect formula;
        for (QTextCursor at = browser.document()->find(QStringLiteral("1200 <= 1000")); !at.isNull();
             at = browser.document()->find(QStringLiteral("1200 <= 1000"), at)) {
            QTextCursor start(at);
            start.setPosition(at.selectionStart());
            const QRect here = browser.cursorRect(start);
            if (here.top() >= values.bottom()) {
                formula = here;
                break;
            }
        }
        QVERIFY(formula.isValid());
        QVERIFY(qAbs(formula.top() - difference.top()) < 4);
        const int formulaEnd = formula.left() + textWidth(browser.font(), QStringLiteral("1200 <= 1000"));
        QVERIFY2(difference.left() > formulaEnd + 10,
                 qPrintable(QStringLiteral("%1 / %2").arg(difference.left()).arg(formulaEnd)));
        delete protocol;
    }

    // The connection dialog asks for the password only for a connection to a server, as
    // the typed name decides.
    void connectionDialogFollowsTheTypedName()
    {
        ovidat::test::ScriptedInteraction ui;
        ovidat::ui::TfrmDatabaseConfig withEngine(ui, true);
        withEngine.prepare("/home/user/Ovidat.fdb", "");
        QVERIFY(withEngine.embedded());
        QVERIFY(withEngine.passwordEdit()->isHidden());
        withEngine.databaseEdit()->setText(QStringLiteral("server:/srv/Ovidat.fdb"));
        QVERIFY(!withEngine.embedded());
        QVERIFY(!withEngine.passwordEdit()->isHidden());

        ovidat::ui::TfrmDatabaseConfig withoutEngine(ui, false);
        withoutEngine.prepare("/home/user/Ovidat.fdb", "");
        QVERIFY(!withoutEngine.embedded());
        QVERIFY(!withoutEngine.passwordEdit()->isHidden());
    }
};

QTEST_MAIN(ReadableScreensTest)
#include "ReadableScreensTest.moc"
