// The ticket reader: a ticket document from the receiving centre (TTicket) and its
// dateTime texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "reports/Ticket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    try {
        reports::TTicket ticket;
        ticket.OpenDataPacket(common::XmlDocument::parse(std::string(reinterpret_cast<const char*>(data), size)));
        reports::SplitTicketDateTime(ticket.ProcessDate());
        reports::SplitTicketDateTime(ticket.ReceiveDate());
    } catch (const Error&) {
    }
    return 0;
}
