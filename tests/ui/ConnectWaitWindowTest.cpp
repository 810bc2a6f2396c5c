/*
 * Checks the wait window shown while a Firebird connection hangs. A SilentServer takes the
 * connection without answering, and the window is set as the connection's wait observer. While
 * open() waits, a timer inspects the window, saves a screenshot and clicks its end button, whose
 * callback hangs up the server.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "SilentServer.h"
#include "common/Errors.h"
#include "db/FirebirdConnection.h"
#include "ui/ConnectWaitWindow.h"

using ovidat::test::SilentServer;

class ConnectWaitWindowTest : public QObject {
    Q_OBJECT

private slots:
    // A connection the engine keeps waiting shows the window after a few seconds with
    // the database's name; "Завершить работу" ends the program (here: the server hangs
    // up instead), and the window goes when the engine answers.
    void aSilentEngineIsExplainedWhileTheProgramWaits()
    {
        SilentServer server;
        bool endAsked = false;
        ovidat::ui::ConnectWaitWindow notice([&] {
            endAsked = true;
            server.hangUp();
        });
        // The host/port:path form aims the connection at the silent server's port.
        const std::string name = "127.0.0.1/" + std::to_string(server.port()) + ":/data/Ovidat.fdb";
        ovidat::db::FirebirdConnection connection({name, "OVIDAT", "x"});
        connection.params().waitObserver = &notice;

        QString shownText;
        bool visible = false;
        // Runs four seconds in, while open() is still waiting; it returns early if no window has
        // been made, and then the checks below fail.
        QTimer::singleShot(4000, [&] {
            QDialog* window = notice.window();
            if (window == nullptr) return;
            visible = window->isVisible();
            shownText = window->findChild<QLabel*>()->text();
            QDir().mkpath(QStringLiteral(OVIDAT_ARTIFACT_DIR));
            window->grab().save(QStringLiteral(OVIDAT_ARTIFACT_DIR "/connect-wait.png"));
            for (auto* button : window->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Завершить работу")) QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        // open() throws DatabaseError once the end callback has hung up the server.
        QVERIFY_THROWS_EXCEPTION(ovidat::DatabaseError, connection.open());
        QVERIFY(visible);
        QVERIFY(shownText.contains(QString::fromStdString(name)));
        QVERIFY(shownText.contains(QStringLiteral("ядро Firebird не отвечает")));
        QVERIFY(endAsked);
        QVERIFY(!notice.window()->isVisible());
    }
};

QTEST_MAIN(ConnectWaitWindowTest)
#include "ConnectWaitWindowTest.moc"
