/*
 * Sets up the Qt application with translations, display name, window icon and the keypad decimal
 * rule. It then passes the command-line arguments and a user check to the startup sequence, and
 * turns the sequence's result into the exit code.
 */
#include <QApplication>
#include <QIcon>

#include "platform/SessionState.h"
#include "app/StartupSequence.h"
#include "platform/UserInteraction.h"
#include "ui/GuiStartupHost.h"
#include "ui/KeypadDecimalRule.h"
#include "ui/QtTranslations.h"
#include "ui/QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    ovidat::ui::InstallQtTranslations(application);
    QApplication::setApplicationDisplayName(ovidat::ui::qs(ovidat::platform::kApplicationTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/logo.png")));
    ovidat::ui::KeypadDecimalRule::install();

    ovidat::ui::GuiStartupHost host;
    ovidat::platform::SessionState state;
    ovidat::app::StartupOptions options;
    // Index 0 is the program path, so only the arguments after it are passed on.
    for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
    // The lambda holds host by reference, which is valid because host lives until main returns.
    options.isIdentifiedUser = [&host](const std::string& userName, const std::string& password) {
        return host.IsIdentifiedUser(userName, password);
    };
    ovidat::app::StartupSequence sequence(host, state, std::move(options));
    const auto result = sequence.Run();
    // Closing the main window, applying an update or finding another instance running all exit
    // with 0; any other result exits with 1.
    const bool done = result == ovidat::app::StartupResult::MainWindowClosed ||
                      result == ovidat::app::StartupResult::UpdateApplied ||
                      result == ovidat::app::StartupResult::AnotherInstanceRunning;
    return done ? 0 : 1;
}
