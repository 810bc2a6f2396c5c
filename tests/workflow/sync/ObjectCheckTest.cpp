/*
 * Runs ObjectCheck against a centre process on loopback for the clock, application and certificate
 * objects, and runs CheckServerNotifications against the same centre. The fixture links an
 * exception handler that has remote error texts, a crypto service whose certificate digest is the
 * test-settable centreHash, a connection whose error hook formats through that handler, and a fake
 * clock. Each run goes through CheckAndUpdateObjectFromRecivingCenter, which returns a result code
 * and leaves its text in message. The tests expect 0 when nothing needs doing or the change was
 * applied, 1 when a change is available but not applied, and 255 when the clock could not be set.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CentreProcess.h"
#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "platform/IniStorage.h"
#include "workflow/sync/ServerNotification.h"
#include "app/ExceptionHandling.h"
#include "crypto/CryptoService.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"
#include "platform/EventSubscriber.h"
#include "platform/SessionState.h"
#include "workflow/sync/ObjectCheck.h"

// The object checks against a real tavro-centre on loopback; the system clock
// is a test double (setting the real one would change the machine's time).
namespace ovidat::workflow {
namespace {

// now() is the real time shifted by offset, so the check sees a local clock that is ahead of or
// behind the centre. set() either fails with a reason or records the requested UTC time in setTo
// without touching the machine.
class TestClock : public ISystemClock {
public:
    std::chrono::seconds offset{0};
    bool refuse = false;
    std::optional<std::chrono::system_clock::time_point> setTo;

    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now() + offset; }
    bool set(std::chrono::system_clock::time_point utc, std::string& reason) override
    {
        if (refuse) {
            reason = "у программы нет права изменять системное время";
            return false;
        }
        setTo = utc;
        return true;
    }
};

// Records every event delivered to it, so the test can count the update-found events and read
// their parameters.
struct UpdateEvents : platform::IUserEventHandler {
    std::vector<platform::TUserEvent> received;
    void HandleUserEvent(int, const platform::TUserEvent& event, bool&) override { received.push_back(event); }
};

class ObjectCheckTest : public ::testing::Test {
protected:
    test::CentreProcess centre;
    test::ScriptedInteraction ui;
    app::ExceptionHandler handler{ui};
    platform::SessionState session;
    std::string centreHash;
    // centreHash is declared above and read through this on every call, so a test can change the
    // local digest after construction.
    crypto::CryptoService crypto{cryptoEnvironment()};
    // The connection watches the session's abort flag; session is declared earlier, so it exists
    // first.
    exchange::CentreConnection connection{hooks(), &session.FAbortProcessNeed};
    TestClock clock;
    // Declared after everything it refers to, so connection, crypto, session, handler and clock
    // are all built before it.
    ObjectCheck check{connection, crypto, session, handler, clock};
    std::string message;

    crypto::CryptoEnvironment cryptoEnvironment()
    {
        crypto::CryptoEnvironment environment;
        environment.certHash = [this] { return centreHash; };
        return environment;
    }
    exchange::ConnectionHooks hooks()
    {
        exchange::ConnectionHooks result;
        // Each connection error is turned into text by the handler, which also shows it when show
        // is set.
        result.handleError = [this](const std::exception& error, bool show) {
            std::string text;
            handler.ExceptionHandling(error, text, show);
            return text;
        };
        return result;
    }

    void SetUp() override
    {
        // Remote error texts must be registered before the first run so that centre failures are
        // turned into messages.
        handler.addBranch(std::make_unique<exchange::RemoteErrorMessages>());
        centre.start();
        exchange::TConnectParams params;
        params.Host = "127.0.0.1";
        params.Port = centre.port();
        params.Login = test::CentreProcess::kLogin;
        params.Password = test::CentreProcess::kPassword;
        connection.setConnectParams(params);
        session.FVersionSoftware = "1.0.0.0";
        // The local version and digest that the application check compares with what the centre
        // publishes.
        session.FHashSoftware = "0123456789ABCDEF0123456789ABCDEF";
    }

    std::uint8_t run(int object, bool apply, bool show = false)
    {
        return check.CheckAndUpdateObjectFromRecivingCenter(object, false, show, apply, message);
    }
};

TEST_F(ObjectCheckTest, TheClockIsComparedInWholeMinutesAndNeverReportedSetWhenItWasNot)
{
    struct Case {
        int offsetSeconds;
        bool apply, refuse;
        std::uint8_t result;
        std::string messageStart;
        bool set;
    };
    // A difference of under a minute counts as in sync: 0, +50 and -50 seconds all give 0 and no
    // set. At 300 seconds without apply, the check returns 1 and reports the mismatch. With apply,
    // it sets the clock and returns 0. At -7200 seconds with a refusing clock, it returns 255 and
    // quotes the clock's reason.
    const Case cases[] = {
        {0, true, false, 0, kMsgClockInSync, false},
        {50, true, false, 0, kMsgClockInSync, false},
        {-50, false, false, 0, kMsgClockInSync, false},
        {300, false, false, 1, "Локальные дата и время не совпадают", false},
        {-7200, true, true, 255, "Не удалось установить системные дата и время (у программы нет права", false},
        {300, true, false, 0, "Локальные дата и время синхронизированы", true},
    };
    for (const Case& c : cases) {
        clock.offset = std::chrono::seconds(c.offsetSeconds);
        clock.refuse = c.refuse;
        clock.setTo.reset();
        EXPECT_EQ(run(coClock, c.apply), c.result) << c.offsetSeconds;
        // rfind with position 0 equals 0 only when message starts with the expected prefix.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0U) << message;
        EXPECT_EQ(clock.setTo.has_value(), c.set) << c.offsetSeconds;
        if (clock.setTo) {
            // The time set comes from the centre, whose clock is the real one, so it lies near the
            // real now and not near the shifted local time.
            EXPECT_LT(std::chrono::abs(*clock.setTo - std::chrono::system_clock::now()), std::chrono::seconds(5));
        }
    }
}

TEST_F(ObjectCheckTest, TheApplicationIsNewOnlyWithANewerVersionAndAnotherDigest)
{
    UpdateEvents events;
    platform::EventSubscriber().RegisterEventHandler(platform::kEventApplicationUpdateFound, &events);
    // The sample centre publishes no executable: no digest, no update.
    EXPECT_EQ(run(coApplication, true), 0);
    EXPECT_EQ(message.rfind(kMsgNoAppUpdate, 0), 0U) << message;

    // Publishes an executable with a higher version; UpdateARMInfo makes the centre read its
    // application settings again.
    std::ofstream(centre.dataFolder() / "application" / "files" / "ovidat", std::ios::binary) << "new program";
    centre.setSetting("Application", "Executable", "application/files/ovidat");
    centre.setSetting("Application", "Version", "99.0.0.0");
    connection.ReceiveService().UpdateARMInfo();
    // Without apply, the check returns 1 and raises exactly one update-found event with parameters
    // 2 and 1.
    EXPECT_EQ(run(coApplication, false), 1);
    EXPECT_EQ(message, "Доступна новая версия ПО: 99.0.0.0.");
    ASSERT_EQ(events.received.size(), 1U);
    EXPECT_EQ(events.received[0].FirstParam, 2);
    EXPECT_EQ(events.received[0].SecondParam, 1);

    // With the local version equal to the published one there is nothing to do, even though the
    // digests still differ.
    session.FVersionSoftware = "99.0.0.0";
    EXPECT_EQ(run(coApplication, false), 0);
    EXPECT_EQ(message, "Обновление не требуется. (Версия ПО на ПЦ: 99.0.0.0)");
    platform::EventSubscriber().UnRegisterEventHandler(platform::kEventApplicationUpdateFound, &events);

    EXPECT_TRUE(IsNewerVersion("1.10.0.0", "1.9.9.9"));
    EXPECT_FALSE(IsNewerVersion("1.0", "1.0.0.0"));
    EXPECT_FALSE(IsNewerVersion("", "0.0.0.1"));
}

TEST_F(ObjectCheckTest, TheCertificateListIsCurrentWhenItsDigestIsKnown)
{
    // When the local digest equals the one the centre reports, the certificate list is current
    // (0); any other digest gives 1.
    centreHash = connection.ReceiveService().GetCertFilesHash();
    EXPECT_EQ(run(coCertificates, false), 0);
    centreHash = "older";
    EXPECT_EQ(run(coCertificates, false), 1);
}

TEST_F(ObjectCheckTest, AnUnreachableCentreStopsWithTheErrorShownUnlessUnattended)
{
    // The centre answers, then goes away.
    EXPECT_EQ(run(coClock, false), kCheckNothingToDo);
    centre.stop();
    // Once the centre is stopped, the run returns kCheckFailedStop and shows its error although
    // show is false.
    EXPECT_EQ(run(coClock, true, false), kCheckFailedStop);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ui.messages().size(), 1U);  // connection failures are shown even without AShowMessage
    // In update-service mode the same failure is not shown even with show set, so the message
    // count stays at one.
    session.FRunAsUpdateService = true;
    EXPECT_EQ(run(coApplication, true, true), kCheckFailedStop);
    EXPECT_EQ(ui.messages().size(), 1U);
    // ShownCheckResult maps a failed stop to -2, and a missing prerequisite gets the general
    // check-error text.
    EXPECT_EQ(ShownCheckResult(kCheckFailedStop), -2);
    EXPECT_EQ(CheckResultText(kCheckPrerequisiteMissing), "Ошибка при проверке");
}

// Records every text it is asked to show; the value of tick is returned as the state of the
// dialog's box.
struct TickingDialog : INotificationDialog {
    bool tick = false;
    std::vector<std::string> shown;
    bool Show(const std::string& text) override
    {
        shown.push_back(text);
        return tick;
    }
};

// The sample centre's notification is dated 2024-01-15T09:00:00.
TEST_F(ObjectCheckTest, TheNotificationIsShownUntilItsBoxIsTicked)
{
    test::SettingsEnvironment environment;
    platform::TIniStorage storage;
    TickingDialog dialog;
    // While the box stays unticked, every call shows the notification and returns true.
    EXPECT_TRUE(CheckServerNotifications(connection.ReceiveService(), storage, dialog));
    EXPECT_TRUE(CheckServerNotifications(connection.ReceiveService(), storage, dialog));
    ASSERT_EQ(dialog.shown.size(), 2U);
    EXPECT_EQ(dialog.shown[0], "Принимающий центр работает в обычном режиме.");
    dialog.tick = true;
    EXPECT_TRUE(CheckServerNotifications(connection.ReceiveService(), storage, dialog));
    // After a ticked showing, the notification's date is stored, and the next call returns false
    // without showing anything.
    EXPECT_FALSE(CheckServerNotifications(connection.ReceiveService(), storage, dialog));
    EXPECT_EQ(dialog.shown.size(), 3U);
    const auto stored = storage.LastNotificationDate();
    EXPECT_EQ(stored, platform::DateTime(std::chrono::local_days(std::chrono::year(2024) / 1 / 15) + std::chrono::hours(9)));

    // A later notification is shown again.
    centre.setSetting("Notification", "Date", "2024-02-01T08:00:00");
    // A notification dated after the stored date is shown again.
    EXPECT_TRUE(CheckServerNotifications(connection.ReceiveService(), storage, dialog));
    EXPECT_EQ(dialog.shown.size(), 4U);
}

}  // namespace
}  // namespace ovidat::workflow
