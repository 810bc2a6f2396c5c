#pragma once

#include <filesystem>
#include <string>

namespace ovidat::access {
struct AccessContext;
}

// The stored application update: the single row of UPDATE_BODY (the package's bytes, its
// version and the MD5 digest it was checked against when downloaded), shared by every
// workstation of the database.
namespace ovidat::workflow {

class UpdateBodyStore {
public:
    explicit UpdateBodyStore(access::AccessContext& context) : context_(context) {}

    // Stores the package (replacing the stored one). Inside a caller's write transaction
    // an error propagates; otherwise the transaction is started and committed here, and an
    // error is rolled back, shown and answered with false.
    bool InsertUpdateBody(const std::string& body, const std::string& version, const std::string& digest);
    // Removes the stored update (start with "-cu"); errors as InsertUpdateBody.
    bool ClearUpdateBody();
    // The stored update's version; empty when none, when the database is not open, or on
    // an error (shown).
    std::string GetVersionApplicationFromDB();
    // Writes the stored package into the file and answers the digest stored with it
    // (empty for a row stored without one); raises when there is none.
    std::string ExtractUpdateApplicationToFile(const std::filesystem::path& file);

private:
    template <typename Write>
    bool write(Write action);

    access::AccessContext& context_;
};

inline constexpr const char* kMsgNoStoredUpdate = "Не найдено обновление приложения в базе данных.";

}  // namespace ovidat::workflow
