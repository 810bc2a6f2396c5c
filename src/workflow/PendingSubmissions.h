#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/DbTimestamp.h"

namespace ovidat::workflow {

// A document the receiving centre accepted whose report row could not record it: the
// centre's identifier must not be lost, or the ticket could never be matched.
struct PendingSubmission {
    std::string documentId;  // TAVRO_GUID the centre returned
    std::int64_t ID_RPTI = -1;
    db::DbTimestamp DATE_RPTI;
    std::string CODE_ESN;
    std::int64_t ID_FT = -1;
    db::DbTimestamp DATE_SEND;
    // The report row's stored document as it was when it was sent (SHA-256, lowercase
    // hexadecimal) and the signed document the centre took; empty in records written
    // before they were kept.
    std::string reportDigest;
    std::string signedDocument;
};

// The record of such documents: one line each in a text file of the configuration folder,
// "documentId;ID_RPTI;DATE_RPTI;CODE_ESN;ID_FT;DATE_SEND;digest;signed document in base64"
// (time stamps as YYYY-MM-DD HH:MM:SS.ffff; lines of the first six fields are read too),
// rewritten whole at every change.
class PendingSubmissions {
public:
    static constexpr const char* kFileName = "PendingSubmissions";
    static constexpr const char* kExtension = "txt";

    explicit PendingSubmissions(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // Raises FileWriteError when the record cannot be written.
    void add(const PendingSubmission& submission);
    // Lines that cannot be read are skipped.
    std::vector<PendingSubmission> list() const;
    // Removes the lines of the document (the file goes when nothing is left). Raises
    // FileWriteError when the file cannot be rewritten.
    void remove(const std::string& documentId);

private:
    std::filesystem::path file_;
};

std::string TimestampText(const db::DbTimestamp& stamp);
// SHA-256 of bytes in lowercase hexadecimal.
std::string Sha256Text(const std::string& bytes);

}  // namespace ovidat::workflow
