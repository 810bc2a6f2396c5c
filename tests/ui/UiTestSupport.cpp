/*
 * Gives UI tests a workstation whose data module opens the program's database through scripted
 * dialogs, plus a screenshot helper. Callers construct a UiWorkstation, call open() first, then
 * use execute, queryInt64 and insertTemplate; each helper takes the data module's write
 * transaction, runs one statement under a WriteTransactionGuard and commits only after the
 * statement has run. saveScreenshot is independent and writes PNGs under the build's artefact
 * folder.
 */
#include "UiTestSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "TempDir.h"
#include "platform/ResourceFiles.h"
#include "common/XPath.h"
#include "common/XmlDocument.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::test {

// dataModule is declared after ui and connectionDialog, so both exist by the time they are passed
// here.
UiWorkstation::UiWorkstation() : dataModule(std::make_unique<app::TDataBaseDataModule>(ui, connectionDialog)) {}

UiWorkstation::~UiWorkstation()
{
    // Releases the data module explicitly, before the ui, environment and connectionDialog members
    // it was built from are destroyed.
    dataModule.reset();
}

bool UiWorkstation::open()
{
    // As start-up does: the stylesheets and schemas go into the application folder.
    if (!platform::LayOutWorkingFiles(ui, environment.applicationFolder())) return false;
    // Reached only when the working files were laid out; otherwise open() returns false without
    // touching the database.
    return dataModule->OpenDatabase();
}

void UiWorkstation::execute(const std::string& sql)
{
    auto& write = dataModule->WriteTransaction();
    db::WriteTransactionGuard guard(write);
    db::Statement(write, sql).execute();
    guard.commit();
}

std::int64_t UiWorkstation::queryInt64(const std::string& sql, std::int64_t missing)
{
    auto& write = dataModule->WriteTransaction();
    db::WriteTransactionGuard guard(write);
    db::Statement query(write, sql);
    auto rows = query.open();
    // Only the first column of the first row is read; `missing` lets callers tell "no row" apart
    // from a real 0.
    const std::int64_t result = rows.next() ? rows.int64(0U) : missing;
    guard.commit();
    return result;
}

void UiWorkstation::insertTemplate(const std::string& name, std::int64_t idFT, const std::string& indexTemplate)
{
    // The raw file text is both parsed for the DESCRIPTION attributes and stored unchanged in the
    // XML column.
    const std::string xml = readFile(testDataFolder() / "templates" / name);
    const auto document = common::XmlDocument::parse(xml);
    const auto attribute = [&document](const char* attributeName) {
        return common::XPath::stringValue(document,
                                          std::string("/TEMPLATE_ROOT/TEMPLATE_GSN/DESCRIPTION/@") + attributeName);
    };
    auto& write = dataModule->WriteTransaction();
    db::WriteTransactionGuard guard(write);
    db::Statement insert(write,
                         "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, PERIOD_NAME, XML, FT_VERSION, "
                         "INDEX_TEMPLATE) VALUES (:ID, :IDX, :NAME, :PERIOD, :XML, :VER, :FORM)");
    insert.setInt64("ID", idFT).setText("IDX", attribute("INDEX_FT")).setText("NAME", attribute("NAME_FT"));
    insert.setText("PERIOD", "Месяц").setBlob("XML", xml);
    // The "0" prefix makes an absent VER_NUMBER parse as 0 instead of throwing; "3" becomes "03",
    // which is 3.
    insert.setInt64("VER", std::stoll("0" + attribute("VER_NUMBER")));
    // An empty argument falls back to the template's own INDEX_TEMPLATE attribute.
    insert.setText("FORM", indexTemplate.empty() ? attribute("INDEX_TEMPLATE") : indexTemplate);
    insert.execute();
    guard.commit();
}

// Offscreen the widget draws itself; on a real X server (scripts/screenshots) the picture
// is taken from the screen, with the window manager's frame and title.
std::filesystem::path saveScreenshot(QWidget& widget, const std::string& fileName)
{
    const std::filesystem::path folder(OVIDAT_ARTIFACT_DIR);
    std::filesystem::create_directories(folder);
    const auto file = folder / fileName;
    QPixmap picture;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && widget.isVisible()) {
        QWidget* window = widget.window();
        window->raise();
        window->activateWindow();
        // Gives the window manager time to raise and repaint the window before the screen is read.
        QTest::qWait(300);
        const QRect frame = window->frameGeometry();
        // The grab covers the frame rectangle, so the picture includes the decorations outside the
        // widget.
        if (QScreen* screen = window->screen())
            picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    }
    // Used offscreen, for hidden widgets, when no screen is known or when the screen grab came
    // back empty.
    if (picture.isNull()) picture = widget.grab();
    picture.save(QString::fromStdString(file.string()), "PNG");
    return file;
}

}  // namespace ovidat::test
