#include "ScriptedInteraction.h"

#include <stdexcept>

namespace ovidat::test {

void ScriptedInteraction::clear()
{
    messages_.clear();
    questions_.clear();
    answers_.clear();
    fileNames_.clear();
    fileRequests.clear();
}

void ScriptedInteraction::showMessage(const std::string& text, const std::string& caption, app::MessageIcon icon)
{
    messages_.push_back({text, caption, icon});
    if (onMessage) onMessage(messages_.back());
}

app::Answer ScriptedInteraction::ask(const std::string& text, const std::string& caption, app::Buttons,
                                     app::MessageIcon icon)
{
    questions_.push_back({text, caption, icon});
    if (answers_.empty()) throw std::logic_error("unexpected question: " + text);
    const auto answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedInteraction::chooseOpenFile(const app::FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (fileNames_.empty()) throw std::logic_error("unexpected file dialog: " + request.title);
    auto name = fileNames_.front();
    fileNames_.pop_front();
    return name;
}

std::optional<std::string> ScriptedInteraction::chooseSaveFile(const app::FileDialogRequest& request)
{
    return chooseOpenFile(request);
}

}  // namespace ovidat::test
