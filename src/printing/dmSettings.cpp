/*
 * Loads the printed-copy settings from an XML document with a SETTINGS root and answers lookups on
 * them. parse reads the MAIN, TABLES, FIELD_TYPES, FIELDS and CAPTIONS sections into flat vectors
 * and takes defaults for absent attributes; builtIn does the same with the document stored as a
 * program resource. The lookup methods scan these vectors linearly and fall back to fixed
 * defaults. composeCaption combines caption elements with document values into caption lines.
 */
#include "printing/dmSettings.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/Resources.h"
#include "common/XmlDocument.h"

namespace ovidat::printing {

TdmSettings TdmSettings::builtIn()
{
    const auto text = common::Resources::find("PrintSettings_xml");
    if (!text) throw Error("Настройки печатной копии не найдены в программе");
    return parse(*text);
}

TdmSettings TdmSettings::parse(std::string_view text)
{
    const common::XmlDocument document = common::XmlDocument::parse(text);
    const common::XmlNode root = document.root();
    if (!root || root.name() != "SETTINGS") throw Error("Настройки печатной копии некорректны");
    TdmSettings settings;
    // Missing attributes take defaults: 0 for numbers, empty text, and role 18 for a field without
    // TYPE; a flag counts as set only when it equals 1.
    for (const common::XmlNode row : root.firstChild("MAIN").children("row"))
        settings.main_.push_back({static_cast<int>(row.attributeInt("ID", 0)), row.attribute("NAME", ""),
                                  row.attribute("DESCRIPTION", ""), static_cast<long>(row.attributeInt("VALUE", 0))});
    for (const common::XmlNode row : root.firstChild("TABLES").children("row"))
        settings.tables_.emplace_back(row.attribute("NAME", ""), row.attributeInt("ACTIVE", 0) == 1);
    for (const common::XmlNode row : root.firstChild("FIELD_TYPES").children("row"))
        settings.fieldTypes_.push_back(row.attribute("NAME", ""));
    for (const common::XmlNode row : root.firstChild("FIELDS").children("row"))
        settings.fields_.push_back({row.attribute("NAME", ""), static_cast<int>(row.attributeInt("TYPE", 18))});
    for (const common::XmlNode row : root.firstChild("CAPTIONS").children("row"))
        settings.captions_.push_back({row.attribute("FIELD", ""), row.attribute("NAME", ""),
                                      row.attribute("SIGN_BEFORE", ""), row.attribute("SIGN_AFTER", ""),
                                      static_cast<int>(row.attributeInt("SIGN_ORDER", 0)),
                                      row.attributeInt("SIGN_NEW_ROW", 0) == 1});
    return settings;
}

long TdmSettings::value(std::string_view name) const
{
    // The first setting with that name wins.
    for (const MainSetting& setting : main_)
        if (setting.name == name) return setting.value;
    return 0;
}

void TdmSettings::setValue(std::string_view name, long value)
{
    // Every setting with that name is changed; an unknown name changes nothing and adds no
    // setting.
    for (MainSetting& setting : main_)
        if (setting.name == name) setting.value = value;
}

bool TdmSettings::isTableActive(std::string_view table) const
{
    for (const auto& [name, active] : tables_)
        if (name == table) return active;
    return false;
}

int TdmSettings::fieldRole(std::string_view field) const
{
    for (const FieldRole& role : fields_)
        if (role.field == field) return role.type;
    return 18;
}

CaptionElement TdmSettings::captionElement(std::string_view field) const
{
    for (const CaptionElement& element : captions_)
        if (element.field == field) return element;
    // An element with an empty name makes composeCaption skip the value.
    CaptionElement none;
    none.field = std::string(field);
    return none;
}

std::vector<std::string> TdmSettings::composeCaption(const std::vector<CaptionValue>& values) const
{
    std::vector<std::pair<CaptionElement, std::string>> items;
    for (const CaptionValue& value : values) items.emplace_back(captionElement(value.field), value.value);
    // stable_sort keeps the input order of values that share a SignOrder.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first.signOrder < b.first.signOrder; });
    std::vector<std::string> lines;
    std::string line;
    std::string pendingAfter;
    // Example: "Таблица" (SignAfter ".") with "1", then "строка" with "10", gives "Таблица 1.
    // строка 10". A SignNewRow element instead closes the line without the pending sign. The last
    // item's SignAfter is never added.
    for (const auto& [element, value] : items) {
        if (element.name.empty() || value.empty()) continue;
        if (element.signNewRow && !line.empty()) {
            lines.push_back(line);
            line.clear();
        } else if (!pendingAfter.empty() && !line.empty()) {
            line += pendingAfter;
        }
        if (!line.empty() && line.back() != ' ') line += ' ';
        // A caption word of a single space means the value stands alone, without the word or
        // SignBefore.
        line += element.name == " " ? value : element.name + element.signBefore + " " + value;
        pendingAfter = element.signAfter;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace ovidat::printing
