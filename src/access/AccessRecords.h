#pragma once

#include <cstdint>
#include <string>

// Rows of the user and access tables as the operations read and write them.
namespace ovidat::access {

// A reporting unit (ESN_LIST); an empty name stands for NULL.
struct ESNRecord {
    std::string CODE_ESN;
    std::string NAME;
    bool operator==(const ESNRecord&) const = default;
};

// A user (USERS) without the password, which is never read back.
struct UserRecord {
    std::int64_t ID_USER = -1;
    std::string LOGIN;
    std::string NAME;
    std::string DEPARTMENT;
    std::string NOTE;
    std::string PHONE;
    std::string EMAIL;
    bool operator==(const UserRecord&) const = default;
};

// A role (ROLES).
struct RoleRecord {
    std::int64_t ID_ROLE = -1;
    std::string NAME;
    std::string DESCRIPTION;
    bool operator==(const RoleRecord&) const = default;
};

// A function of a role (FuncOfRoleQuery).
struct FuncOfRoleRecord {
    std::int64_t ID_FUNCTION = -1;
    std::int64_t ID_ROLE = -1;
    std::string NAME;
    std::string DESCRIPTION;
};

// A form template as the scope dialog lists it.
struct TemplateRecord {
    std::int64_t ID_FT = -1;
    std::string INDEX_FT;
    std::string NAME_FT;
};

// One scope row of a right: a template (-1 all) and a unit ("Все ОКПО" all).
struct ScopeRecord {
    std::int64_t ID_FT = -1;
    std::string CODE_ESN;
    bool operator==(const ScopeRecord&) const = default;
};

// One candidate of the selection dialog ("ID", "Наименование", "Описание").
struct SelectItem {
    std::int64_t ID = -1;
    std::string NAME;
    std::string DESCRIPTION;
};

}  // namespace ovidat::access
