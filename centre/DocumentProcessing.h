#pragma once

#include <chrono>
#include <string>

#include "CentreCatalog.h"
#include "CentreSettings.h"

// What the centre does with a queued document before it writes the ticket.
// The default processor reads a plain report document; a processor that
// decrypts the document and checks its signature first, and a signer for the
// ticket, are plugged in through these interfaces.
namespace ovidat::centre {

// The facts a ticket reports about one document.
struct DocumentVerdict {
    bool accepted = false;
    std::string reasons;  // why the document was not taken into processing
    std::string indexForm;
    std::string detailing;
    std::string periodName;
    std::string codeESN;
};

class IDocumentProcessor {
public:
    virtual ~IDocumentProcessor() = default;
    virtual DocumentVerdict process(const std::string& documentBody, const CentreSettings& settings) = 0;
};

// Finishes a ticket document before it is stored (e.g. signs it).
class ITicketFinisher {
public:
    virtual ~ITicketFinisher() = default;
    virtual std::string finish(std::string ticketDocument) = 0;
};

// Reads REPORT_ROOT/REPORT/DESCRIPTION of a report document and applies the
// settings' rejection rules (units, templates) and the catalog (the template must be published).
class ReportDocumentProcessor : public IDocumentProcessor {
public:
    explicit ReportDocumentProcessor(const CentreCatalog& catalog) : catalog_(catalog) {}
    DocumentVerdict process(const std::string& documentBody, const CentreSettings& settings) override;

private:
    const CentreCatalog& catalog_;
};

inline constexpr const char* kAcceptedResult = "Принят в обработку";
inline constexpr const char* kRejectedResult = "Не принят в обработку";

// The ticket document (TicketRoot) for a verdict.
std::string buildTicket(const DocumentVerdict& verdict, const CentreSettings& settings,
                        std::chrono::system_clock::time_point received,
                        std::chrono::system_clock::time_point processed);

}  // namespace ovidat::centre
