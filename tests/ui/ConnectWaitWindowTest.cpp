#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <mutex>
#include <thread>

#include "common/Errors.h"
#include "db/FirebirdConnection.h"
#include "ui/ConnectWaitWindow.h"

namespace {

// A database server that accepts the connection and never answers, until it hangs up.
class SilentServer {
public:
    SilentServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
                std::lock_guard<std::mutex> guard(mutex_);
                clients_.push_back(client);
            }
        });
    }
    ~SilentServer()
    {
        hangUp();
        thread_.join();
        ::close(listener_);
    }
    void hangUp()
    {
        ::shutdown(listener_, SHUT_RDWR);
        std::lock_guard<std::mutex> guard(mutex_);
        for (int client : clients_) {
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
        clients_.clear();
    }
    int port() const { return port_; }

private:
    int listener_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<int> clients_;
    std::thread thread_;
};

}  // namespace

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
        const std::string name = "127.0.0.1/" + std::to_string(server.port()) + ":/data/Ovidat.fdb";
        ovidat::db::FirebirdConnection connection({name, "OVIDAT", "x"});
        connection.params().waitObserver = &notice;

        QString shownText;
        bool visible = false;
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
