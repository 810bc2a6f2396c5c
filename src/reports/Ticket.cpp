/*
 * Loads a receipt document's DocInfo and optional ContactInfo attributes into one flat record.
 * SplitTicketDateTime reformats its dateTime texts for display. OpenDataPacket resets the record
 * before reading, so missing attributes read as empty.
 */
#include "reports/Ticket.h"

#include <cctype>

#include "common/Errors.h"
#include "common/XPath.h"
#include "reports/ReportFields.h"

namespace ovidat::reports {

void TTicket::OpenDataPacket(const common::XmlDocument& document)
{
    *this = TTicket();
    common::XPath xpath(document);
    const common::XmlNode info = xpath.selectNode("/TicketRoot/DocInfo");
    if (!info) throw ReportFormatError("В документе квитанции не найден элемент <TicketRoot>/<DocInfo>");
    IndexForm_ = info.attribute("IndexForm", "");
    DetalizationValue_ = info.attribute("DetalizationValue", "");
    PeriodName_ = info.attribute("PeriodName", "");
    CodeESN_ = info.attribute("CodeESN", "");
    FinalResult_ = info.attribute("FinalResult", "");
    ExtendedInfo_ = info.attribute("ExtendedInfo", "");
    ProcessDate_ = info.attribute("ProcessDate", "");
    ReceiveDate_ = info.attribute("ReceiveDate", "");
    const std::string accepted = info.attribute("Accepted", "");
    // An Accepted attribute overrides the text: "1" gives true, and any other value gives false
    // even when FinalResult equals kAcceptedText. Without it, only an exact match of that text
    // gives true.
    FinalResultAsBoolean_ = accepted.empty() ? FinalResult_ == kAcceptedText : accepted == "1";
    // ContactInfo is optional; without it both contact texts stay empty.
    if (const common::XmlNode contact = xpath.selectNode("/TicketRoot/ContactInfo")) {
        OrganizationName_ = contact.attribute("OrganizationName", "");
        ContactPhone_ = contact.attribute("ContactPhone", "");
    }
    active_ = true;
}

TicketDateTime SplitTicketDateTime(const std::string& text)
{
    // YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm|-hh:mm]
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return {};
    // Only the separator positions and these digit positions are checked. Characters after the
    // nineteenth are ignored, whatever they are.
    for (const std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U, 11U, 12U, 14U, 15U, 17U, 18U})
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return {};
    // The day comes from offsets 8 to 9, the month from 5 to 6, the year from 0 to 3, and the time
    // from 11 to 12, 14 to 15 and 17 to 18.
    return {text.substr(8, 2) + "." + text.substr(5, 2) + "." + text.substr(0, 4),
            text.substr(11, 2) + ":" + text.substr(14, 2) + ":" + text.substr(17, 2)};
}

}  // namespace ovidat::reports
