#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/UserInteraction.h"

// What a subsystem contributes to the program-wide error handler: the
// translation of the errors it owns. The handler that asks the branches in
// turn lives in app/ExceptionHandling.h, where every branch is visible.
namespace ovidat::platform {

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

// Replaces every occurrence of `what` (compared ignoring the case of Latin letters) by `with`.
std::string replaceIgnoringCase(std::string_view text, std::string_view what, std::string_view with);

}  // namespace ovidat::platform
