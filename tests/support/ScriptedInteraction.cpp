/*
 * Stands in for the user in tests. Messages and questions are recorded, while questions and file
 * dialogs take answers from queues filled in advance, oldest first. An empty queue throws
 * logic_error, so an unplanned prompt fails the test. chooseSaveFile shares the file-name queue
 * with chooseOpenFile.
 */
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

void ScriptedInteraction::showMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon)
{
    messages_.push_back({text, caption, icon});
    // Runs only after the message is stored, so the callback's argument is the recorded element.
    if (onMessage) onMessage(messages_.back());
}

platform::Answer ScriptedInteraction::ask(const std::string& text, const std::string& caption, platform::Buttons,
                                     platform::MessageIcon icon)
{
    questions_.push_back({text, caption, icon});
    // The question is recorded before the throw, so questions() also shows the unexpected one.
    if (answers_.empty()) throw std::logic_error("unexpected question: " + text);
    const auto answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> ScriptedInteraction::chooseOpenFile(const platform::FileDialogRequest& request)
{
    fileRequests.push_back(request);
    if (fileNames_.empty()) throw std::logic_error("unexpected file dialog: " + request.title);
    auto name = fileNames_.front();
    fileNames_.pop_front();
    return name;
}

std::optional<std::string> ScriptedInteraction::chooseSaveFile(const platform::FileDialogRequest& request)
{
    return chooseOpenFile(request);
}

}  // namespace ovidat::test
