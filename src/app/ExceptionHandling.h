#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ErrorBranch.h"
#include "platform/IErrorReporter.h"
#include "platform/UserInteraction.h"

// The program-wide error handler: every user-level operation catches at its
// boundary and passes the error here to get the user's message.
namespace ovidat::app {

using platform::ErrorTranslation;
using platform::IErrorBranch;
using platform::replaceIgnoringCase;

class ExceptionHandler : public platform::IErrorReporter {
public:
    using BranchFunction = std::function<std::optional<platform::ErrorTranslation>(const std::exception&)>;

    explicit ExceptionHandler(platform::IUserInteraction& ui);

    void addBranch(std::unique_ptr<platform::IErrorBranch> branch);
    void addBranch(BranchFunction branch);

    // The translation of an error, without running its effects or showing it.
    platform::ErrorTranslation translate(const std::exception& error) const;

    // Puts the user's text for the error into errorMsg, runs the branch's
    // effect and, when showMsg and the error may be shown, shows the text.
    // Raises ovidat::Error instead when the branch asks for it.
    void ExceptionHandling(const std::exception& error, std::string& errorMsg, bool showMsg);
    void ExceptionHandling(const std::exception_ptr& error, std::string& errorMsg, bool showMsg);
    // For use inside a catch block: handles the exception being caught and returns the text.
    std::string handleCurrent(bool showMsg) override;

private:
    void present(platform::ErrorTranslation translation, std::string& errorMsg, bool showMsg);

    platform::IUserInteraction& ui_;
    std::vector<std::unique_ptr<platform::IErrorBranch>> branches_;
};

// The texts of the errors that belong to no subsystem.
inline constexpr const char* kOutOfMemoryText =
    "Для завершения операции не хватает оперативной памяти.\r\n"
    "Закройте ненужные в настоящий момент приложения и/или\r\n"
    "задайте больший размер файла подкачки операционной системы.";
inline constexpr const char* kXmlParseErrorFormat = "Ошибка при разборе XML: %s\r\nКод ошибки: %d, ";
inline constexpr const char* kUserAbortText = "Действие отменено пользователем.";
inline constexpr const char* kUnknownErrorText = "Неизвестная ошибка.";

}  // namespace ovidat::app
