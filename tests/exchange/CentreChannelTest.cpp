// The channel and the services against a real tavro-centre on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "CentreProcess.h"
#include "ScriptedInteraction.h"
#include "SilentServer.h"
#include "app/ExceptionHandling.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"
#include "exchange/ServiceNames.h"

namespace ovidat::exchange {
namespace {

using namespace std::chrono_literals;
using test::CentreProcess;

// Report XML with a %s placeholder in CODE_ESN. reportOf replaces the first occurrence, two
// characters long, with the unit code.
constexpr const char* kReport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><REPORT_ROOT><REPORT><DESCRIPTION ID_FT=\"1101\" ID_P=\"202401\" "
    "CODE_ESN=\"%s\"/></REPORT></REPORT_ROOT>";

std::string reportOf(const std::string& unit)
{
    std::string text = kReport;
    return text.replace(text.find("%s"), 2, unit);
}

class CentreChannelTest : public ::testing::Test {
protected:
    // One centre process serves every test in the suite. SetUp calls resetSettings before each
    // test, so one test's setSetting calls do not carry over to the next.
    static void SetUpTestSuite()
    {
        centre_ = new CentreProcess();
        centre_->start();
    }
    static void TearDownTestSuite()
    {
        delete centre_;
        centre_ = nullptr;
    }

    void SetUp() override
    {
        centre_->resetSettings();
        // The RemoteErrorMessages branch gives the handler the texts for errors raised by the
        // centre, which the tests compare against.
        handler_.addBranch(std::make_unique<RemoteErrorMessages>());
        ConnectionHooks hooks;
        // The hook passes the exception to the ExceptionHandler, which fills in the text and may
        // show it; the hook returns that text.
        hooks.handleError = [this](const std::exception& error, bool show) {
            std::string text;
            handler_.ExceptionHandling(error, text, show);
            return text;
        };
        hooks.inform = [this](const std::string& text, const std::string& caption) {
            platform::showInformation(ui_, text, caption);
        };
        // abort_ is passed by address. Setting it to true while a call runs cancels that call,
        // which the cancellation test relies on.
        connection_ = std::make_unique<CentreConnection>(std::move(hooks), &abort_);
        connection_->setConnectParams(params());
    }

    // Port 0 means the running centre's current port. The password defaults to the one the centre
    // accepts.
    static TConnectParams params(int port = 0, const std::string& password = CentreProcess::kPassword)
    {
        TConnectParams result;
        result.Host = "127.0.0.1";
        result.Port = port == 0 ? centre_->port() : port;
        result.Login = CentreProcess::kLogin;
        result.Password = password;
        return result;
    }

    TAVRO_ReceiveServiceSrv& service() { return connection_->ReceiveService(); }

    // The user's text for the error the call raises.
    template <typename Call>
    platform::ErrorTranslation failure(Call call)
    {
        // Returns the handler's translation of the thrown exception. If the call returns normally,
        // the test is marked failed and an empty translation is returned.
        try {
            call();
        } catch (const std::exception& error) {
            return handler_.translate(error);
        }
        ADD_FAILURE() << "the call succeeded";
        return {};
    }

