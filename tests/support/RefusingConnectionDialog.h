#pragma once

#include <string>

#include "db/DatabaseService.h"

namespace ovidat::test {

// The connection dialog of a test: never chosen; keeps the last message it was shown.
class RefusingConnectionDialog : public db::IDatabaseConfigDialog {
public:
    bool Execute(const std::string&, const std::string& errorMessage) override
    {
        lastMessage = errorMessage;
        return false;
    }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }
    std::string lastMessage;
};

}  // namespace ovidat::test
