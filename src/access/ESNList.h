#pragma once

#include <string>

#include "access/AccessContext.h"
#include "access/AccessRecords.h"
#include "access/RecordList.h"

namespace ovidat::access {

class AccessRights;
class IESNAttrDialog;

inline constexpr const char* kMsgESNListEmpty = "Не заполнен справочник ОКПО.";
inline constexpr const char* kAskDeleteESN = "Удалить выбранную организацию (подразделение)?";
inline constexpr const char* kMsgESNHasReports =
    "Невозможно завершить операцию.\r\nСуществуют отчёты данной организации (подразделения).";
inline constexpr const char* kCaptionESNList = "Справочник кодов ОКПО организаций (подразделений)";

// What the unit list window offers ("Добавить", "Редактировать", "Удалить", "Обновить").
struct ESNListCommands {
    bool add = false;
    bool edit = false;
    bool remove = false;
    bool refreshVisible = false;
};
ESNListCommands ESNListCommandState(bool readOnly, bool listEmpty, bool personalMode);

// The reporting units (ESN_LIST without the seed row "Все ОКПО"): the list,
// its lookups and its maintenance. Every operation does nothing, or answers
// an empty result, while the database is not connected.
class ESNList {
public:
    ESNList(AccessContext& context, AccessRights& rights, IESNAttrDialog& dialog);

    // ESNListQuery: the units, read afresh; then focused on the code when it is given.
    void RefreshESNList(const std::string& codeEsn = {}, bool firstOnly = false);
    void CloseESNList() { ESNListQuery_.close(); }
    const RecordList<ESNRecord>& ESNListQuery() const { return ESNListQuery_; }
    RecordList<ESNRecord>& ESNListQuery() { return ESNListQuery_; }

    // Raises "Не заполнен справочник ОКПО." when no unit exists. An open list is
    // taken as it is; otherwise the first unit is read and the list closed again.
    void CheckNotEmptyESNList();
    // The unit's name, empty when there is no such unit. Read from the
    // database, so the list and its focus stay as they are.
    std::string GetNameESNByCode(const std::string& codeEsn);

    // Adds (empty code) or edits a unit through the unit dialog; needs function 2.
    // True when a unit was stored.
    bool EditESNListByCodeESN(const std::string& codeEsn);
    // Deletes the unit after the user's confirmation; needs function 2.
    bool DeleteESNListById(const std::string& codeEsn);
    // Takes the row lock on the unit in the write transaction; false when the unit is gone.
    bool LockESNListRecord(const std::string& codeEsn);

    // Whether the list window is read-only for the current user (no function 2).
    bool IsReadOnly();

private:
    ESNRecord lockedUnit(const std::string& codeEsn);
    void post(const ESNRecord& record, const std::string& oldCode);
    void refreshAfterChange(const std::string& codeEsn);

    AccessContext& context_;
    AccessRights& rights_;
    IESNAttrDialog& dialog_;
    RecordList<ESNRecord> ESNListQuery_;
};

}  // namespace ovidat::access
