/*
 * Turns a template's parsed datasets into lookup tables of period names and of the positions of
 * its detailing list. The static loader reads the XML blob by ID_FT, parses it and hands the
 * datasets to the constructor. A template with no id or no stored document yields a default
 * object, which reports loaded() false.
 */
#include "reports/TemplateNames.h"

#include "db/ResultSet.h"
#include "db/Statement.h"
#include "templates/TemplateDatasets.h"
#include "templates/TemplateDocument.h"

namespace ovidat::reports {

TemplateNames::TemplateNames(const templates::TemplateDatasets& datasets) : loaded_(true)
{
    if (!datasets.formTemplate.empty()) {
        const std::int64_t list = datasets.formTemplate.front().ID_REFLST;
        // The list comes from the first formTemplate row only; a NULL or non-positive ID_REFLST
        // means there is no detailing list.
        detailingList_ = templates::isEmpty(list) || list <= 0 ? -1 : list;
    }
    for (const auto& period : datasets.period) {
        // Periods with an empty ID_P are skipped; a repeated ID_P keeps the last name.
        if (!templates::isEmpty(period.ID_P)) periods_[period.ID_P] = std::string(period.NAME_P);
    }
    if (detailingList_ == -1) return;
    for (const auto& position : datasets.reference) {
        // Only positions of the template's own detailing list are kept, matched by ID_REFLST.
        if (position.ID_REFLST == detailingList_) detailing_[position.ID_REF] = std::string(position.NAME_REF);
    }
}

std::optional<std::string> TemplateNames::ReadTemplateXml(db::Transaction& read, std::int64_t idFT)
{
    db::Statement query(read, "SELECT FT.XML FROM FORM_TEMPLATE FT WHERE FT.ID_FT = :ID_FT");
    query.setInt64("ID_FT", idFT);
    auto rows = query.open();
    // No row for the id and a NULL XML column both give nullopt.
    if (!rows.next() || rows.isNull(0U)) return std::nullopt;
    return rows.blob(0U);
}

TemplateNames TemplateNames::LoadFormTemplateXMLFromDS(db::Transaction& read, std::int64_t idFT)
{
    // A default object, unlike one built from datasets, has loaded_ false.
    if (idFT <= 0) return {};
    const auto bytes = ReadTemplateXml(read, idFT);
    if (!bytes) return {};
    const auto document = templates::TemplateDocument::parse(*bytes);
    return TemplateNames(*document.datasets());
}

std::string TemplateNames::periodName(std::int64_t idP) const
{
    const auto found = periods_.find(idP);
    return found == periods_.end() ? std::string() : found->second;
}

std::string TemplateNames::detailingName(std::int64_t idRef) const
{
    const auto found = detailing_.find(idRef);
    return found == detailing_.end() ? std::string() : found->second;
}

}  // namespace ovidat::reports
