/*
 * Turns a queued document into a verdict and the verdict into a ticket. ReportDocumentProcessor
 * parses the body as XML, reads the report description, looks the template and period up in the
 * catalog, and then applies the settings' rejection lists. Each failed check appends a reason and
 * clears the accepted flag. buildTicket writes the verdict, the receive and process times and the
 * centre's contact details into a TicketRoot document.
 */
#include "DocumentProcessing.h"

#include <ctime>

#include "common/Errors.h"
#include "common/XPath.h"
#include "common/XmlDocument.h"

namespace ovidat::centre {
using common::XmlDocument;
using common::XmlNode;
using common::XPath;
namespace {

// Uses local time with whole seconds and no zone suffix, in the form YYYY-MM-DDTHH:MM:SS.
std::string xmlDateTime(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

// Takes the verdict by value and returns the changed copy. Reasons are joined with newlines, so
// two rejections give "first\nsecond" in ExtendedInfo.
DocumentVerdict rejected(DocumentVerdict verdict, const std::string& reason)
{
    verdict.accepted = false;
    if (!verdict.reasons.empty()) verdict.reasons += "\n";
    verdict.reasons += reason;
    return verdict;
}

}  // namespace

// The checks run in a fixed order: parse, description, published template, period, then the unit
// and template rejection lists. The early checks return immediately, while the two list checks can
// both add their reason to the same verdict.
DocumentVerdict ReportDocumentProcessor::process(const std::string& documentBody, const CentreSettings& settings)
{
    DocumentVerdict verdict;
    XmlDocument document;
    try {
        document = XmlDocument::parse(documentBody);
    } catch (const std::exception&) {
        // An unparsable body gives a verdict with every field empty except the reason.
        return rejected(verdict, "Документ не является отчетом: его не удалось разобрать.");
    }
    const XmlNode description = XPath::selectSingle(document, "/REPORT_ROOT/REPORT/DESCRIPTION");
    if (!description) return rejected(verdict, "Документ не является отчетом: нет описания отчета.");
    verdict.codeESN = description.attribute("CODE_ESN", "");
    verdict.detailing = description.attribute("ID_REF", "");
    // A missing ID_FT or ID_P becomes -1, which then fails the template or period lookup.
    const std::int64_t templateId = description.attributeInt("ID_FT", -1);
    const std::int64_t periodId = description.attributeInt("ID_P", -1);
    const auto published = catalog_.findTemplate(templateId);
    // Accepted is set before the remaining checks so that any later rejection can turn it off. The
    // fields already filled in (unit, detailing, later the form and period) stay in the ticket
    // even when it is rejected.
    verdict.accepted = true;
    if (!published) return rejected(verdict, "Макет отчета не опубликован на принимающем центре.");
    verdict.indexForm = published->description.indexft();
    const auto period = published->periodNames.find(periodId);
    if (period == published->periodNames.end()) return rejected(verdict, "Отчетный период не найден в макете.");
    verdict.periodName = period->second;
    // Both rejection rules are tested, so a unit and a template that are both listed give two
    // reasons.
    if (settings.rejectUnits.count(verdict.codeESN) > 0)
        verdict = rejected(verdict, "Отчеты этой организации не принимаются.");
    if (settings.rejectTemplates.count(templateId) > 0)
        verdict = rejected(verdict, "Отчеты по этой форме не принимаются.");
    return verdict;
}

std::string buildTicket(const DocumentVerdict& verdict, const CentreSettings& settings,
                        std::chrono::system_clock::time_point received,
                        std::chrono::system_clock::time_point processed)
{
    XmlDocument document = XmlDocument::createWithRoot("TicketRoot");
    XmlNode info = document.root().appendChild("DocInfo");
    info.setAttribute("IndexForm", verdict.indexForm);
    info.setAttribute("DetalizationValue", verdict.detailing);
    info.setAttribute("PeriodName", verdict.periodName);
    info.setAttribute("CodeESN", verdict.codeESN);
    // The result is written twice, once as the readable text constant and once as a 1/0 flag.
    info.setAttribute("FinalResult", verdict.accepted ? kAcceptedResult : kRejectedResult);
    info.setAttribute("Accepted", verdict.accepted ? "1" : "0");
    info.setAttribute("ProcessDate", xmlDateTime(processed));
    info.setAttribute("ReceiveDate", xmlDateTime(received));
    // Empty for an accepted document, since only rejected() writes reasons.
    info.setAttribute("ExtendedInfo", verdict.reasons);
    XmlNode contact = document.root().appendChild("ContactInfo");
    contact.setAttribute("OrganizationName", settings.organizationName);
    contact.setAttribute("ContactPhone", settings.contactPhone);
    return document.toString();
}

}  // namespace ovidat::centre
