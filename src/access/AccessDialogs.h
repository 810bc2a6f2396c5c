#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/AccessRecords.h"

// The dialogs of user and access administration, shown by the desktop
// application and answered by tests and the command-line tool.
namespace ovidat::access {

// "Организация (подразделение)" (TfrmESNAttr): edits the code and the name of
// the unit being inserted or edited; true with OK.
class IESNAttrDialog {
public:
    virtual ~IESNAttrDialog() = default;
    virtual bool Execute(ESNRecord& record) = 0;
};

// "Атрибуты пользователя" (TFrUserAttr): edits the user's fields. The password
// field always opens empty; the dialog sets `password` only when the user
// edited that field (an empty text then removes the password).
class IUserAttrDialog {
public:
    virtual ~IUserAttrDialog() = default;
    virtual bool Execute(UserRecord& record, std::optional<std::string>& password) = 0;
};

// "Атрибуты роли" (TFrRoleAttr): edits the role's name and description.
class IRoleAttrDialog {
public:
    virtual ~IRoleAttrDialog() = default;
    virtual bool Execute(RoleRecord& record) = 0;
};

// "Выбор функции", "Выбор роли", "Добавление функции к роли"
// (TfrSelectFuncOrRole): the chosen ids in selection order; empty when cancelled.
class ISelectFuncOrRoleDialog {
public:
    virtual ~ISelectFuncOrRoleDialog() = default;
    virtual std::vector<std::int64_t> Execute(const std::string& caption, const std::vector<SelectItem>& items) = 0;
};

// What the scope dialog offers and where it starts.
struct FTESNSelectRequest {
    bool showUnit = true;      // "Код ОКПО": functions 5 to 11 and roles
    bool showTemplate = true;  // "Макет": functions 4 to 11 and roles
    std::int64_t ID_FT = -1;
    std::string CODE_ESN;
    std::vector<ESNRecord> units;           // every row of ESN_LIST, "Все ОКПО" included
    std::vector<TemplateRecord> templates;  // every row of FORM_TEMPLATE, -1 included
};

// "Выбор макета и ОКПО" (TfrmFTESNSelect): the chosen template (-1 when none
// was chosen) and unit; nothing when cancelled.
class IFTESNSelectDialog {
public:
    virtual ~IFTESNSelectDialog() = default;
    virtual std::optional<ScopeRecord> Execute(const FTESNSelectRequest& request) = 0;
};

}  // namespace ovidat::access
