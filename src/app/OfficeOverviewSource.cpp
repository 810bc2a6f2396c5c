/*
 * Serves the office overview window from the data module by filtering the template list, parsing
 * each template's stored XML on first request and keeping the result per template id. Period types
 * and the overview are then built from that kept document, and a template without stored XML is
 * also remembered, as a null entry.
 */
#include "app/OfficeOverviewSource.h"

#include "app/DataBaseDataModule.h"
#include "reports/TemplateNames.h"
#include "templates/TemplateDocument.h"

namespace ovidat::app {

OfficeOverviewSource::OfficeOverviewSource(TDataBaseDataModule& dataModule) : dataModule_(dataModule) {}

OfficeOverviewSource::~OfficeOverviewSource() = default;

std::vector<reports::TemplateListItem> OfficeOverviewSource::templates() const
{
    std::vector<reports::TemplateListItem> loaded;
    // Only items whose status is Loaded are copied, in the list's own order.
    for (const auto& item : dataModule_.templateList().items()) {
        if (item.status == reports::TemplateStatus::Loaded) loaded.push_back(item);
    }
    return loaded;
}

const templates::TemplateDocument* OfficeOverviewSource::document(std::int64_t idFt)
{
    // On a miss the XML is read and parsed once, and the result is stored under the id even when
    // it is null, so later calls neither read the database again nor parse again.
    auto found = documents_.find(idFt);
    if (found == documents_.end()) {
        std::unique_ptr<templates::TemplateDocument> parsed;
        if (const auto text = reports::TemplateNames::ReadTemplateXml(dataModule_.ReadTransaction(), idFt))
            parsed = std::make_unique<templates::TemplateDocument>(templates::TemplateDocument::parse(*text));
        found = documents_.emplace(idFt, std::move(parsed)).first;
    }
    // The pointer stays valid while this object lives, because the map owns the document and no
    // entry is erased here.
    return found->second.get();
}

std::vector<std::pair<std::int64_t, std::string>> OfficeOverviewSource::periodTypes(std::int64_t idFt)
{
    std::vector<std::pair<std::int64_t, std::string>> types;
    const auto* templateDocument = document(idFt);
    if (templateDocument == nullptr) return types;
    for (const auto& type : templateDocument->datasets()->periodType) types.emplace_back(type.ID_PT, std::string(type.NAME_PT));
    return types;
}

workflow::OfficeOverview OfficeOverviewSource::load(std::int64_t idFt, std::int64_t idPt)
{
    const auto* templateDocument = document(idFt);
    // With no stored document the overview is still loaded, over a default-constructed
    // TemplateDatasets that lives until LoadOfficeOverview returns.
    const templates::TemplateDatasets empty;
    return workflow::LoadOfficeOverview(dataModule_.ReadTransaction(), idFt,
                                        templateDocument ? *templateDocument->datasets() : empty, idPt);
}

}  // namespace ovidat::app
