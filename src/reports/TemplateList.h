#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ovidat::db {
class Transaction;
}

// The list of form templates kept in the local database, as the main window shows it.
namespace ovidat::reports {

// Loading state of a listed template.
enum class TemplateStatus {
    Listed = 1,  // known, its document not loaded yet (XML is NULL)
    Loaded = 2,
};

// One row of FORM_TEMPLATE without its documents.
struct TemplateListItem {
    std::int64_t ID_FT = -1;
    std::string INDEX_FT;
    std::string NAME_FT;
    std::string PERIOD_NAME;
    std::int64_t ID_REFLST = -1;
    int FT_VERSION = 0;
    int FORMULA_VERSION = 0;
    std::string INDEX_TEMPLATE;
    TemplateStatus status = TemplateStatus::Listed;
};

// The templates of the database (ID_FT > 0: the seed row "Все макеты" is never listed)
// with the current one. The documents themselves stay in the database until a
// template is selected.
class TemplateList {
public:
    // Re-reads the list in the given (read) transaction. With restorePosition the
    // template that was current stays current when it is still listed; otherwise,
    // and when it is gone, the first template becomes current.
    void RefreshLocalFTList(db::Transaction& read, bool restorePosition);
    void clear();

    const std::vector<TemplateListItem>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

    // The current template's ID_FT; -1 when the list is empty.
    std::int64_t currentId() const { return currentId_; }
    // Makes the template current; false (nothing changes) when it is not listed.
    bool locate(std::int64_t idFT);
    const TemplateListItem* find(std::int64_t idFT) const;
    // True when the template is listed and its document is loaded.
    bool LoadedFTByID(std::int64_t idFT) const;

    // Templates the receiving centre no longer offers, drawn apart in the lists.
    void setWithdrawn(std::set<std::int64_t> ids) { withdrawn_ = std::move(ids); }
    bool isWithdrawn(std::int64_t idFT) const { return withdrawn_.count(idFT) != 0; }

    // The list statement: every template column but the documents, and the loading state.
    static const char* const kListSql;

private:
    std::vector<TemplateListItem> items_;
    std::set<std::int64_t> withdrawn_;
    std::int64_t currentId_ = -1;
};

}  // namespace ovidat::reports
