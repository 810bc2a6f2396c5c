/*
 * Exposes the single identity record of a template through typed getters that read the current
 * record: ids through readId, texts through readText, a flag through readFlag and the version
 * through readNumber.
 */
#pragma once

#include "templates/XMLDataStorage.h"

namespace ovidat::templates {

// The identity of a template (dataset FormTemplate, one record).
class TFormTemplate : public XMLDataStorage<FormTemplateRecord> {
public:
    // The storage is bound to the formTemplate dataset of TemplateDatasets, which these getters
    // read.
    TFormTemplate() : XMLDataStorage(&TemplateDatasets::formTemplate) {}

    std::int64_t ID_FT() const { return readId(&FormTemplateRecord::ID_FT); }
    std::int64_t IdPeriodType() const { return readId(&FormTemplateRecord::ID_PT); }
    std::int64_t IdRefLstDetailing() const { return readId(&FormTemplateRecord::ID_REFLST); }
    std::int64_t ID_ESNT() const { return readId(&FormTemplateRecord::ID_ESNT); }
    std::string INDEX_FT() const { return readText(&FormTemplateRecord::INDEX_FT); }
    std::string NAME_FT() const { return readText(&FormTemplateRecord::NAME_FT); }
    std::string OKUD_FT() const { return readText(&FormTemplateRecord::OKUD_FT); }
    std::string INDEX_TEMPLATE() const { return readText(&FormTemplateRecord::INDEX_TEMPLATE); }
    bool IS_HAVE_DETAIL() const { return readFlag(&FormTemplateRecord::IS_HAVE_DETAIL); }
    std::int32_t VER_NUMBER() const { return readNumber(&FormTemplateRecord::VER_NUMBER); }
};

}  // namespace ovidat::templates
