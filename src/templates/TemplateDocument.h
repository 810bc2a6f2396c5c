#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "common/XmlDocument.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::templates {

// A parsed form template document (TEMPLATE_ROOT) and, on first use, its
// metadata datasets. Every dataset object opened over the document shares the
// one projection.
class TemplateDocument {
public:
    // Parses the template text; raises XmlParseError when it is not well-formed XML.
    static TemplateDocument parse(std::string_view text);
    // Reads and parses a template file.
    static TemplateDocument load(const std::filesystem::path& file);
    // Takes over a parsed document.
    explicit TemplateDocument(common::XmlDocument document);

    TemplateDocument();
    ~TemplateDocument();
    TemplateDocument(TemplateDocument&&) noexcept;
    TemplateDocument& operator=(TemplateDocument&&) noexcept;

    // True when a document is loaded.
    bool loaded() const;
    // The metadata datasets of the document (empty datasets when nothing is loaded).
    std::shared_ptr<const TemplateDatasets> datasets() const;
    // The parsed document.
    const common::XmlDocument& xml() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Projects every metadata dataset out of a parsed template document.
std::shared_ptr<TemplateDatasets> projectTemplate(const _xmlDoc* document);

}  // namespace ovidat::templates
