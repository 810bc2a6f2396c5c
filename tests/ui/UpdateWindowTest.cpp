// The application update in the synchronisation window against the real reference centre
// with its own key: "Загрузить" shows the download as a bar in the row "Обновления ПО",
// installs the package into a temporary installation and closes the window; the unattended
// station ("-au") does the same on its timer, without any question or message.
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <fstream>
#include <thread>

#include "../workflow/update/PublishedUpdate.h"
#include "SignedCentre.h"
#include "UiTestSupport.h"
#include "CentreStation.h"
#include "ui/FrmSyncFTList.h"
#include "ui/NotificationDialog.h"
#include "workflow/sync/ObjectCheck.h"

using namespace ovidat;
namespace fs = std::filesystem;

namespace {

constexpr int kUpdateRow = 2;  // "Обновления ПО"

// A workstation at version 1.0.0.0 installed in a temporary folder, connected to a centre
// that publishes 2.0.0.0; it has the centre's certificates, so the description verifies.
struct UpdateStation {
    crypto::test::TestPki pki;
    crypto::test::SignedCentre centre{pki};
    test::TempDir store;
    test::ScopedEnvironment storeVariable{"OVIDAT_CERT_STORE", store.path().string()};
    test::TempDir install;
    test::UiWorkstation station;
    fs::path root = install.path() / "ovidat";
    fs::path started = install.path() / "started.txt";

    bool open(bool unattended)
    {
        if (!test::openForCentre(station, centre)) return false;
        auto& module = *station.dataModule;
        module.session().FVersionSoftware = "1.0.0.0";
        module.session().FHashSoftware = "0123456789ABCDEF0123456789ABCDEF";
        module.session().FRunAsUpdateService = unattended;
        auto& update = module.applicationUpdate().environment();
        update.installationRoot = root;
        update.downloadFile = install.path() / "cache" / "OV_Update.part";
        update.arguments = [] { return std::vector<std::string>{"-au", "-cu"}; };
        workflow::test::makeInstallationTree(root, "1.0.0.0", 16);
        ::setenv("OVIDAT_TEST_STARTED", started.c_str(), 1);
        std::string message;
        if (module.objectCheck().CheckAndUpdateObjectFromRecivingCenter(workflow::coCertificates, true, false, true,
                                                                         message) != workflow::kCheckAvailable)
            return false;
        workflow::test::publishUpdate(centre.process(), install.path(), "2.0.0.0", [this](const std::string& name) {
            return workflow::test::centreSource(centre.process(), name);
        });
        module.centre().ReceiveService().UpdateARMInfo();  // the centre reads its settings again
        return true;
    }

    std::string startedProgram()
    {
        for (int i = 0; i < 200 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return test::readFile(started);
    }
};

// Watches the row "Обновления ПО" while the window runs its exchange (the timer fires in
// the event processing of each download step); takes one picture mid-way.
struct UpdateRowWatch {
    ui::TfrmSyncFTList& window;
    QTimer timer;
    int lowest = 101, highest = -1;
    QString format;
    bool pictured = false;

    explicit UpdateRowWatch(ui::TfrmSyncFTList& watched, const char* picture) : window(watched)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, picture] {
            auto* bar = qobject_cast<QProgressBar*>(window.checks()->cellWidget(kUpdateRow, 2));
            if (bar == nullptr) return;
            lowest = std::min(lowest, bar->value());
            highest = std::max(highest, bar->value());
            format = bar->format();
            if (!pictured && bar->value() >= 20 && bar->value() <= 90) {
                pictured = true;
                test::saveScreenshot(window, picture);
            }
        });
        timer.start();
    }
};

}  // namespace

class UpdateWindowTest : public QObject {
    Q_OBJECT

private slots:
    void aLoadShowsTheDownloadInItsRowInstallsAndCloses()
    {
        UpdateStation update;
        QVERIFY(update.open(false));
        ui::TfrmSyncFTList window(*update.station.dataModule);
        window.notifications().onShown = [](QDialog& dialog) { QTimer::singleShot(0, &dialog, &QDialog::accept); };
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.checks()->item(kUpdateRow, 0)->text(), QStringLiteral("Обновления ПО"));
        UpdateRowWatch watch(window, "sync-window-update.png");

        QTest::mouseClick(window.loadButton(), Qt::LeftButton);
        // The bar went from the start to the whole file, named after its source.
        const auto rowText = [&] {
            const QTableWidgetItem* result = window.checks()->item(kUpdateRow, 1);
            const QTableWidgetItem* text = window.checks()->item(kUpdateRow, 2);
            return QStringLiteral("bar %1; row: %2 / %3; messages: %4")
                .arg(watch.highest)
                .arg(result ? result->text() : QString(), text ? text->text() : QString())
                .arg(update.station.ui.messages().empty() ? QString()
                                                           : QString::fromStdString(update.station.ui.messages().back().text));
        };
        QVERIFY2(watch.highest == 100, qPrintable(rowText()));
        QVERIFY(watch.lowest < 100);
        QVERIFY2(watch.format.startsWith(QStringLiteral("Загрузка файла с ресурса http://127.0.0.1")),
                 qPrintable(watch.format));
        QVERIFY(watch.pictured);
        // Installed after the warning; the window closed; the new program started without "-cu".
        const auto& messages = update.station.ui.messages();
        QVERIFY(!messages.empty());
        QVERIFY(QString::fromStdString(messages.back().text).startsWith(QStringLiteral("Загружена новая версия ПО")));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.isVisible());
        QCOMPARE(update.startedProgram(), std::string("2.0.0.0 -au\n"));
        QCOMPARE(workflow::ParseUpdateManifest(test::readFile(update.root / workflow::kManifestName)).Version,
                 std::string("2.0.0.0"));
    }

    void theUnattendedStationInstallsOnItsTimerAndCloses()
    {
        UpdateStation update;
        QVERIFY(update.open(true));
        ui::TfrmSyncFTList window(*update.station.dataModule);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The station's automatic connection is on: its timer runs at the interval in minutes.
        QTimer* timer = nullptr;
        for (auto* candidate : window.findChildren<QTimer*>())
            if (candidate->isActive() && candidate->interval() >= 60 * 1000) timer = candidate;
        QVERIFY(timer != nullptr);
        UpdateRowWatch watch(window, "sync-window-station-update.png");
        timer->start(10);  // its interval, shortened: the next tick runs the exchange
        QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(watch.highest, 100);
        const auto& messages = update.station.ui.messages();
        QVERIFY2(messages.empty(), messages.empty() ? "" : messages.back().text.c_str());
        QVERIFY(update.station.ui.questions().empty());
        QCOMPARE(update.startedProgram(), std::string("2.0.0.0 -au\n"));
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