    std::optional<std::string> waitForTicket(const std::string& id)
    {
        // Polls 100 times at 50 ms, about 5 s, because a ticket need not exist right after the
        // document is queued. Returns nullopt if no ticket appears.
        for (int i = 0; i < 100; ++i) {
            auto answer = service().GetTicketByDocumentID(id);
            if (answer.Result) return answer.TicketBody;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // Waits up to 5 s for the start-up channel's probe to reach the state.
    bool startChannelBecomes(AvailabilityProbe::State state)
    {
        // 250 polls at 20 ms give the 5 s limit.
        for (int i = 0; i < 250; ++i) {
            if (connection_->ROWinInetHTTPChannelForStart().availability() == state) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Static, so it outlives each fixture instance; it is created once in SetUpTestSuite and
    // deleted in TearDownTestSuite.
    static CentreProcess* centre_;
    test::ScriptedInteraction ui_;
    app::ExceptionHandler handler_{ui_};
    std::atomic<bool> abort_{false};
    // Declared last, after handler_ and abort_, which its hooks and abort pointer refer to.
    // Members are destroyed in reverse order, so the connection goes first.
    std::unique_ptr<CentreConnection> connection_;
};

CentreProcess* CentreChannelTest::centre_ = nullptr;

TEST_F(CentreChannelTest, LogsInOnDemandAndAgainAfterLogout)
{
    // No call has been made yet, so the channel is not connected; the first service call logs in.
    EXPECT_FALSE(connection_->ROWinInetHTTPChannel().connected());
    // Allows 5 s of slack between the test's clock and the centre's time.
    const auto before = std::chrono::system_clock::now() - 5s;
    EXPECT_GT(service().GetServerUTCTime(), before);
    EXPECT_TRUE(connection_->ROWinInetHTTPChannel().connected());
    const std::int64_t sessions = connection_->LoginService().GetSessionCount();
    EXPECT_GE(sessions, 1);
    // Logging out ends one session. The next call logs in again and brings the count back.
    connection_->DisconnectFromReceivingCenter(false);
    EXPECT_EQ(connection_->LoginService().GetSessionCount(), sessions - 1);
    EXPECT_NO_THROW(service().GetServerTime());
    EXPECT_EQ(connection_->LoginService().GetSessionCount(), sessions);
}

TEST_F(CentreChannelTest, ServesTemplatesAndPeriods)
{
    // The centre's data folder holds three templates, and 1101 is listed first.
    const wire::TemplateList list = service().GetAllTemplateList();
    ASSERT_EQ(list.items_size(), 3);
    EXPECT_EQ(service().GetTemplateCount(), 3);
    const wire::TemplateDescription& small = list.items(0);
    EXPECT_EQ(small.templateid(), 1101);
    EXPECT_EQ(small.indexft(), "1-т (кратк)");
    EXPECT_EQ(small.periodft(), "Месячная");
    EXPECT_EQ(small.template_ver(), 3);
    EXPECT_EQ(small.indextemplate(), "1-т (кратк) 2024");
    EXPECT_EQ(service().GetTemplateDescriptionByID(1101).nameft(), small.nameft());
    EXPECT_EQ(service().GetTemplateBodyByID(1101), test::readFile(centre_->dataFolder() / "templates" / "1101.xml"));
    const wire::TemplatePeriodList periods = service().GetActivePeriods();
    const auto january = std::find_if(periods.items().begin(), periods.items().end(), [](const auto& item) {
        return item.id_ft() == 1101 && item.id_p() == 202401;
    });
    EXPECT_NE(january, periods.items().end());

    // A template id the centre does not have reaches the user as the centre's not-found text.
    const auto missing = failure([&] { service().GetTemplateBodyByID(999); });
    EXPECT_EQ(missing.text, "На принимающем центре не найдена форма, по которой Вы пытаетесь отправить отчет.\r\n"
                            "Возможна она удалена с принимающего центра");
}

TEST_F(CentreChannelTest, WithdrawnAndAddedTemplatesAfterTheCacheIsUpdated)
{
    // Copies template 1101 under another file name and withdraws 2101. The list taken after the
    // cache update holds only 1101 and 3101, so the copy adds no item and the withdrawn template
    // is hidden.
    std::filesystem::copy_file(centre_->dataFolder() / "templates" / "1101.xml",
                               centre_->dataFolder() / "templates" / "extra.xml");
    centre_->setSetting("Templates", "Withdrawn", "2101");
    service().UpdateCachedTemplateList();
    const auto list = service().GetAllTemplateList();
    // Restores the file and the setting, and updates the cache, before any assertion, so a failed
    // assertion cannot leave the shared centre changed.
    std::filesystem::remove(centre_->dataFolder() / "templates" / "extra.xml");
    centre_->setSetting("Templates", "Withdrawn", "");
    service().UpdateCachedTemplateList();
    ASSERT_EQ(list.items_size(), 2);
    EXPECT_EQ(list.items(0).templateid(), 1101);
    EXPECT_EQ(list.items(1).templateid(), 3101);
    // After the restore, the count is three again.
    EXPECT_EQ(service().GetTemplateCount(), 3);
}

TEST_F(CentreChannelTest, ServesCertificatesApplicationNotificationAndClassifiers)
{
    const auto certificates = centre_->dataFolder() / "certificates";
    test::writeFile(certificates / "ca.cer", "certificate bytes");
    test::writeFile(certificates / "ca.crl", "revocation list");
    // Here the .cer file comes first with type 0, and the .crl file second with type 1.
    const wire::BinaryArray files = service().GetCertFiles();
    ASSERT_EQ(files.items_size(), 2);
    EXPECT_EQ(files.items(0).filename(), "ca.cer");
    EXPECT_EQ(files.items(0).filetype(), 0);
    EXPECT_EQ(files.items(1).filebody(), "revocation list");
    EXPECT_EQ(files.items(1).filetype(), 1);
    const std::string hash = service().GetCertFilesHash();
    test::writeFile(certificates / "ca.crl", "newer revocation list");
    // The hash changes when the content of a file changes.
    EXPECT_NE(service().GetCertFilesHash(), hash);
    // Empties the certificate folder again for later tests.
    std::filesystem::remove_all(certificates);
    std::filesystem::create_directory(certificates);

    test::writeFile(centre_->dataFolder() / "application" / "Ovidat", "executable");
    centre_->setSetting("Application", "Version", "9.1.0.7");
    centre_->setSetting("Application", "Executable", "application/Ovidat");
    // Called after the Application settings change and before the version and hash are queried.
    service().UpdateARMInfo();
    EXPECT_EQ(service().GetARMVerInfo(), "9.1.0.7");
    EXPECT_EQ(service().GetARMHash(), "EE7004C7949D83F130592F15D98CA343");
    EXPECT_NE(service().GetARMFullInfo().find("<ARM_UPDATE_INFO/>"), std::string::npos);
    // The link-list time comes back as text of 19 characters.
    EXPECT_EQ(service().GetARMLinkListUpdateTime().size(), 19U);

    const auto notification = service().GetNotification();
    EXPECT_EQ(notification.msg, "Принимающий центр работает в обычном режиме.");
    // Later than a default-constructed ContractDateTime, so the centre set a date.
    EXPECT_GT(notification.msgDate, ContractDateTime{});

    test::writeFile(centre_->dataFolder() / "ov.bin", "classifier");
    centre_->setSetting("Classifiers", "File", "ov.bin");
    centre_->setSetting("Classifiers", "Version", "12");
    centre_->setSetting("Classifiers", "SOSTime", "2024-03-01T10:00:00");
    EXPECT_EQ(service().GetOVFile(), "classifier");
    EXPECT_EQ(service().GetOVVerInfo(), "12");
    // The SOSTime setting, read as UTC, in milliseconds since the epoch. The SVS and OV times have
    // no settings and come back as the default value.
    EXPECT_EQ(service().GetSOSTimeUpload().time_since_epoch(), std::chrono::milliseconds(1709287200000));
    EXPECT_EQ(service().GetSVSTimeUpload(), ContractDateTime{});
    EXPECT_EQ(service().GetOVTimeUpload(), ContractDateTime{});
}

TEST_F(CentreChannelTest, QueuedDocumentsGetTicketsThatCanBeRemoved)
{
    // Reports with this unit code are refused.
    centre_->setSetting("Tickets", "RejectUnits", "999999999999");
    const std::string accepted = service().PlaceDocumentToQueue(reportOf("100000000001"));
    const std::string rejected = service().PlaceDocumentToQueue(reportOf("999999999999"));
    // Document ids are 32 characters long. The accepted document is stored in the queue's
    // documents folder under its id with a .doc extension.
    EXPECT_EQ(accepted.size(), 32U);
    EXPECT_NE(accepted, rejected);
    EXPECT_TRUE(std::filesystem::exists(centre_->dataFolder() / "queue" / "documents" / (accepted + ".doc")));

    const auto ticket = waitForTicket(accepted);
    ASSERT_TRUE(ticket);
    // The report's ID_P of 202401 shows up as the name of that month in the ticket.
    EXPECT_NE(ticket->find("FinalResult=\"Принят в обработку\""), std::string::npos) << *ticket;
    EXPECT_NE(ticket->find("PeriodName=\"январь 2024\""), std::string::npos);
    EXPECT_NE(ticket->find("CodeESN=\"100000000001\""), std::string::npos);
    EXPECT_TRUE(service().CheckHaveTicketOnDocument(accepted));
    const auto refusal = waitForTicket(rejected);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("FinalResult=\"Не принят в обработку\""), std::string::npos);
    EXPECT_NE(refusal->find("Отчеты этой организации не принимаются."), std::string::npos);

    // Removing the ticket leaves no ticket for the id and moves the document into the archive
    // folder.
    service().RemoveTicketByDocumentID(accepted);
    EXPECT_FALSE(service().GetTicketByDocumentID(accepted).Result);
    EXPECT_FALSE(service().CheckHaveTicketOnDocument(accepted));
    EXPECT_TRUE(std::filesystem::exists(centre_->dataFolder() / "queue" / "archive" / (accepted + ".doc")));
    // Unknown and malformed identifiers have no ticket; they never reach the file system.
    EXPECT_FALSE(service().GetTicketByDocumentID("../../centre").Result);
    EXPECT_NO_THROW(service().RemoveTicketByDocumentID("../users"));
}

TEST_F(CentreChannelTest, WrongPasswordRefusesAndMarksTheChannelDisconnected)
{
    // A refused login surfaces as kLoginRefusedText, and the channel stays marked as not
    // connected.
    connection_->setConnectParams(params(0, "wrong"));
    const auto translation = failure([&] { service().GetServerUTCTime(); });
    EXPECT_EQ(translation.text, kLoginRefusedText);
    EXPECT_FALSE(connection_->ROWinInetHTTPChannel().connected());
}

TEST_F(CentreChannelTest, TransportFailuresGetTheirMessages)
{
    const std::string connectionFailed = "Ошибка при подключении к принимающему центру.\r\n";
    struct Case {
        const char* failure;
        std::string text;
    };
    // Each failure mode is set on the centre through Testing/Failure. HTTP 404 points the user to
    // the connection settings, a dropped connection suggests an unreachable server, and HTTP 500
    // passes the server's message through.
    const Case cases[] = {
        {"http404", connectionFailed +
                        "Проверьте и исправьте параметры соединения с принимающим центром в настройках приложения."},
        {"drop", connectionFailed +
                     "Возможно сервер сейчас недоступен или неправильно установлены параметры подключения."},
        {"http500", "При подключении к серверу возникла следующая ошибка: "
                    "\"The server answered with HTTP status 500\""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.failure);
        centre_->setSetting("Testing", "Failure", item.failure);
        EXPECT_EQ(failure([&] { service().GetServerUTCTime(); }).text, item.text);
    }
    // Switching the failure mode off lets the last call succeed.
    centre_->setSetting("Testing", "Failure", "none");
    EXPECT_NO_THROW(service().GetServerUTCTime());
}

TEST_F(CentreChannelTest, ServerDownAndUnresolvableName)
{
    // unusedPort gives a port with nothing listening, which gets the unreachable-server text. A
    // host name under .invalid cannot be resolved and gets the settings hint instead.
    TConnectParams down = params(CentreProcess::unusedPort());
    connection_->setConnectParams(down);
    EXPECT_EQ(failure([&] { service().GetServerUTCTime(); }).text,
              "Ошибка при подключении к принимающему центру.\r\n"
              "Возможно сервер сейчас недоступен или неправильно установлены параметры подключения.");
    down.Host = "no-such-host.invalid";
    connection_->setConnectParams(down);
    EXPECT_EQ(failure([&] { service().GetServerUTCTime(); }).text,
              "Ошибка при подключении к принимающему центру.\r\n"
              "Проверьте и исправьте параметры соединения с принимающим центром в настройках приложения.");
}

TEST_F(CentreChannelTest, StallingCentreTimesOut)
{
    centre_->setSetting("Testing", "Failure", "stall");
    // With a 400 ms limit, the stalled call must end well within 5 s and give the timeout text.
    connection_->ROWinInetHTTPChannel().setTimeLimit(400ms);
    const auto started = std::chrono::steady_clock::now();
    const auto translation = failure([&] { service().GetServerUTCTime(); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(translation.text, "Превышен интервал ожидания ответа от сервера.\r\n"
                                "Возможно сервер сейчас недоступен.\r\n"
                                "Повторите попытку через некоторое время.");
}

TEST_F(CentreChannelTest, MaintenanceIsAWarningWithoutTheServerPrefix)
{
    // In maintenance mode the text is a warning, with the warning caption and icon, and carries no
    // server-error prefix.
    centre_->setSetting("Centre", "Maintenance", "1");
    const auto translation = failure([&] { service().GetTemplateCount(); });
    EXPECT_EQ(translation.text,
              "На принимающем центре проводятся технические работы.\r\nПопробуйте повторить попытку позже.");
    EXPECT_EQ(translation.caption, platform::kCaptionWarning);
    EXPECT_EQ(translation.icon, platform::MessageIcon::Warning);
}

TEST_F(CentreChannelTest, UnknownMethodOfTheCentre)
{
    RemoteChannel& channel = connection_->ROWinInetHTTPChannel();
    // GetARMVerInfo is invoked on the login service directly through the channel, which gives the
    // centre's unknown-method error.
    const auto translation = failure([&] { channel.invoke(kLoginService, "GetARMVerInfo"); });
    EXPECT_EQ(translation.text.rfind("Приложение пыталось вызвать неизвестную или неподдерживаемую на ПЦ функцию.", 0),
              0U);
    EXPECT_NE(translation.text.find("обратитесь в службу технической поддержки"), std::string::npos);
}

TEST_F(CentreChannelTest, CancelledDownloadEndsWithinTwoHundredMilliseconds)
{
    // The first call logs in while the centre still answers normally; after that, only
    // GetTemplateBodyByID stalls.
    service().GetServerUTCTime();
    centre_->setSetting("Testing", "Failure", "stall");
    centre_->setSetting("Testing", "FailOperations", "GetTemplateBodyByID");
    std::chrono::steady_clock::time_point cancelledAt;
    // After 300 ms the other thread records the time and sets abort_. The stalled call must end
    // less than 200 ms later with the cancellation text. cancelledAt is read only after join.
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelledAt = std::chrono::steady_clock::now();
        abort_ = true;
    });
    const auto translation = failure([&] { service().GetTemplateBodyByID(1101); });
    const auto ended = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_LT(ended - cancelledAt, 200ms);
    EXPECT_EQ(translation.text, "Действие отменено пользователем.");
}

TEST_F(CentreChannelTest, ProgressIsReportedForTransfersButNotForTheLogin)
{
    std::vector<TransferStage> stages;
    std::int64_t largest = 0;
    // Records each stage and the largest received count.
    connection_->setProgressSink([&](std::int64_t received, std::int64_t, TransferStage stage) {
        stages.push_back(stage);
        largest = std::max(largest, received);
    });
    const std::string body = service().GetTemplateBodyByID(3101);
    ASSERT_GE(stages.size(), 2U);
    EXPECT_EQ(stages.front(), TransferStage::Start);
    EXPECT_EQ(stages.back(), TransferStage::End);
    // One call after the login: the login's own transfer reported nothing.
    EXPECT_EQ(std::count(stages.begin(), stages.end(), TransferStage::Start), 2);
    EXPECT_GT(largest, 0);
}

TEST_F(CentreChannelTest, ConnectionTestKeepsThePreviousParameters)
{
    TConnectParams previous = params();
    previous.Host = "previous.invalid";
    connection_->setConnectParams(previous);

    // The connection test uses the given parameters and then restores the previous ones. On
    // success it shows exactly one information message with this caption and text.
    EXPECT_TRUE(connection_->TestConnectToReceivingCenter(params(), true));
    EXPECT_EQ(connection_->ConnectParams(), previous);
    ASSERT_EQ(ui_.messages().size(), 1U);
    EXPECT_EQ(ui_.messages()[0].caption, "Проверка соединения");
    EXPECT_EQ(ui_.messages()[0].text, "Соединение установлено!  ");

    // A failed test also keeps the previous parameters, and its message uses the error caption.
    EXPECT_FALSE(connection_->TestConnectToReceivingCenter(params(CentreProcess::unusedPort()), true));
    EXPECT_EQ(connection_->ConnectParams(), previous);
    ASSERT_EQ(ui_.messages().size(), 2U);
    EXPECT_EQ(ui_.messages()[1].caption, platform::kCaptionError);
}

using State = AvailabilityProbe::State;

TEST_F(CentreChannelTest, StartChannelProbesTheCentreUpAndDown)
{
    // Probes every 100 ms, so each change of state shows well within the 5 s wait.
    connection_->setStartProbeInterval(100ms);
    connection_->useStartChannel(true);
    ASSERT_TRUE(startChannelBecomes(State::Available));
    EXPECT_NO_THROW(service().GetServerUTCTime());

    const int port = centre_->port();
    // Stopping the centre makes the probe report Unavailable, and calls then fail with the
    // unreachable-server text. Restarting on the same port makes it Available again.
    centre_->stop();
    ASSERT_TRUE(startChannelBecomes(State::Unavailable));
    EXPECT_EQ(failure([&] { service().GetServerUTCTime(); }).text,
              "Ошибка при подключении к принимающему центру.\r\n"
              "Возможно сервер сейчас недоступен или неправильно установлены параметры подключения.");

    centre_->start(port);
    ASSERT_TRUE(startChannelBecomes(State::Available));
    EXPECT_NO_THROW(service().GetServerUTCTime());

    // Switching the start channel off resets the availability of both channels to Unknown, and
    // calls still succeed.
    connection_->useStartChannel(false);
    EXPECT_EQ(connection_->ROWinInetHTTPChannelForStart().availability(), State::Unknown);
    EXPECT_EQ(connection_->ROWinInetHTTPChannel().availability(), State::Unknown);
    EXPECT_NO_THROW(service().GetServerUTCTime());
}

TEST_F(CentreChannelTest, StartChannelFailsAtOnceWhileTheCentreDoesNotAnswer)
{
    test::SilentServer silent;
    // With the SilentServer's port the probe ends up Unavailable. A call then fails with the
    // timeout text as soon as it is made, instead of waiting for the channel's own limit.
    connection_->setConnectParams(params(silent.port()));
    connection_->setStartProbeInterval(300ms);
    connection_->useStartChannel(true);
    ASSERT_TRUE(startChannelBecomes(State::Unavailable));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(failure([&] { service().GetServerUTCTime(); }).text,
              "Превышен интервал ожидания ответа от сервера.\r\n"
              "Возможно сервер сейчас недоступен.\r\n"
              "Повторите попытку через некоторое время.");
    // The channel's own limit is 15000 ms; the probe's verdict answers at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // Switched off before silent goes out of scope at the end of the test.
    connection_->useStartChannel(false);
}

}  // namespace
}  // namespace ovidat::exchange
