/*
 * Owns a parsed template document and the datasets projected from it, behind a pointer to Impl, so
 * a move leaves the source with a null impl_. A non-null document is projected and
 * structure-checked in the constructor; otherwise datasets() projects on demand.
 */
#include "templates/TemplateDocument.h"

#include "templates/TemplateStructure.h"

namespace ovidat::templates {

struct TemplateDocument::Impl {
    common::XmlDocument document;
    // Marked mutable so the const datasets() can cache a projection it makes on demand.
    mutable std::shared_ptr<const TemplateDatasets> datasets;
};

TemplateDocument::TemplateDocument() : impl_(std::make_unique<Impl>()) {}
TemplateDocument::TemplateDocument(common::XmlDocument document) : impl_(std::make_unique<Impl>())
{
    impl_->document = std::move(document);
    // Every loader checks the structure before anything walks the template's trees.
    if (impl_->document.isNull()) return;
    // If CheckTemplateStructure throws, construction fails and no unchecked datasets are kept.
    auto datasets = projectTemplate(impl_->document.handle());
    CheckTemplateStructure(*datasets);
    impl_->datasets = std::move(datasets);
}
TemplateDocument::~TemplateDocument() = default;
TemplateDocument::TemplateDocument(TemplateDocument&&) noexcept = default;
TemplateDocument& TemplateDocument::operator=(TemplateDocument&&) noexcept = default;

TemplateDocument TemplateDocument::parse(std::string_view text)
{
    return TemplateDocument(common::XmlDocument::parse(text));
}

TemplateDocument TemplateDocument::load(const std::filesystem::path& file)
{
    return TemplateDocument(common::XmlDocument::parseFile(file));
}

bool TemplateDocument::loaded() const
{
    return impl_ != nullptr && !impl_->document.isNull();
}

std::shared_ptr<const TemplateDatasets> TemplateDocument::datasets() const
{
    // A moved-from document answers fresh empty datasets on every call, without caching them.
    if (impl_ == nullptr) return projectTemplate(nullptr);
    // Reached only when the constructor stored no projection. This path does not call
    // CheckTemplateStructure.
    if (impl_->datasets == nullptr) impl_->datasets = projectTemplate(impl_->document.handle());
    return impl_->datasets;
}

const common::XmlDocument& TemplateDocument::xml() const
{
    static const common::XmlDocument none;
    return impl_ == nullptr ? none : impl_->document;
}

}  // namespace ovidat::templates
