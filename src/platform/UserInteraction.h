#pragma once

#include <optional>
#include <string>
#include <vector>

// The one seam through which core code talks to the person at the screen.
// The desktop application implements it with real windows; tests script it.
namespace ovidat::platform {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// Standard captions of message boxes.
inline constexpr const char* kCaptionConfirm = "Подтверждение";
inline constexpr const char* kCaptionWarning = "Предупреждение";
inline constexpr const char* kCaptionMessage = "Сообщение";
inline constexpr const char* kCaptionError = "Ошибка";
// Title of the application, also the caption of some start-up messages.
inline constexpr const char* kApplicationTitle = "АРМ \"Ovidat\"";

struct FileDialogRequest {
    std::string title;
    std::string filter;            // "Description|*.ext|Other|*.*" pairs
    std::string defaultExtension;  // without the dot
    std::string initialFolder;
    std::string initialFileName;
};

class IUserInteraction {
public:
    virtual ~IUserInteraction() = default;

    // Shows text exactly as given (callers use the helpers below).
    virtual void showMessage(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
    virtual Answer ask(const std::string& text, const std::string& caption, Buttons buttons, MessageIcon icon) = 0;
    virtual std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) = 0;
};

// Message boxes of the program append two spaces to their text.
std::string messageBoxText(const std::string& text);

void showInformation(IUserInteraction& ui, const std::string& text, const std::string& caption = kCaptionMessage);
void showWarning(IUserInteraction& ui, const std::string& text, const std::string& caption = kCaptionWarning);
void showError(IUserInteraction& ui, const std::string& text, const std::string& caption = kCaptionError);
// Yes/No question with the confirmation caption; true on Yes.
bool confirm(IUserInteraction& ui, const std::string& text, const std::string& caption = kCaptionConfirm);

}  // namespace ovidat::platform
