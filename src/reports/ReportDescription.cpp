/*
 * Locates REPORT_ROOT/REPORT/DESCRIPTION in a report DOM, then edits or checks what that element
 * holds. The lookup accepts only a root named REPORT_ROOT with no namespace, and takes its first
 * REPORT and that element's first DESCRIPTION. The throwing lookup serves the persons check. The
 * attribute setters do nothing when DESCRIPTION is missing.
 */
#include "reports/ReportDescription.h"

#include "platform/UserInteraction.h"
#include "reports/ReportFields.h"
#include "reports/Users.h"

namespace ovidat::reports {
namespace {

common::XmlNode reportNode(const common::XmlDocument& document)
{
    if (document.isNull()) return {};
    const common::XmlNode root = document.root();
    // A root in any namespace counts as no report, so the result is a null node.
    if (!root || root.name() != "REPORT_ROOT" || !root.namespaceUri().empty()) return {};
    return root.firstChild("REPORT");
}

bool isBlank(char c)
{
    // Every control character below 0x20 counts as blank, not just the four named.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || (static_cast<unsigned char>(c) < 0x20);
}

}  // namespace

common::XmlNode findReportDescriptionNode(const common::XmlDocument& document)
{
    const common::XmlNode report = reportNode(document);
    return report ? report.firstChild("DESCRIPTION") : common::XmlNode();
}

common::XmlNode GetReportDescriptionNode(const common::XmlDocument& document)
{
    const common::XmlNode report = reportNode(document);
    if (!report) throw ReportFormatError(kReportElementMissing);
    const common::XmlNode description = report.firstChild("DESCRIPTION");
    if (!description) throw ReportFormatError(kDescriptionElementMissing);
    return description;
}

void EnsureReportUsersNode(common::XmlDocument& document)
{
    common::XmlNode description = findReportDescriptionNode(document);
    // An existing USERS element is kept as it is.
    if (description && !description.firstChild("USERS")) description.appendChild("USERS");
}

void SetReportNameESN(const std::string& codeEsn, common::XmlDocument& document, const UnitNameLookup& names)
{
    common::XmlNode description = findReportDescriptionNode(document);
    // Without a lookup, NAME_ESN is set to empty rather than left unchanged.
    if (description) description.setAttribute("NAME_ESN", names ? names(codeEsn) : std::string());
}

void SetReportTemplateHash(common::XmlDocument& document, std::string_view hash)
{
    common::XmlNode description = findReportDescriptionNode(document);
    if (description) description.setAttribute("HASH_FT", hash);
}

common::XmlDocument LoadReportBlobToDOM(std::string_view bytes)
{
    return common::XmlDocument::parse(bytes);
}

bool CheckFillCommentInReport(const std::optional<std::string>& comment, bool show, platform::IUserInteraction& ui)
{
    std::string_view text = comment ? std::string_view(*comment) : std::string_view();
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty()) return true;
    if (show) platform::showWarning(ui, kCommentMissing);
    return false;
}

bool CheckFillUsersInReport(const common::XmlDocument& document, platform::IUserInteraction& ui)
{
    TUsers users;
    // Throws ReportFormatError when REPORT or DESCRIPTION is missing, before any person is
    // checked.
    users.LoadFromDescription(GetReportDescriptionNode(document));
    return users.CheckFillRequiredFieldsForAllRecords(ui);
}

}  // namespace ovidat::reports
