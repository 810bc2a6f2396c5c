#pragma once

#include <string>

#include "common/XmlDocument.h"

namespace ovidat::reports {

// The receiving centre's ticket (TicketRoot) as one record: the attributes of DocInfo and
// ContactInfo. FinalResultAsBoolean is true exactly when the centre took the report into
// processing: DocInfo/@Accepted "1" (or "0") when the ticket carries it, otherwise the
// result text "Принят в обработку". Readers yield empty texts and false before a document
// was opened or for a document without TicketRoot.
class TTicket {
public:
    static constexpr const char* kAcceptedText = "Принят в обработку";

    // Reads the ticket document; raises ReportFormatError when it is not a ticket.
    void OpenDataPacket(const common::XmlDocument& document);
    bool active() const { return active_; }

    const std::string& IndexForm() const { return IndexForm_; }
    const std::string& DetalizationValue() const { return DetalizationValue_; }
    const std::string& PeriodName() const { return PeriodName_; }
    const std::string& CodeESN() const { return CodeESN_; }
    const std::string& FinalResult() const { return FinalResult_; }
    const std::string& ExtendedInfo() const { return ExtendedInfo_; }
    const std::string& OrganizationName() const { return OrganizationName_; }
    const std::string& ContactPhone() const { return ContactPhone_; }
    // The dateTime texts as the ticket has them.
    const std::string& ProcessDate() const { return ProcessDate_; }
    const std::string& ReceiveDate() const { return ReceiveDate_; }
    bool FinalResultAsBoolean() const { return FinalResultAsBoolean_; }

private:
    bool active_ = false;
    std::string IndexForm_, DetalizationValue_, PeriodName_, CodeESN_, FinalResult_, ExtendedInfo_;
    std::string OrganizationName_, ContactPhone_, ProcessDate_, ReceiveDate_;
    bool FinalResultAsBoolean_ = false;
};

// A ticket dateTime text as "dd.mm.yyyy" and "hh:mm:ss" (the seconds without a fraction
// or zone); empty texts for a text that is not a dateTime.
struct TicketDateTime {
    std::string date;
    std::string time;
};
TicketDateTime SplitTicketDateTime(const std::string& text);

}  // namespace ovidat::reports
