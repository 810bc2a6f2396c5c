/*
 * Turns a caught exception into the user's message. Registered branches are asked in the order
 * they were added, and the first to return a translation wins; when none does, generalText picks a
 * fixed text by the exception's type. present then copies the text to the caller, runs the
 * translation's effect, and either throws Error or shows the text with the matching dialog. The
 * exception_ptr overload rethrows to recover the type, so handleCurrent works only inside a catch
 * block.
 */
#include "app/ExceptionHandling.h"

#include <new>

#include "common/Errors.h"

namespace ovidat::app {
namespace {

// Wraps a plain function as a branch, so both addBranch overloads feed the same ordered list.
class FunctionBranch : public platform::IErrorBranch {
public:
    explicit FunctionBranch(ExceptionHandler::BranchFunction function) : function_(std::move(function)) {}
    std::optional<platform::ErrorTranslation> translate(const std::exception& error) const override { return function_(error); }

private:
    ExceptionHandler::BranchFunction function_;
};

// Fills the two placeholders of kXmlParseErrorFormat by splitting the format at %s and %d,
// skipping two characters for each marker. It joins the text before %s, the reason, the text
// between the markers, the code and the rest, so %s must come before %d. For reason "bad tag" and
// code 5 the result is the prefix, "bad tag", the line break and code label, "5", then ", ". The
// reason is inserted as is, not printf-formatted.
std::string xmlParseErrorText(const XmlParseError& error)
{
    const std::string_view format = kXmlParseErrorFormat;
    const auto reasonAt = format.find("%s");
    const auto codeAt = format.find("%d");
    return std::string(format.substr(0, reasonAt)) + error.reason() +
           std::string(format.substr(reasonAt + 2, codeAt - reasonAt - 2)) + std::to_string(error.code()) +
           std::string(format.substr(codeAt + 2));
}

// The texts of errors that no subsystem branch claimed.
std::string generalText(const std::exception& error)
{
    const std::string message = error.what();
    // Checked first, so a transfer error keeps its own message unchanged.
    if (dynamic_cast<const TransferError*>(&error) != nullptr) return message;
    if (dynamic_cast<const OutOfMemoryError*>(&error) != nullptr ||
        dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return kOutOfMemoryText;
    // An XML error that reports running out of memory gets the memory text instead of the parse
    // format.
    if (const auto* xml = dynamic_cast<const XmlParseError*>(&error))
        return xml->outOfMemory() ? std::string(kOutOfMemoryText) : xmlParseErrorText(*xml);
    // Only the English phrase is replaced, matched in any letter case; the rest of the message,
    // such as the file name, is kept.
    if (dynamic_cast<const FileCreateError*>(&error) != nullptr)
        return platform::replaceIgnoringCase(message, "Cannot create file", "Невозможно создать файл");
    // A user abort is recognised by its type or by its exact message, so a plain exception
    // carrying that message gets the same text.
    if (dynamic_cast<const UserAbort*>(&error) != nullptr || message == UserAbort::kMessage) return kUserAbortText;
    return message;
}

}  // namespace

ExceptionHandler::ExceptionHandler(platform::IUserInteraction& ui) : ui_(ui) {}

void ExceptionHandler::addBranch(std::unique_ptr<platform::IErrorBranch> branch)
{
    // Null branches are dropped here, so translate never calls through an empty pointer or
    // function.
    if (branch) branches_.push_back(std::move(branch));
}

void ExceptionHandler::addBranch(BranchFunction branch)
{
    if (branch) branches_.push_back(std::make_unique<FunctionBranch>(std::move(branch)));
}

platform::ErrorTranslation ExceptionHandler::translate(const std::exception& error) const
{
    // Registration order is priority: once a branch answers, later branches are not asked.
    for (const auto& branch : branches_)
        if (auto translation = branch->translate(error)) return std::move(*translation);
    platform::ErrorTranslation translation;
    translation.text = generalText(error);
    return translation;
}

void ExceptionHandler::ExceptionHandling(const std::exception& error, std::string& errorMsg, bool showMsg)
{
    present(translate(error), errorMsg, showMsg);
}

void ExceptionHandler::ExceptionHandling(const std::exception_ptr& error, std::string& errorMsg, bool showMsg)
{
    // A null pointer gives an empty message and shows nothing.
    if (!error) {
        errorMsg.clear();
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        ExceptionHandling(caught, errorMsg, showMsg);
    } catch (...) {
        // Anything not derived from std::exception gets the unknown-error text.
        platform::ErrorTranslation translation;
        translation.text = kUnknownErrorText;
        present(std::move(translation), errorMsg, showMsg);
    }
}

std::string ExceptionHandler::handleCurrent(bool showMsg)
{
    std::string errorMsg;
    ExceptionHandling(std::current_exception(), errorMsg, showMsg);
    return errorMsg;
}

void ExceptionHandler::present(platform::ErrorTranslation translation, std::string& errorMsg, bool showMsg)
{
    // errorMsg is filled before the effect runs and before any throw, so the caller keeps the text
    // even when present raises.
    errorMsg = translation.text;
    if (translation.afterChoosing) {
        try {
            translation.afterChoosing();
        } catch (...) {
            // Cleaning up after an error must not hide that error.
        }
    }
    // A branch asking to raise gets its text thrown as Error after its effect has run; nothing is
    // shown.
    if (translation.raiseInstead) throw Error(translation.text);
    if (!showMsg || translation.neverShown) return;
    switch (translation.icon) {
        case platform::MessageIcon::Error:
            platform::showError(ui_, translation.text, translation.caption);
            break;
        case platform::MessageIcon::Warning:
            platform::showWarning(ui_, translation.text, translation.caption);
            break;
        case platform::MessageIcon::Information:
            platform::showInformation(ui_, translation.text, translation.caption);
            break;
        // Other icons go straight to showMessage with the text prepared by messageBoxText.
        default:
            ui_.showMessage(platform::messageBoxText(translation.text), translation.caption, translation.icon);
            break;
    }
}

}  // namespace ovidat::app
