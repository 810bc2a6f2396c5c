/*
 * Turns a stored ticket into an HTML page: it is parsed, its detailing value optionally blanked in
 * the parsed copy, then transformed.
 */
#include "workflow/TicketPrint.h"

#include "common/XPath.h"
#include "common/XmlDocument.h"
#include "controls/ProtocolHtml.h"
#include "platform/Folders.h"

namespace ovidat::workflow {

std::string GenerateTicket(const std::string& ticket, bool visibleDetailing,
                           const std::filesystem::path& stylesheetFile)
{
    common::XmlDocument document = common::XmlDocument::parse(ticket);
    if (!visibleDetailing) {
        // Only DocInfo's attribute is blanked; without that node the ticket prints unchanged.
        if (common::XmlNode info = common::XPath(document).selectNode("/TicketRoot/DocInfo"))
            info.setAttribute("DetalizationValue", "");
    }
    return controls::ProtocolToHtml(document, stylesheetFile);
}

std::string GenerateTicket(const std::string& ticket, bool visibleDetailing)
{
    // The stylesheet path is built from the transformation folder on each call.
    return GenerateTicket(ticket, visibleDetailing,
                          std::filesystem::path(platform::GetTransformationFolder()) / kTicketPrintStylesheetFile);
}

}  // namespace ovidat::workflow
