#pragma once

#include <filesystem>
#include <string>

// The printed form of a ticket: the page the protocol window shows in ticket mode.
namespace ovidat::workflow {

// Name of the ticket's print view in the transformation folder.
inline constexpr const char* kTicketPrintStylesheetFile = "TicketPrn.xslt";
// The protocol window in ticket mode: its name (and view-state file) and caption.
inline constexpr const char* kTicketPrintWindowName = "frmTicketPrn";
inline constexpr const char* kTicketPrintCaption = "Квитанция";

// The ticket (its stored bytes) as an HTML page through the stylesheet file (normally the
// transformation folder's TicketPrn.xslt). Without a visible detailing row the detailing
// value is blanked in a copy of the document, so it is not printed; the stored bytes are
// never changed. Raises the parser's error, or the damaged-stylesheet message with the
// file's path.
std::string GenerateTicket(const std::string& ticket, bool visibleDetailing,
                           const std::filesystem::path& stylesheetFile);
// The same through the transformation folder's file.
std::string GenerateTicket(const std::string& ticket, bool visibleDetailing);

}  // namespace ovidat::workflow
