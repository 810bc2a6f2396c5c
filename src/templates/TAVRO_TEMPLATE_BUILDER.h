#pragma once

#include <memory>
#include <string_view>

#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "templates/TAVRO_Template.h"
#include "templates/TemplateStructure.h"

namespace ovidat::templates {

// Turns a template document into TTAVRO_Template (dictionaries by table number,
// row code, leaf graph number, position code and unit code) for the CSV import.
class TTAVRO_TEMPLATE_BUILDER {
public:
    // Parses the template text; raises XmlParseError when it is not well-formed.
    void SetXml(std::string_view text);
    // Builds the template objects from the parsed document. Raises TemplateBuildError for
    // duplicate table numbers, row codes, graph identifiers, position codes or unit codes,
    // for units of a position that the list does not hold, for a graph whose parent comes
    // later, and for whatever CheckTemplateStructure refuses.
    void BuildTemplate();

    // The built template; null before a successful BuildTemplate.
    const TTAVRO_Template* Template() const { return fTAVRO_Template.get(); }

private:
    common::XmlDocument fXml_template;
    std::unique_ptr<TTAVRO_Template> fTAVRO_Template;
};

}  // namespace ovidat::templates
