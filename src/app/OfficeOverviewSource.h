#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/TemplateList.h"
#include "workflow/OfficeOverview.h"

namespace ovidat::templates {
class TemplateDocument;
}  // namespace ovidat::templates

namespace ovidat::app {

class TDataBaseDataModule;

// What the office overview window reads: the templates whose documents are stored, the
// period types of one of them and the overview of its reports. Template documents are
// read once per window and kept.
class OfficeOverviewSource {
public:
    explicit OfficeOverviewSource(TDataBaseDataModule& dataModule);
    ~OfficeOverviewSource();

    // The templates of the template list whose documents are stored.
    std::vector<reports::TemplateListItem> templates() const;
    // (ID_PT, NAME_PT) of the template's period types; empty when its document is not stored.
    std::vector<std::pair<std::int64_t, std::string>> periodTypes(std::int64_t idFt);
    // The overview of the template's reports, of one period type unless idPt is -1.
    workflow::OfficeOverview load(std::int64_t idFt, std::int64_t idPt);

private:
    const templates::TemplateDocument* document(std::int64_t idFt);

    TDataBaseDataModule& dataModule_;
    std::map<std::int64_t, std::unique_ptr<templates::TemplateDocument>> documents_;
};

}  // namespace ovidat::app
