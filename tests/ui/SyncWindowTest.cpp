/*
 * Tests the template sync window: how row marks react to clicks and the space bar in a list with
 * one row per state, and a full load against a started centre process. The marks test fills the
 * list directly and then fires an update-found event to block marking. The load test points the
 * data module at the centre's local port, turns on automatic loading, auto-accepts the centre's
 * notification, and checks the list, the database and the check rows.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "CentreProcess.h"
#include "UiTestSupport.h"
#include "platform/EventSubscriber.h"
#include "ui/FrmSyncFTList.h"
#include "ui/NotificationDialog.h"
#include "workflow/sync/TemplateSync.h"

using namespace ovidat;

class SyncWindowTest : public QObject {
    Q_OBJECT

    static void fillList(workflow::TemplateSync& sync)
    {
        // Clears the list, then adds nine rows for states 0 to 8 with ids 100 to 108, so a row's
        // index equals its state; marksFollowTheRules relies on this.
        sync.ClearFTListOnRecivingCenter();
        for (int state = 0; state <= 8; ++state) {
            workflow::ReceivedTemplate row;
            row.Id_FT = 100 + state;
            row.Index_FT = "Ф" + std::to_string(state);
            row.Name_FT = "Форма " + std::to_string(state);
            row.State = state;
            sync.receivedList().push_back(row);
        }
    }

private slots:
    // "Отметка" changes by click and by the space bar only on rows neither undefined
    // nor loaded, and on none while an application update is pending.
    void marksFollowTheRules()
    {
        test::UiWorkstation station;
        QVERIFY(station.open());
        ui::TfrmSyncFTList window(*station.dataModule);
        fillList(station.dataModule->templateSync());
        window.refreshList();
        window.show();
        QTableWidget* list = window.list();
        QCOMPARE(list->rowCount(), 9);
        for (int row = 0; row < list->rowCount(); ++row) {
            const QRect cell = list->visualItemRect(list->item(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            // Row numbers are compared with state constants, which works only because each row
            // index equals its state.
            const bool allowed = row != workflow::tsUndefined && row != workflow::tsLoaded;
            QCOMPARE(list->item(row, 0)->text(), allowed ? QStringLiteral("Да") : QStringLiteral("Нет"));
            // The received list's Status must follow the displayed mark.
            QCOMPARE(station.dataModule->templateSync().receivedList()[static_cast<std::size_t>(row)].Status, allowed);
        }
        // Row 3 was marked by the click above; space on another column of that row toggles it back
        // to "Нет".
        list->setCurrentCell(3, 2);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->item(3, 0)->text(), QStringLiteral("Нет"));
        // The text for state 6 in column 5 is checked.
        QCOMPARE(list->item(6, 5)->text(), QStringLiteral("Форма удалена с ПЦ"));

        platform::TUserEvent event;
        event.FirstParam = 2;
        event.SecondParam = 1;
        // After this event, the window reports an update pending and refuses every mark change.
        platform::EventSubscriber().FireEvent(platform::kEventApplicationUpdateFound, event);
        QVERIFY(window.run().updatePending());
        // Space leaves row 3 unchanged while the update is pending.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->item(3, 0)->text(), QStringLiteral("Нет"));
        QVERIFY(!window.toggleMark(1));
    }

    // "Загрузить" against a real centre: the three checks fill their rows and the
    // centre's templates arrive in the database and in the list.
    void aLoadFillsTheChecksAndTheList()
    {
        test::CentreProcess centre;
        centre.start();
        test::UiWorkstation station;
        QVERIFY(station.open());
        // The connection goes to the centre process on its local port with its test login.
        exchange::TConnectParams params;
        params.Host = "127.0.0.1";
        params.Port = centre.port();
        params.Login = test::CentreProcess::kLogin;
        params.Password = test::CentreProcess::kPassword;
        station.dataModule->setConnectParams(params);
        station.dataModule->session().FVersionSoftware = "1.0.0.0";
        ui::TfrmSyncFTList window(*station.dataModule);
        // The checkbox is found by its caption and ticked before the load.
        for (auto* box : window.findChildren<QCheckBox*>())
            if (box->text() == QStringLiteral("Автоматически загружать новые формы")) box->setChecked(true);
        // A load shows the centre's notification; the user closes it with "ОК".
        QString notice;
        window.notifications().onShown = [&](QDialog& dialog) {
            notice = dialog.windowTitle();
            // Accepted through a zero-delay timer, so the dialog closes once its own loop has
            // started.
            QTimer::singleShot(0, &dialog, &QDialog::accept);
        };
        window.show();
        QTest::mouseClick(window.loadButton(), Qt::LeftButton);
        QCOMPARE(notice, QStringLiteral("Уведомление"));
        QCOMPARE(window.list()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(window.list()->item(row, 5)->text(), QStringLiteral("Форма загружена"));
        // The database gets exactly the three templates the centre sent.
        QCOMPARE(station.queryInt64("SELECT COUNT(*) FROM FORM_TEMPLATE WHERE ID_FT > 0", -1), 3);
        QCOMPARE(window.checks()->item(0, 2)->text(),
                 QStringLiteral("Синхронизация даты и времени не проводилась - отключена пользователем."));
        QCOMPARE(window.checks()->item(0, 1)->text(), QStringLiteral("Требуется обновление"));
        QVERIFY(window.checks()->item(2, 2)->text().startsWith(QStringLiteral("Обновление не требуется. (Версия ПО на ПЦ: ")));
        QVERIFY(window.loadButton()->isEnabled());
        test::saveScreenshot(window, "sync-window.png");
    }
};

QTEST_MAIN(SyncWindowTest)
#include "SyncWindowTest.moc"
