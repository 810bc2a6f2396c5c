/*
 * Wraps IUserInteraction with the program's message boxes. Each helper passes its text through
 * messageBoxText and fixes the icon, and confirm also fixes the Yes/No buttons.
 */
#include "platform/UserInteraction.h"

namespace ovidat::platform {

std::string messageBoxText(const std::string& text)
{
    return text + "  ";
}

void showInformation(IUserInteraction& ui, const std::string& text, const std::string& caption)
{
    ui.showMessage(messageBoxText(text), caption, MessageIcon::Information);
}

void showWarning(IUserInteraction& ui, const std::string& text, const std::string& caption)
{
    ui.showMessage(messageBoxText(text), caption, MessageIcon::Warning);
}

void showError(IUserInteraction& ui, const std::string& text, const std::string& caption)
{
    ui.showMessage(messageBoxText(text), caption, MessageIcon::Error);
}

bool confirm(IUserInteraction& ui, const std::string& text, const std::string& caption)
{
    // Only Answer::Yes gives true; every other answer the implementation returns gives false.
    return ui.ask(messageBoxText(text), caption, Buttons::YesNo, MessageIcon::Question) == Answer::Yes;
}

}  // namespace ovidat::platform
