#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace ovidat::db {
class Transaction;
}
namespace ovidat::templates {
class TemplateDatasets;
}

namespace ovidat::reports {

// What the report list shows of the selected template's document: the names of its
// periods and of the positions of its detailing list, and whether it has such a list.
class TemplateNames {
public:
    TemplateNames() = default;
    explicit TemplateNames(const templates::TemplateDatasets& datasets);

    // Reads and parses the stored document of a template (LoadFormTemplateXMLFromDS);
    // empty names when the template is not listed or its document is not loaded yet.
    // A damaged document raises the parser's error.
    static TemplateNames LoadFormTemplateXMLFromDS(db::Transaction& read, std::int64_t idFT);
    // The stored bytes of a template's document; empty when there is none.
    static std::optional<std::string> ReadTemplateXml(db::Transaction& read, std::int64_t idFT);

    bool loaded() const { return loaded_; }
    bool hasDetailingList() const { return detailingList_ != -1; }
    std::int64_t detailingListId() const { return detailingList_; }
    // NAME_P of a period, NAME_REF of a detailing position; empty when unknown.
    std::string periodName(std::int64_t idP) const;
    std::string detailingName(std::int64_t idRef) const;

    // For lists built without a document (tests, benchmarks).
    void addPeriod(std::int64_t idP, std::string name) { periods_[idP] = std::move(name); }
    void addDetailing(std::int64_t idRef, std::string name) { detailing_[idRef] = std::move(name); }
    void setDetailingList(std::int64_t idRefLst) { detailingList_ = idRefLst; }

private:
    bool loaded_ = false;
    std::int64_t detailingList_ = -1;
    std::unordered_map<std::int64_t, std::string> periods_;
    std::unordered_map<std::int64_t, std::string> detailing_;
};

}  // namespace ovidat::reports
