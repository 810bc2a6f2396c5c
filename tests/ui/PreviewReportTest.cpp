/*
 * Tests the print-preview window. Each test builds the preview from a fixture template and report,
 * then checks the window, the export into a workbook, printing through a QPrinter and through the
 * system print dialog, and opening the preview from the report editor. Modal windows are driven by
 * timers that are set up before the call that opens them, because that call blocks in the modal
 * loop until the window closes. Printed PDFs are read back through pdftotext in two ways: as page
 * text in order, with form feeds between pages, and as word boxes of the first page, which are
 * compared with the exported PDF.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPrinter>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <regex>

#include "TempDir.h"
#include "ReportEditorStation.h"
#include "UiTestSupport.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/EventSubscriber.h"
#include "models/InputTableModel.h"
#include "reports/input/InputTable.h"
#include "ui/FrReportPersons.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmPreviewReport.h"
#include "ui/ReportEditorWindow.h"

#include <QPlainTextEdit>
#include <QTableWidget>

using ovidat::test::typePerson;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmEditReport;
using ovidat::ui::TfrmPreviewReport;

namespace {

// Template id, unit code and period passed to the ReportEditorStation base by EditorStation.
constexpr std::int64_t kTemplate = 7001;
constexpr std::int64_t kPeriod = 20241;
const std::string kUnit = "100200300400";

// Reads both files again on every call, so a test may alter its own copy, as
// brokenDocumentsOpenNoWindow does with templateXml.
ovidat::printing::PrintedCopySource fixtureSource()
{
    const auto folder = ovidat::test::testDataFolder() / "printing";
    ovidat::printing::PrintedCopySource source;
    source.templateXml = ovidat::test::readFile(folder / "template.xml");
    source.reportXml = ovidat::test::readFile(folder / "report.xml");
    return source;
}

// Runs `drive` on the next modal preview window once it shows, then closes it.
void whenPreviewShows(std::function<void(TfrmPreviewReport&)> drive, bool& seen)
{
    // A zero-delay shot runs once control reaches an event loop, which is the modal loop of the
    // preview the caller opens next. There is only one attempt: if no visible preview exists at
    // that moment, drive never runs and seen stays false.
    QTimer::singleShot(0, [drive = std::move(drive), &seen] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TfrmPreviewReport*>(widget); preview && preview->isVisible()) {
                seen = true;
                drive(*preview);
                // Closing a preview that drive left open lets the caller's modal exec return.
                if (preview->isVisible()) preview->reject();
                return;
            }
    });
}

// Runs `drive` on the system print dialog once it is the active modal window; a dialog
// still open after 20 s is cancelled, so that a broken test never hangs.
void whenPrintDialogShows(std::function<void(QPrintDialog&)> drive, bool& seen)
{
    // The timer has no parent and releases itself through deleteLater. It ticks every 20 ms, so
    // the limit of 1000 ticks gives the 20 s.
    auto* timer = new QTimer;
    // Shared so the tick count outlives each copy of the lambda.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, drive = std::move(drive), &seen] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*waited > 1000) timer->deleteLater();
            return;
        }
        // Stops polling before drive runs. The deleteLater takes effect once control returns to
        // the event loop.
        timer->deleteLater();
        seen = true;
        drive(*dialog);
        // Rejecting a dialog that drive left open ends its exec, so the print call in the test
        // returns.
        if (dialog->isVisible()) dialog->reject();
    });
    timer->start(20);
}

// Presses a toolbar button of the preview window with the mouse.
void clickToolButton(TfrmPreviewReport& preview, QAction* action)
{
    // Matches the button by its default action, so the click goes through the button as a user's
    // would.
    for (QToolButton* button : preview.findChildren<QToolButton*>())
        if (button->defaultAction() == action) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    // QFAIL marks the test failed and returns only from this helper.
    QFAIL("no button for the action");
}

// Chooses printing into a pdf file in the print dialog and names the file.
void chooseFilePrinter(QPrintDialog& dialog, const QString& file)
{
    // The object names "printers" and "filename" belong to Qt's own print dialog widgets.
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    QVERIFY(printers);
    const int toFile = printers->count() - 1;  // the dialog lists "Print to File (PDF)" after the printers
    QVERIFY(printers->itemText(toFile).contains(QStringLiteral("PDF")));
    printers->setCurrentIndex(toFile);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    // An enabled name field shows that choosing the PDF entry took effect.
    QVERIFY(name && name->isEnabled());
    // Selecting first makes the typed name replace the default one.
    name->selectAll();
    QTest::keyClicks(name, file);
}

// Collects pdftotext's layout output from its stdout ("-"). If popen fails, the result is an empty
// string.
std::string pdfText(const std::string& file)
{
    std::string text;
    const std::string command = "pdftotext -layout '" + file + "' -";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
        pclose(pipe);
    }
    return text;
}

// The words of a pdf page with their boxes (points): text, left, right, vertical middle.
struct PlacedWord {
    // The coordinates are in points, as pdftotext's bbox output gives them.
    std::string text;
    double left, right, middle;
};

// -bbox makes pdftotext write HTML with one word element per word, and -f 1 -l 1 limits it to page
// 1. Words keep document order, so two files can be compared index by index.
std::vector<PlacedWord> wordsOfFirstPage(const std::string& file)
{
    std::string html;
    const std::string command = "pdftotext -bbox -f 1 -l 1 '" + file + "' -";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) html.append(buffer, read);
        pclose(pipe);
    }
    // Groups 1 to 4 are xMin, yMin, xMax and yMax, and group 5 is the text. The middle is (yMin +
    // yMax) / 2, for example (100 + 112) / 2 = 106.
    static const std::regex word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<PlacedWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[3].str()),
                         (std::stod((*it)[2].str()) + std::stod((*it)[4].str())) / 2});
    return words;
}

// A workstation with the printed-copy template, one unit and the program's report editor.
struct EditorStation : ovidat::test::ReportEditorStation {
    EditorStation() : ReportEditorStation(kTemplate, kUnit, kPeriod) {}
};

}  // namespace

class PreviewReportTest : public QObject {
    Q_OBJECT

private slots:
    // The fixture lays out into five pages.
    void showsThePaginatedCopyMaximised()
    {
        ovidat::test::ScriptedInteraction ui;
        TfrmPreviewReport preview(fixtureSource(), ui, {});
        preview.resize(1200, 800);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Формирование печатной копии отчета"));
        QVERIFY(preview.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(preview.layout().pages.size(), std::size_t{5});
        QCOMPARE(preview.actPrint()->text(), QStringLiteral("Печать"));
        QCOMPARE(preview.actExport()->text(), QStringLiteral("Экспорт"));
        // Scrolls one page height plus 16 pixels down, so the screenshot shows the view past the
        // first page.
        preview.pagesArea()->verticalScrollBar()->setValue(
            static_cast<int>(ovidat::printing::PageGeometry::kHeight) + 16);
        const auto shot = ovidat::test::saveScreenshot(preview, "preview-report.png");
        QVERIFY(std::filesystem::exists(shot));
        // Escape rejects the dialog, which hides it.
        QTest::keyClick(&preview, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }

    void exportWritesTheChosenWorkbook()
    {
        ovidat::test::TempDir folder;
        ovidat::test::ScriptedInteraction ui;
        TfrmPreviewReport preview(fixtureSource(), ui, {});
        const std::string file = (folder / "copy.xlsx").string();
        // The scripted interaction answers the next file request with this name.
        ui.setNextFileName(file);
        QVERIFY(preview.exportFile());
        // The filter is a list of "label|pattern" pairs.
        QCOMPARE(ui.fileRequests.back().filter, std::string("Excel(*.xlsx)|*.xlsx|Excel 97-2003(*.xls)|*.xls"));
        // An xlsx workbook is a zip archive, and zip archives start with "PK".
        QCOMPARE(ovidat::test::readFile(file).substr(0, 2), std::string("PK"));
        // No name stands for a cancelled save dialog, so exportFile returns false.
        ui.setNextFileName(std::nullopt);
        QVERIFY(!preview.exportFile());
        // A failed export is shown through the handler and writes nothing.
        bool shown = false;
        // The third argument is the handler called when an export fails. A .txt name matches
        // neither offered format.
        TfrmPreviewReport failing(fixtureSource(), ui, [&shown] { shown = true; });
        ui.setNextFileName((folder / "copy.txt").string());
        QVERIFY(!failing.exportFile());
        QVERIFY(shown);
        QVERIFY(!std::filesystem::exists(folder / "copy.txt"));
    }

    void printsTheSamePagesAsThePdf()
    {
        ovidat::test::TempDir folder;
        ovidat::test::ScriptedInteraction ui;
        TfrmPreviewReport preview(fixtureSource(), ui, {});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const std::string file = (folder / "printed.pdf").string();
        printer.setOutputFileName(QString::fromStdString(file));
        // Prints without any dialog, straight to the PDF file of this printer.
        preview.printTo(printer);
        // The check runs after printing, so printTo is exercised even where pdftotext is missing.
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) QSKIP("pdftotext is not installed");
        const std::string command = "pdftotext -layout '" + file + "' -";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            std::size_t read = 0;
            while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
            pclose(pipe);
        }
        // Each search starts after the previous match, so the markers must occur in this order.
        // "\f" followed by "2", "3" or "4" is a page break followed by the next page's number.
        std::size_t at = 0;
        for (const char* expected : {"ГОСУДАРСТВЕННАЯ СТАТИСТИЧЕСКАЯ ОТЧЕТНОСТЬ", "\f", "2", "РАЗДЕЛ I", "Таблица 1",
                                     "Продукция основная", "1 234 567.5", "\f", "3", "Таблица 2", "\f", "4",
                                     "Таблица 3", "\f", "(должность)"}) {
            const std::string wanted(expected);  // "\f" is the page break pdftotext writes
            const std::size_t found = text.find(wanted, at);
            QVERIFY2(found != std::string::npos, expected);
            at = found + wanted.size();
        }
        // Every word of the title page stands where the exported pdf has it: the printer
        // breaks and places the lines as the pdf does.
        const std::string exported = (folder / "exported.pdf").string();
        preview.copy().ExportToFile(exported);
        const auto printedWords = wordsOfFirstPage(file);
        const auto exportedWords = wordsOfFirstPage(exported);
        // More than 50 words keeps the comparison from passing on a nearly empty page.
        QVERIFY(exportedWords.size() > 50);
        // Equal counts must hold before the loop indexes printedWords with the exported sizes.
        QCOMPARE(printedWords.size(), exportedWords.size());
        for (std::size_t i = 0; i < exportedWords.size(); ++i) {
            const PlacedWord& a = printedWords[i];
            const PlacedWord& b = exportedWords[i];
            QCOMPARE(a.text, b.text);
            // A word may differ by under 1 pt at either side and by under 2 pt in its vertical
            // middle.
            QVERIFY2(std::abs(a.left - b.left) < 1.0 && std::abs(a.right - b.right) < 1.0 &&
                         std::abs(a.middle - b.middle) < 2.0,
                     b.text.c_str());
        }
    }

    void printButtonPrintsThroughTheSystemDialog()
    {
        ovidat::test::TempDir folder;
        ovidat::test::ScriptedInteraction ui;
        TfrmPreviewReport preview(fixtureSource(), ui, {});
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const std::string file = (folder / "printed.pdf").string();
        bool seen = false;
        // Set up before the click, because the click blocks inside the dialog's exec. The polling
        // timer fires within that loop.
        whenPrintDialogShows(
            [&](QPrintDialog& dialog) {
                chooseFilePrinter(dialog, QString::fromStdString(file));
                ovidat::test::saveScreenshot(dialog, "print-dialog.png");
                auto* buttons = dialog.findChild<QDialogButtonBox*>();
                QVERIFY(buttons);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
            },
            seen);
        clickToolButton(preview, preview.actPrint());
        QVERIFY(seen);
        QVERIFY(std::filesystem::exists(file));
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) QSKIP("pdftotext is not installed");
        const std::string text = pdfText(file);
        std::size_t at = 0;
        for (const char* expected : {"ГОСУДАРСТВЕННАЯ СТАТИСТИЧЕСКАЯ ОТЧЕТНОСТЬ", "\f", "РАЗДЕЛ I", "Таблица 1",
                                     "Продукция основная", "1 234 567.5", "\f", "Таблица 2", "Всего затрат", "\f",
                                     "Таблица 3", "\f", "(должность)"}) {
            const std::size_t found = text.find(expected, at);
            QVERIFY2(found != std::string::npos, expected);
            at = found + std::string(expected).size();
        }
        // pdftotext ends every page with a form feed, so the number of form feeds equals the
        // number of pages.
        QCOMPARE(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\f')), preview.layout().pages.size());
    }

    void cancelledPrintDialogPrintsNothing()
    {
        ovidat::test::TempDir folder;
        ovidat::test::ScriptedInteraction ui;
        TfrmPreviewReport preview(fixtureSource(), ui, {});
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const std::string file = (folder / "cancelled.pdf").string();
        bool seen = false;
        whenPrintDialogShows(
            [&](QPrintDialog& dialog) {
                chooseFilePrinter(dialog, QString::fromStdString(file));
                auto* buttons = dialog.findChild<QDialogButtonBox*>();
                QVERIFY(buttons);
                QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            },
            seen);
        clickToolButton(preview, preview.actPrint());
        QVERIFY(seen);
        // Cancelling must leave no file at all and an empty temporary folder.
        QVERIFY(!std::filesystem::exists(file));
        QVERIFY(std::filesystem::is_empty(folder.path()));
        QVERIFY2(preview.isVisible(), "the preview stays open");
    }

    void brokenDocumentsOpenNoWindow()
    {
        ovidat::test::ScriptedInteraction ui;
        auto source = fixtureSource();
        // A root that has only an empty TEMPLATE_GSN element is enough for construction to fail.
        source.templateXml = "<TEMPLATE_ROOT><TEMPLATE_GSN/></TEMPLATE_ROOT>";
        // The constructor throws, so no window is ever created.
        QVERIFY_THROWS_EXCEPTION(ovidat::Error, TfrmPreviewReport(source, ui, {}));
    }

    void editorPrintsAndExportsTheReportBeingEdited()
    {
        EditorStation station;
        QVERIFY(station.open("../printing/template.xml"));
        ovidat::test::TempDir folder;
        bool previewSeen = false;
        bool exported = false;
        // drive runs once the editor window shows, which happens inside openNew below.
        station.drive = [&](TfrmEditReport& window) {
            QVERIFY(window.actPrint->isVisible());
            QVERIFY(window.actPrint->isEnabled());
            QVERIFY(window.actExport->isEnabled());
            // Fills in the person fields before printing, as each editor test here does.
            typePerson(window);
            whenPreviewShows(
                [](TfrmPreviewReport& preview) {
                    const auto& book = preview.copy().workbook();
                    QCOMPARE(book.sheets.front().name, std::string("Титульный"));
                    QCOMPARE(book.sheets[1].name, std::string("Таблица 1"));
                    // The cell keyed {3, 1} of the last sheet carries the contact text typed into
                    // the report.
                    QCOMPARE(book.sheets.back().cells.at({3, 1}).text, std::string("+375 17 200-00-00, i@x.by"));
                    ovidat::test::saveScreenshot(preview, "preview-from-editor.png");
                },
                previewSeen);
            window.actPrint->trigger();
            const std::string file = (folder / "copy.doc").string();
            station.station.ui.setNextFileName(file);
            window.actExport->trigger();
            // The .doc export is checked by the text "wordDocument" in the written file.
            exported = ovidat::test::readFile(file).find("wordDocument") != std::string::npos;
        };
        QVERIFY(station.openNew());
        QVERIFY(previewSeen);
        QVERIFY(exported);
        // From the editor, the offered formats are xlsx and doc, not the xls of the preview's own
        // export.
        QCOMPARE(station.station.ui.fileRequests.back().filter,
                 std::string("Excel(*.xlsx)|*.xlsx|Документ Word 97-2003(*.doc)|*.doc"));
    }

    // Two passes: the first edits and saves a report, and the second opens it read-only and prints
    // the saved values.
    void readOnlyReportOfTheMainWindowPrintsItsStoredValues()
    {
        EditorStation station;
        QVERIFY(station.open("../printing/template.xml"));
        station.drive = [](TfrmEditReport& window) {
            // The record and column of the first editable cell. A negative record means there is
            // none.
            const auto [record, column] = window.inputTable().FFirstEditingGC();
            QVERIFY(record >= 0);
            // 4321 is printed with digit grouping as "4 321", which the second pass looks for.
            QVERIFY(window.inputModel()->setData(window.inputModel()->index(record, column), QStringLiteral("4321")));
            window.commentEdit()->setPlainText(QStringLiteral("Первичные данные"));
            typePerson(window);
            window.actSaveReport->trigger();
            QVERIFY(window.session().FChangedReport());
        };
        QVERIFY(station.openNew());
        auto& store = station.station.dataModule->reportStore();
        // Rereads the list so the report saved in the first pass is the current one.
        store.RefreshReportList(false);
        QVERIFY(store.currentReport() != nullptr);
        bool seen = false;
        // Replaces the first drive. ViewReport opens the report in the editor, and this one runs
        // there.
        station.drive = [&seen](TfrmEditReport& window) {
            QVERIFY(window.session().readOnly());
            QVERIFY(window.actPrint->isEnabled());
            whenPreviewShows(
                [](TfrmPreviewReport& preview) {
                    const auto& sheet = preview.copy().workbook().sheets[1];
                    bool found = false;
                    for (const auto& [position, cell] : sheet.cells) found = found || cell.text == "4 321";
                    QVERIFY(found);
                },
                seen);
            window.actPrint->trigger();
        };
        QVERIFY(store.ViewReport(*store.currentReport()));
        QVERIFY(seen);
    }

    // small.xml lacks a document name, so printing shows a message instead of a preview.
    void editorShowsWhyATemplateCannotBePrinted()
    {
        EditorStation station;
        QVERIFY(station.open("small.xml"));
        station.drive = [&](TfrmEditReport& window) {
            typePerson(window);
            window.actPrint->trigger();
        };
        QVERIFY(station.openNew());
        // The scripted interaction records each message shown to the user.
        const auto& messages = station.station.ui.messages();
        QVERIFY(!messages.empty());
        QVERIFY(messages.back().text.find("Структура XML-файла макета некорректна. Отсутствует название документа") !=
                std::string::npos);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot.
QTEST_MAIN(PreviewReportTest)
#include "PreviewReportTest.moc"
