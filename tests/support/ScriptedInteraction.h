#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserInteraction.h"

namespace ovidat::test {

// Records every message and answers questions and file dialogs from a script.
class ScriptedInteraction : public platform::IUserInteraction {
public:
    struct Shown {
        std::string text;
        std::string caption;
        platform::MessageIcon icon;
    };

    void setNextAnswer(platform::Answer answer) { answers_.push_back(answer); }
    void setNextFileName(std::optional<std::string> name) { fileNames_.push_back(std::move(name)); }

    const std::vector<Shown>& messages() const { return messages_; }
    const std::vector<Shown>& questions() const { return questions_; }
    void clear();

    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;
    platform::Answer ask(const std::string& text, const std::string& caption, platform::Buttons buttons,
                    platform::MessageIcon icon) override;
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest& request) override;
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest& request) override;

    std::vector<platform::FileDialogRequest> fileRequests;
    // Run after a message was recorded (a test may show a real window there, as a message box does).
    std::function<void(const Shown&)> onMessage;

private:
    std::deque<platform::Answer> answers_;
    std::deque<std::optional<std::string>> fileNames_;
    std::vector<Shown> messages_;
    std::vector<Shown> questions_;
};

}  // namespace ovidat::test
