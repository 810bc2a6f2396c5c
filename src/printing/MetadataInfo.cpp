/*
 * Reads the title-sheet facts from a template document and the report facts from a report
 * document, and turns each missing node or required attribute into an ovidat::Error.
 * TMetadataInfo::read walks TEMPLATE_GSN/DESCRIPTION and PERIOD_TYPE. It takes required attributes
 * through `required` and optional ones with an empty default, then collects the submission rows.
 * TReportMeta::read walks REPORT/DESCRIPTION and its USERS child. Template and report faults carry
 * different message prefixes, so the text shows which document was malformed.
 */
#include "printing/MetadataInfo.h"

#include "common/Errors.h"

namespace ovidat::printing {

namespace {

// Prefixes `what` with the template message and never returns, so code after a failed check can
// assume the check passed.
[[noreturn]] void templateFault(const std::string& what)
{
    throw Error("Структура XML-файла макета некорректна. " + what);
}

[[noreturn]] void reportFault(const std::string& what)
{
    throw Error("Структура XML-файла отчета некорректна. " + what);
}

// Returns the attribute's text, or raises a template fault with `missing`. It is used only for the
// template, because report faults take the other prefix.
std::string required(const common::XmlNode& node, const char* name, const char* missing)
{
    const auto value = node.attribute(name);
    if (!value) templateFault(missing);
    return *value;
}

std::vector<SubmissionRecord> readSubmissions(const common::XmlNode& description)
{
    const common::XmlNode list = description.firstChild("FORM_EXTATTR");
    // A missing FORM_EXTATTR and a FORM_EXTATTR with no row children both fail, each with its own
    // message.
    if (!list) templateFault("Отсутствует информация о респондентах и сроках предоставления");
    std::vector<SubmissionRecord> records;
    for (const common::XmlNode row : list.children("row")) {
        const auto respondents = row.attribute("RESPONDENTS");
        const auto deadline = row.attribute("DEADLINE");
        // One row without RESPONDENTS or DEADLINE fails the whole read, while a missing ADDRESSEES
        // becomes an empty string.
        if (!respondents || !deadline) templateFault("Невалидная информация о респондентах и сроках предоставления");
        records.push_back({*respondents, row.attribute("ADDRESSEES", ""), *deadline});
    }
    if (records.empty()) templateFault("Невалидная информация о респондентах и сроках предоставления");
    return records;
}

}  // namespace

TMetadataInfo TMetadataInfo::read(const common::XmlDocument& templateDocument)
{
    const common::XmlNode root = templateDocument.root();
    // Each step falls back to an empty node when its parent is missing, so the single check on
    // `description` covers a missing root, TEMPLATE_GSN or DESCRIPTION.
    const common::XmlNode gsn = root ? root.firstChild("TEMPLATE_GSN") : common::XmlNode();
    const common::XmlNode description = gsn ? gsn.firstChild("DESCRIPTION") : common::XmlNode();
    if (!description) templateFault("Отсутствует описание формы ГСН");
    TMetadataInfo info;
    info.NAME_DOC = required(description, "NAME_DOC", "Отсутствует название документа");
    // Only the exact text "1" gives true; "0", "true" or any other value gives false.
    info.IS_PRIVATE = required(description, "IS_PRIVATE", "Отсутствует обязательство о конфиденциальности") == "1";
    info.NAME_FT = required(description, "NAME_FT", "Отсутствует наименование формы ГСН");
    // `gsn` is non-empty here because `description` was found under it. PERIOD_TYPE must exist,
    // but its NAME_PT may be absent and then reads as empty.
    const common::XmlNode periodType = gsn.firstChild("PERIOD_TYPE");
    if (!periodType) templateFault("Отсутствует отчетный период");
    info.PERIOD_TYPE = periodType.attribute("NAME_PT", "");
    info.INDEX_TEMPLATE = required(description, "INDEX_TEMPLATE", "Отсутствует индекс формы ГСН");
    info.INDEX_FT = description.attribute("INDEX_FT", "");
    info.OKUD_FT = required(description, "OKUD_FT", "Отсутствует код формы по ОКУД");
    info.REPEAT_TYPE = required(description, "REPEAT_TYPE", "Отсутствует информация о периодичности формы ГСН");
    info.IS_HAVE_DETAIL =
        required(description, "IS_HAVE_DETAIL", "Отсутствует признак наличия детализации формы ГСН") == "1";
    info.CODE_DET = description.attribute("CODE_DET", "");
    // The rows are read last, so a missing required attribute above is reported before any fault
    // in the submission rows.
    info.FORM_EXTATTR = readSubmissions(description);
    return info;
}

TReportMeta TReportMeta::read(const common::XmlDocument& reportDocument)
{
    const common::XmlNode root = reportDocument.root();
    const common::XmlNode report = root ? root.firstChild("REPORT") : common::XmlNode();
    const common::XmlNode description = report ? report.firstChild("DESCRIPTION") : common::XmlNode();
    // Uses the same chained fallback as the template reader, so a missing root, REPORT or
    // DESCRIPTION all end in the CODE_ESN fault.
    const auto code = description ? description.attribute("CODE_ESN") : std::nullopt;
    if (!code) reportFault("Отсутствует информация о коде ЕСН");
    TReportMeta meta;
    meta.CODE_ESN = *code;
    // ID_P is read with -1 as its default, and the check below then rejects an absent ID_P. ID_REF
    // may be absent and then stays -1.
    meta.ID_P = description.attributeInt("ID_P", -1);
    if (!description.hasAttribute("ID_P")) reportFault("Отсутствует информация об отчетном периоде");
    meta.ID_REF = description.attributeInt("ID_REF", -1);
    const common::XmlNode users = description.firstChild("USERS");
    const auto name = users ? users.attribute("NAME") : std::nullopt;
    if (!name) reportFault("Отсутствует информация об ответственном лице (Name)");
    // `users` is known to be non-empty here because `name` was found. The three contact attributes
    // are checked in order, so only the first missing one is reported.
    const auto phone = users.attribute("PHONE");
    if (!phone) reportFault("Отсутствует информация об ответственном лице (Phone)");
    const auto email = users.attribute("EMAIL");
    if (!email) reportFault("Отсутствует информация об ответственном лице (Email)");
    meta.NAME = *name;
    meta.PHONE = *phone;
    meta.EMAIL = *email;
    return meta;
}

}  // namespace ovidat::printing
