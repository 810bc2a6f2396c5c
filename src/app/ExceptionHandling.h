#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/UserInteraction.h"

// The program-wide error handler: every user-level operation catches at its
// boundary and passes the error here to get the user's message.
namespace ovidat::app {

// What the user is told about one error.
struct ErrorTranslation {
    std::string text;
    std::string caption = kCaptionError;
    MessageIcon icon = MessageIcon::Error;
    // The text is returned but never shown, whatever the caller asked.
    bool neverShown = false;
    // Instead of returning, the handler raises ovidat::Error(text) and shows
    // nothing; the new error goes on to the application's general display.
    bool raiseInstead = false;
    // Run once the text is chosen, before anything is shown (clearing a
    // setting, closing a broken connection); its own errors are ignored.
    std::function<void()> afterChoosing;
};

// A subsystem's translation of the errors it owns (remote calls, the local
// database, the crypto provider...). Branches are asked in the order of
// registration; the first one that answers decides, and errors no branch
// claims get the handler's own texts.
//
// A branch recognises its errors by type (dynamic_cast to its error class)
// and by their codes and message; it answers std::nullopt for anything else.
// It must not show anything or change state itself: effects belong in
// ErrorTranslation::afterChoosing, so that a translation can be asked for
// without running them. Everything a branch needs beyond the exception (a
// connection to close, a setting to clear) is given to it when it is made.
//
// Example, the database branch: for the network-error row it answers the
// text with afterChoosing = close the current connection quietly; for an
// engine error without a row of its own it answers the general text with
// raiseInstead = true.
class IErrorBranch {
public:
    virtual ~IErrorBranch() = default;
    virtual std::optional<ErrorTranslation> translate(const std::exception& error) const = 0;
};

class ExceptionHandler {
public:
    using BranchFunction = std::function<std::optional<ErrorTranslation>(const std::exception&)>;

    explicit ExceptionHandler(IUserInteraction& ui);

    void addBranch(std::unique_ptr<IErrorBranch> branch);
    void addBranch(BranchFunction branch);

    // The translation of an error, without running its effects or showing it.
    ErrorTranslation translate(const std::exception& error) const;

    // Puts the user's text for the error into errorMsg, runs the branch's
    // effect and, when showMsg and the error may be shown, shows the text.
    // Raises ovidat::Error instead when the branch asks for it.
    void ExceptionHandling(const std::exception& error, std::string& errorMsg, bool showMsg);
    void ExceptionHandling(const std::exception_ptr& error, std::string& errorMsg, bool showMsg);
    // For use inside a catch block: handles the exception being caught and returns the text.
    std::string handleCurrent(bool showMsg);

private:
    void present(ErrorTranslation translation, std::string& errorMsg, bool showMsg);

    IUserInteraction& ui_;
    std::vector<std::unique_ptr<IErrorBranch>> branches_;
};

// The texts of the errors that belong to no subsystem.
inline constexpr const char* kOutOfMemoryText =
    "Для завершения операции не хватает оперативной памяти.\r\n"
    "Закройте ненужные в настоящий момент приложения и/или\r\n"
    "задайте больший размер файла подкачки операционной системы.";
inline constexpr const char* kXmlParseErrorFormat = "Ошибка при разборе XML: %s\r\nКод ошибки: %d, ";
inline constexpr const char* kUserAbortText = "Действие отменено пользователем.";
inline constexpr const char* kUnknownErrorText = "Неизвестная ошибка.";

// Replaces every occurrence of `what` (compared ignoring the case of Latin letters) by `with`.
std::string replaceIgnoringCase(std::string_view text, std::string_view what, std::string_view with);

}  // namespace ovidat::app
