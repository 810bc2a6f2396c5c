/*
 * Computes a template document's digest with its top-level HASH_DOC element taken out, and reads a
 * template's version number through a freshly opened form. The hash depends on a caller-supplied
 * digest function. The version needs only a loaded document.
 */
#include "reports/TemplateHash.h"

#include "common/Errors.h"
#include "templates/FormTemplate.h"

namespace ovidat::reports {

std::string GetTemplateHash(const templates::TemplateDocument& templateDocument, const DocumentDigest& digest)
{
    if (!templateDocument.loaded()) throw Error("Документ макета не загружен.");
    const common::XmlDocument& document = templateDocument.xml();
    common::XmlNode hashElement = document.root().firstChild("HASH_DOC");
    // The digest is taken without HASH_DOC, so the stored hash is not part of the text it is
    // computed from.
    if (hashElement) hashElement.remove();
    std::string hash;
    std::string error;
    // This check comes after the removal, so an empty digest still leaves the document without
    // HASH_DOC.
    if (!digest) throw Error("Не задано вычисление хэша документа.");
    if (!digest(document, hash, error)) throw Error(error);
    return hash;
}

std::int32_t GetTemplateVersion(const templates::TemplateDocument* templateDocument)
{
    if (templateDocument == nullptr || !templateDocument->loaded()) return 0;
    templates::TFormTemplate form;
    form.OpenDataPacket(*templateDocument);
    return form.VER_NUMBER();
}

}  // namespace ovidat::reports
