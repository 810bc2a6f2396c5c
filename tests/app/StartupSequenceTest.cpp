/*
 * Tests the startup sequence against a scripted host that records each call and answers from
 * fields the test sets. The sequence runs in a fixed order: environment checks, single-instance
 * lock, self-run, working files, data modules, database, update, login and main window. It reports
 * each step to the host, and on every path that reached the data modules it destroys them at the
 * end. Login draws credentials from the arguments, the given options and the stored settings, then
 * falls back to a dialog. Its result decides the main-window kind and what is written back to the
 * settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <map>
#include <stdexcept>

#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "app/ExceptionHandling.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "app/StartupSequence.h"

namespace ovidat::app {
namespace {

using namespace std::chrono_literals;

// A host that records what the sequence asked for and answers from a script.
class ScriptedHost : public IStartupHost {
public:
    // One scripted try in the login dialog, fed to OnLogin in list order.
    struct Attempt {
        std::string userName;
        std::string password;
    };

    // The host keeps a reference to the session, so the session must outlive it.
    explicit ScriptedHost(platform::SessionState& state) : state_(state) {}

    platform::IUserInteraction& Interaction() override { return ui; }
    // It stays null unless a test installs a handler. The error tests show that an installed
    // handler then translates startup errors.
    ExceptionHandler* ErrorHandler() override { return errorHandler.get(); }
    void StepCompleted(StartupStep step, bool passed) override { steps.emplace_back(step, passed); }
    // Returning false here makes the sequence stop with UpdateStarted right after this call.
    bool IsSelfRunAsApplication() override
    {
        log("self-run");
        return selfRun;
    }
    bool ExistsUpdateApplication() override
    {
        log("exists-update");
        return updateStored;
    }
    void ApplyUpdateApplication() override { log("apply-update"); }
    void CreateDataModules(platform::SessionState&) override { log("create"); }
    // Like a real database, a successful open sets the personal-mode flag on the session. With
    // openFails set, it throws before touching the session.
    bool OpenDatabase() override
    {
        log("open");
        if (openFails) throw std::runtime_error("Сбой подключения");
        state_.FIsPersonalMode = personalMode;
        return databaseOpens;
    }
    // The preset login and password are recorded before any try. Each attempt goes through the
    // sequence's OnLogin, and the first one it accepts returns Ok. If none is accepted,
    // dialogResult is returned, which is Cancel unless a test changes it.
    ModalResult ShowLoginDialog(LoginDialogData& dialog) override
    {
        log("dialog");
        dialogPreset = dialog.UserName;
        dialogPassword = dialog.Password;
        for (const auto& attempt : attempts) {
            dialog.UserName = attempt.userName;
            dialog.Password = attempt.password;
            if (dialog.OnLogin(attempt.userName, attempt.password)) return ModalResult::Ok;
            ++rejectedAttempts;
        }
        return dialogResult;
    }
    void ActivateMainWindow() override { ++activations; }
    // whileRunning lets a test start a second sequence while this one is inside its main window,
    // which is how the single-instance tests see a held lock.
    void RunMainWindow(MainWindowKind kind) override
    {
        log("main-window");
        mainWindow = kind;
        if (whileRunning) whileRunning();
    }
    void DestroyCryptoAPI() override { log("destroy-crypto"); }
    void DestroyDataModules() override { log("destroy"); }

    void log(const std::string& call) { calls.push_back(call); }

    test::ScriptedInteraction ui;
    std::unique_ptr<ExceptionHandler> errorHandler;
    bool selfRun = true;
    bool updateStored = false;
    bool databaseOpens = true;
    bool openFails = false;
    bool personalMode = false;
    std::vector<Attempt> attempts;
    ModalResult dialogResult = ModalResult::Cancel;
    std::function<void()> whileRunning;

    std::vector<std::string> calls;
    std::vector<std::pair<StartupStep, bool>> steps;
    std::optional<std::string> dialogPreset;
    std::string dialogPassword;
    int rejectedAttempts = 0;
    std::atomic<int> activations{0};
    std::optional<MainWindowKind> mainWindow;

private:
    platform::SessionState& state_;
};

// Lower-cases ASCII letters so the fake user table matches a login in any letter case. The
// unsigned char parameter keeps tolower defined for bytes above 127.
std::string lower(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

class StartupSequenceTest : public ::testing::Test {
protected:
    // The user table of the fake database: login (any letter case) -> (password, ID_USER).
    std::map<std::string, std::pair<std::string, std::int64_t>> users{{"kalm4", {"k4pass", 7}},
                                                                      {"ivanov", {"secret", 12}}};

    // The short overload builds options for the fixture's own session.
    StartupOptions options(std::vector<std::string> arguments, bool embedded = false)
    {
        return options(std::move(arguments), state, embedded);
    }

    // The identify callback logs every call and resets the user ID each time. In personal mode the
    // ID becomes 0 and any credentials pass. In server mode the ID stays -1 unless the lower-cased
    // login is in the table and the password matches exactly. For example, "IVANOV"/"secret" gives
    // 12, while "ivanov"/"SECRET" stays -1 and is refused.
    StartupOptions options(std::vector<std::string> arguments, platform::SessionState& session, bool embedded = false)
    {
        StartupOptions result;
        result.arguments = std::move(arguments);
        result.executable = env.root() / "deployment.ini";  // any readable file
        result.applicationFolder = env.applicationFolder();
        result.instanceFolder = env.root() / "run";
        result.instanceWaits = {3, 50ms};
        // Without the embedded flag, the only plugin folder does not exist, so no engine is found
        // and the run is treated as server mode.
        result.enginePluginFolders = {embedded ? engineFolder() : env.root() / "no-plugins"};
        result.isIdentifiedUser = [this, &session](const std::string& login, const std::string& password) {
            identifyCalls.push_back(login + "/" + password);
            const auto user = users.find(lower(login));
            session.FCurrentUserId = session.FIsPersonalMode ? 0 : -1;
            if (!session.FIsPersonalMode && user != users.end() && user->second.first == password) {
                session.FCurrentUserId = user->second.second;
            }
            return session.FCurrentUserId != -1;
        };
        return result;
    }

    std::filesystem::path engineFolder() const
    {
        // The library is written on every call, so each embedded run finds the engine in this
        // folder.
        test::writeFile(env.root() / "plugins" / "libEngine12.so", "engine");
        return env.root() / "plugins";
    }

    StartupResult run(std::vector<std::string> arguments, bool embedded = false)
    {
        StartupSequence sequence(host, state, options(std::move(arguments), embedded));
        return sequence.Run();
    }

    void storeSettings(const std::string& login, const std::string& password)
    {
        // The login and the password go to the settings file of the current SettingsEnvironment,
        // with the password written through setApplicationDaVinci.
        platform::TIniStorage settings;
        settings.setApplicationLoginUser(login);
        settings.setApplicationDaVinci(password);
    }

    // The members are built in declaration order, so the environment exists before the session and
    // the host that refers to it.
    test::SettingsEnvironment env;
    platform::SessionState state;
    ScriptedHost host{state};
    std::vector<std::string> identifyCalls;
};

TEST_F(StartupSequenceTest, NormalRunInTheFixedOrder)
{
    EXPECT_EQ(run({"ivanov/secret"}), StartupResult::MainWindowClosed);
    // Crypto and data modules are destroyed only after the main window returns.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"self-run", "create", "open", "exists-update", "main-window",
                                                    "destroy-crypto", "destroy"}));
    std::vector<StartupStep> order;
    for (const auto& [step, passed] : host.steps) {
        order.push_back(step);
        // Every step passes except ApplicationUpdate, which reports false when no update is
        // stored.
        EXPECT_EQ(passed, step != StartupStep::ApplicationUpdate) << static_cast<int>(step);  // no update stored
    }
    EXPECT_EQ(order,
              (std::vector<StartupStep>{StartupStep::OSVersion, StartupStep::ClientLibrary, StartupStep::XmlServices,
                                        StartupStep::SingleInstance, StartupStep::SelfRun, StartupStep::WorkingFiles,
                                        StartupStep::DataModules, StartupStep::Database, StartupStep::ApplicationUpdate,
                                        StartupStep::Login, StartupStep::MainWindow}));
    EXPECT_EQ(host.mainWindow, MainWindowKind::TemplateList);
    // 12 is the ID the fake table gives to ivanov.
    EXPECT_EQ(state.FCurrentUserId, 12);
    EXPECT_TRUE(host.ui.messages().empty());
    platform::TIniStorage settings;
    // A successful login stores the login name in the settings, and without -au the station flag
    // stays off.
    EXPECT_EQ(settings.ApplicationLoginUser(), "ivanov");
    EXPECT_FALSE(settings.RunAsUpdateService());
}

TEST_F(StartupSequenceTest, LoginMatrix)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::pair<std::string, std::string>> stored;  // login, password in the settings
        bool personal;
        std::vector<std::string> expectedChecks;  // identify calls before any dialog
        bool dialog;
    };
    // The rows show how credentials are chosen. With nothing given, the login defaults to Kalm4
    // with no password, and in server mode the dialog asks without trying it unless -au is given.
    // A lone argument is a password combined with the stored login. "kalm4/" is a login that takes
    // the stored password. In personal mode, the first candidate is accepted.
    const Case cases[] = {
        {"defaults: login Kalm4, no password", {}, std::nullopt, false, {}, true},
        {"login and password given", {"ivanov/secret"}, std::nullopt, false, {"ivanov/secret"}, false},
        {"password only, login stored", {"secret"}, std::pair{"Ivanov", ""}, false, {"Ivanov/secret"}, false},
        {"login only, password stored", {"kalm4/"}, std::pair{"", "k4pass"}, false, {"kalm4/k4pass"}, false},
        {"stored credentials", {}, std::pair{"ivanov", "secret"}, false, {"ivanov/secret"}, false},
        {"wrong password", {"ivanov/SECRET"}, std::nullopt, false, {"ivanov/SECRET"}, true},
        {"personal mode, nothing known", {}, std::nullopt, true, {"Kalm4/"}, false},
        {"personal mode, any credentials", {"nobody/x"}, std::nullopt, true, {"nobody/x"}, false},
        {"-au checks even without a password", {"-au"}, std::nullopt, false, {"Kalm4/"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own settings environment, so one case's stored credentials cannot
        // reach the next.
        test::SettingsEnvironment fresh;
        if (c.stored) storeSettings(c.stored->first, c.stored->second);
        platform::SessionState session;
        ScriptedHost dialogHost(session);
        session.FIsPersonalMode = c.personal;
        StartupSequence sequence(dialogHost, session, options(c.arguments, session));
        // Login is called without Run, so the station flag that Run would set from the command
        // line is copied by hand.
        session.FRunAsUpdateService = sequence.commandLine().RunAsUpdateService();
        identifyCalls.clear();
        const bool loggedIn = sequence.Login();
        // No attempts are scripted and the dialog returns Cancel, so Login succeeds exactly in the
        // cases that never open the dialog.
        EXPECT_EQ(loggedIn, !c.dialog);  // the dialog is cancelled
        EXPECT_EQ(identifyCalls, c.expectedChecks);
        EXPECT_EQ(dialogHost.dialogPreset.has_value(), c.dialog);
        if (c.personal) {
            EXPECT_EQ(session.FCurrentUserId, 0);
        }
    }
}

// ovidat-cli start passes credentials read from a prompt, a descriptor or the
// environment; they take the place of the argument's.
TEST_F(StartupSequenceTest, CredentialsGivenApartFromTheArgumentsTakeItsPlace)
{
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> login;
        std::optional<std::string> password;
        std::string expected;
    } cases[] = {
        {{"nobody/x"}, "ivanov", "secret", "ivanov/secret"},
        {{"ivanov/wrong"}, std::nullopt, "secret", "ivanov/secret"},
        {{}, "ivanov", "secret", "ivanov/secret"},
    };
    for (const auto& c : cases) {
        platform::SessionState session;
        ScriptedHost loginHost(session);
        StartupOptions given = options(c.arguments, session);
        given.login = c.login;
        // Only rows with a password set it, so in the first two rows a missing option leaves the
        // argument's part in use.
        if (c.password) given.password = common::SecretString(*c.password);
        StartupSequence sequence(loginHost, session, std::move(given));
        identifyCalls.clear();
        EXPECT_TRUE(sequence.Login()) << c.expected;
        EXPECT_EQ(identifyCalls, std::vector<std::string>{c.expected});
        EXPECT_EQ(session.FCurrentUserId, 12);
    }
}

TEST_F(StartupSequenceTest, DialogPresetsLoginAndKeepsAskingUntilAccepted)
{
    // The first try fails on its password. The second is accepted because login case does not
    // matter.
    host.attempts = {{"kalm4", "wrong"}, {"IVANOV", "secret"}};
    EXPECT_EQ(run({"-cu"}), StartupResult::MainWindowClosed);
    // With -cu and nothing stored, the dialog opens preset to Kalm4 with an empty password.
    EXPECT_EQ(host.dialogPreset, "Kalm4");
    EXPECT_EQ(host.dialogPassword, "");
    EXPECT_EQ(host.rejectedAttempts, 1);
    EXPECT_EQ(state.FCurrentUserId, 12);
    // -cu marks the update data for clearing on the session.
    EXPECT_TRUE(state.FNeedClearAppUpdate);
    // The login is stored as it was typed in the accepted attempt.
    EXPECT_EQ(platform::TIniStorage().ApplicationLoginUser(), "IVANOV");
}

TEST_F(StartupSequenceTest, StationWithWrongCredentialsGetsTheTemplateList)
{
    storeSettings("ivanov", "outdated");
    {
        platform::TIniStorage settings;
        settings.setRunAsUpdateService(true);
    }
    host.attempts = {{"ivanov", "secret"}};
    EXPECT_EQ(run({"-au"}), StartupResult::MainWindowClosed);
    // The stored credentials are tried first. After they fail and the dialog logs in, the station
    // mode is dropped in both the session and the settings, so the template list opens.
    EXPECT_EQ(identifyCalls.front(), "ivanov/outdated");
    EXPECT_FALSE(state.FRunAsUpdateService);
    EXPECT_EQ(host.mainWindow, MainWindowKind::TemplateList);
    EXPECT_FALSE(platform::TIniStorage().RunAsUpdateService());
}

TEST_F(StartupSequenceTest, StationWithGoodCredentialsGetsTheSynchronisationWindow)
{
    // The switch is matched in any case. Good credentials keep station mode, so the
    // synchronisation window opens with no dialog and the setting is stored.
    EXPECT_EQ(run({"kalm4/k4pass", "-AU"}), StartupResult::MainWindowClosed);
    EXPECT_EQ(host.mainWindow, MainWindowKind::SyncFTList);
    EXPECT_FALSE(host.dialogPreset.has_value());
    EXPECT_TRUE(platform::TIniStorage().RunAsUpdateService());
}

TEST_F(StartupSequenceTest, CancelledOrUnconfirmedDialogEndsWithoutMainWindow)
{
    EXPECT_EQ(run({}), StartupResult::LoginCancelled);
    EXPECT_FALSE(host.mainWindow.has_value());
    // A cancelled login writes nothing, so the settings file is never created.
    EXPECT_FALSE(std::filesystem::exists(env.settingsFile()));  // nothing remembered

    // A dialog that answers OK without OnLogin having accepted anything logs nobody in.
    platform::SessionState session;
    ScriptedHost lying(session);
    lying.dialogResult = ModalResult::Ok;
    StartupSequence sequence(lying, session, options({}, session));
    EXPECT_FALSE(sequence.Login());
}

TEST_F(StartupSequenceTest, EarlyEndsSkipTheRest)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedHost&, StartupOptions&)> arrange;
        StartupResult result;
        std::vector<std::string> calls;
    };
    // Each early end stops at its own point. A missing client library ends before any host call,
    // and an update started by the self-run check ends after it. A closed database, an applied
    // update or a thrown error all happen after the data modules were created, so those rows still
    // end with destroy-crypto and destroy.
    const Case cases[] = {
        {"client library missing",
         [](ScriptedHost&, StartupOptions& o) { o.clientLibrary = "libnone.so.9"; },
         StartupResult::ClientLibraryMissing,
         {}},
        {"update started",
         [](ScriptedHost& h, StartupOptions&) { h.selfRun = false; },
         StartupResult::UpdateStarted,
         {"self-run"}},
        {"database not opened",
         [](ScriptedHost& h, StartupOptions&) { h.databaseOpens = false; },
         StartupResult::DatabaseNotOpened,
         {"self-run", "create", "open", "destroy-crypto", "destroy"}},
        {"update applied",
         [](ScriptedHost& h, StartupOptions&) { h.updateStored = true; },
         StartupResult::UpdateApplied,
         {"self-run", "create", "open", "exists-update", "apply-update", "destroy-crypto", "destroy"}},
        {"unexpected error",
         [](ScriptedHost& h, StartupOptions&) { h.openFails = true; },
         StartupResult::Failed,
         {"self-run", "create", "open", "destroy-crypto", "destroy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SessionState session;
        ScriptedHost scripted(session);
        auto o = options({"ivanov/secret"}, session);
        c.arrange(scripted, o);
        StartupSequence sequence(scripted, session, std::move(o));
        EXPECT_EQ(sequence.Run(), c.result);
        EXPECT_EQ(scripted.calls, c.calls);
        EXPECT_FALSE(scripted.mainWindow.has_value());
    }
}

TEST_F(StartupSequenceTest, ErrorsAreShown)
{
    host.openFails = true;
    // An error during startup is shown once, with the "Ошибка" caption and the exception's own
    // text.
    EXPECT_EQ(run({}), StartupResult::Failed);
    ASSERT_EQ(host.ui.messages().size(), 1u);
    EXPECT_EQ(host.ui.messages()[0].text, "Сбой подключения  ");
    EXPECT_EQ(host.ui.messages()[0].caption, "Ошибка");

    platform::SessionState session;
    ScriptedHost scripted(session);
    auto o = options({"ivanov/secret"}, session);
    o.clientLibrary = "libnone.so.9";
    // A missing client library is reported under the application title instead of the error
    // caption.
    StartupSequence(scripted, session, std::move(o)).Run();
    ASSERT_EQ(scripted.ui.messages().size(), 1u);
    EXPECT_EQ(scripted.ui.messages()[0].caption, "АРМ \"Ovidat\"");
}

TEST_F(StartupSequenceTest, ErrorsGoThroughTheProgramsErrorHandler)
{
    // The installed handler replaces the default display, so its branch prefixes the text.
    host.errorHandler = std::make_unique<ExceptionHandler>(host.ui);
    host.errorHandler->addBranch([](const std::exception& e) -> std::optional<platform::ErrorTranslation> {
        platform::ErrorTranslation translation;
        translation.text = std::string("Перевод: ") + e.what();
        return translation;
    });
    host.openFails = true;
    EXPECT_EQ(run({}), StartupResult::Failed);
    ASSERT_EQ(host.ui.messages().size(), 1u);
    EXPECT_EQ(host.ui.messages()[0].text, "Перевод: Сбой подключения  ");
}

TEST_F(StartupSequenceTest, UnreadableStoredPasswordIsReportedAndTheDialogAsks)
{
    // The stored password cannot be read on this machine. This is reported once, and the dialog
    // still opens preset with the stored login.
    test::writeFile(env.settingsFile(), "[Common]\nLogin=ivanov\nData=0011223344\n");  // sealed elsewhere
    host.attempts = {{"ivanov", "secret"}};
    EXPECT_EQ(run({}), StartupResult::MainWindowClosed);
    EXPECT_EQ(host.dialogPreset, "ivanov");
    ASSERT_EQ(host.ui.messages().size(), 1u);
    EXPECT_EQ(host.ui.messages()[0].caption, "Ошибка");
    EXPECT_EQ(state.FCurrentUserId, 12);
}

TEST_F(StartupSequenceTest, WorkingFileFailureIsShownAndStartContinues)
{
    // The entry names a resource the program does not contain. Its failure is shown under the
    // application title, and the run still reaches the main window.
    const platform::WorkingFile files[] = {{"Absent_xslt", platform::kTransformationDirectory, "Absent", "xslt"}};
    auto o = options({"ivanov/secret"});
    o.workingFiles = files;
    StartupSequence sequence(host, state, std::move(o));
    EXPECT_EQ(sequence.Run(), StartupResult::MainWindowClosed);
    ASSERT_EQ(host.ui.messages().size(), 1u);
    EXPECT_EQ(host.ui.messages()[0].text,
              "При загрузке ресурсов произошла следующая ошибка:\r\n"
              "Ресурс Absent_xslt не загружен по причине: \r\nРесурс не найден в программе  ");
    EXPECT_EQ(host.ui.messages()[0].caption, "АРМ \"Ovidat\"");
}

TEST_F(StartupSequenceTest, SecondEmbeddedInstanceActivatesTheFirstAndEnds)
{
    std::optional<StartupResult> second;
    platform::SessionState secondState;
    ScriptedHost secondHost(secondState);
    // The second sequence runs while the first holds the lock in embedded mode. It activates the
    // first window, makes no host calls, and its last reported step is a failed SingleInstance.
    host.whileRunning = [&] {
        StartupSequence other(secondHost, secondState, options({"ivanov/secret"}, secondState, true));
        second = other.Run();
    };
    EXPECT_EQ(run({"ivanov/secret"}, true), StartupResult::MainWindowClosed);
    EXPECT_EQ(second, StartupResult::AnotherInstanceRunning);
    EXPECT_EQ(host.activations.load(), 1);
    EXPECT_TRUE(secondHost.calls.empty());
    EXPECT_EQ(secondHost.steps.back(), std::pair(StartupStep::SingleInstance, false));

    // The first run has released the lock: the next one starts normally.
    platform::SessionState thirdState;
    ScriptedHost third(thirdState);
    EXPECT_EQ(StartupSequence(third, thirdState, options({"ivanov/secret"}, thirdState, true)).Run(),
              StartupResult::MainWindowClosed);
}

TEST_F(StartupSequenceTest, ServerModeAllowsSeveralInstances)
{
    std::optional<StartupResult> second;
    platform::SessionState secondState;
    ScriptedHost secondHost(secondState);
    // Without the engine there is no lock, so the second run goes all the way through and nothing
    // is activated.
    host.whileRunning = [&] {
        second = StartupSequence(secondHost, secondState, options({"ivanov/secret"}, secondState)).Run();
    };
    EXPECT_EQ(run({"ivanov/secret"}), StartupResult::MainWindowClosed);
    EXPECT_EQ(second, StartupResult::MainWindowClosed);
    EXPECT_EQ(host.activations.load(), 0);
}

// Embedded mode is one rule: the engine installed and the database of the settings a local
// path. Only then does the single-instance lock apply.
TEST_F(StartupSequenceTest, EmbeddedModeNeedsTheEngineAndALocalDatabase)
{
    const struct {
        bool engine;
        std::string database;
        bool embedded;
    } cases[] = {
        {true, (env.applicationFolder() / "Ovidat.fdb").string(), true},
        {true, "server.example:/srv/ovidat/Ovidat.fdb", false},
        {false, (env.applicationFolder() / "Ovidat.fdb").string(), false},
        {false, "server.example/3050:/srv/ovidat/Ovidat.fdb", false},
    };
    for (const auto& c : cases) {
        platform::SessionState session;
        ScriptedHost scripted(session);
        StartupOptions startup = options({"ivanov/secret"}, session, c.engine);
        // The database name callback replaces the one from the settings for this run.
        startup.databaseName = [&c] { return c.database; };
        StartupSequence sequence(scripted, session, std::move(startup));
        EXPECT_EQ(sequence.Run(), StartupResult::MainWindowClosed) << c.database;
        EXPECT_EQ(sequence.isEmbedded(), c.embedded) << c.engine << " " << c.database;
    }

    // With the engine installed, a second instance on a server database is not held back.
    std::optional<StartupResult> second;
    platform::SessionState secondState;
    ScriptedHost secondHost(secondState);
    // Both runs here have the engine but a remote database, so neither is embedded, no lock
    // applies, and the second run completes without activating the first.
    host.whileRunning = [&] {
        StartupOptions startup = options({"ivanov/secret"}, secondState, true);
        startup.databaseName = [] { return std::string("server.example:/srv/ovidat/Ovidat.fdb"); };
        second = StartupSequence(secondHost, secondState, std::move(startup)).Run();
    };
    StartupOptions first = options({"ivanov/secret"}, true);
    first.databaseName = [] { return std::string("server.example:/srv/ovidat/Ovidat.fdb"); };
    EXPECT_EQ(StartupSequence(host, state, std::move(first)).Run(), StartupResult::MainWindowClosed);
    EXPECT_EQ(second, StartupResult::MainWindowClosed);
    EXPECT_EQ(host.activations.load(), 0);
}

}  // namespace
}  // namespace ovidat::app
