/*
 * Keeps a text-file record of documents the receiving centre accepted but the report row could not
 * record, one semicolon-separated line per document. `add`, `list` and `remove` each read the
 * whole file first. `add` and `remove` then write the full new content back through
 * `writeFileAtomically`. Time stamps go out through `TimestampText` and come back through
 * `parseTimestamp`, and the signed document is stored as base64 so that its bytes cannot break the
 * line format. `list` skips any line it cannot read rather than failing.
 */
#include "workflow/PendingSubmissions.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/AtomicFile.h"

namespace ovidat::workflow {
namespace {

// True only when all seven numbers are read; the fraction has four digits, as `TimestampText`
// writes it.
bool parseTimestamp(const std::string& text, db::DbTimestamp& stamp)
{
    return std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%4d", &stamp.year, &stamp.month, &stamp.day,
                       &stamp.hours, &stamp.minutes, &stamp.seconds, &stamp.fractions) == 7;
}

// A file that cannot be opened reads as an empty string, so a missing record behaves like an empty
// one.
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The buffer holds 4 characters per started group of 3 bytes, plus the terminating zero
// `EVP_EncodeBlock` writes; for example 5 bytes need 8 characters and one more, and the result is
// cut back to the returned length.
std::string toBase64(const std::string& bytes)
{
    if (bytes.empty()) return {};
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    text.resize(std::size_t(length));
    return text;
}

// Decoded bytes; false for a text that is not base64.
bool fromBase64(const std::string& text, std::string& bytes)
{
    bytes.clear();
    if (text.empty()) return true;
    if (text.size() % 4 != 0) return false;
    std::string decoded(3 * (text.size() / 4) + 1, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (length < 0) return false;
    std::size_t size = std::size_t(length);
    // `EVP_DecodeBlock` counts the padding as bytes, so each trailing '=' is taken off: 8
    // characters ending in "==" give 6 bytes, trimmed to 4.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;  // the padding decodes to zeros
    decoded.resize(size);
    bytes = std::move(decoded);
    return true;
}

// `getline` drops an empty last field, so a trailing ';' adds it back: "a;b;" gives "a", "b", "".
// A record with an empty digest and document ends in ";;" and still splits into 8 fields.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ';');) fields.push_back(field);
    if (!line.empty() && line.back() == ';') fields.emplace_back();
    return fields;
}

}  // namespace

// Returns an empty string when the digest fails; otherwise each of the 32 digest bytes becomes two
// hexadecimal digits, high nibble first, giving 64 characters.
std::string Sha256Text(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

// Zero-padded fields in the order `parseTimestamp` reads them back.
std::string TimestampText(const db::DbTimestamp& stamp)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%04d", stamp.year, stamp.month, stamp.day,
                  stamp.hours, stamp.minutes, stamp.seconds, stamp.fractions);
    return text;
}

void PendingSubmissions::add(const PendingSubmission& submission)
{
    // The identifier comes from the centre; it must not break the line format.
    if (submission.documentId.empty() ||
        submission.documentId.find_first_of(";\r\n") != std::string::npos)
        throw common::FileWriteError(file_, "недопустимый идентификатор документа");
    // The existing record is kept whole, and a last line without a newline is terminated so that
    // the new line does not join it.
    std::string content = readAll(file_);
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += submission.documentId + ";" + std::to_string(submission.ID_RPTI) + ";" +
               TimestampText(submission.DATE_RPTI) + ";" + submission.CODE_ESN + ";" +
               std::to_string(submission.ID_FT) + ";" + TimestampText(submission.DATE_SEND) + ";" +
               submission.reportDigest + ";" + toBase64(submission.signedDocument) + "\n";
    // A failure to create the folder is ignored here; the atomic write that follows is what fails.
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    common::writeFileAtomically(file_, content);
}

std::vector<PendingSubmission> PendingSubmissions::list() const
{
    std::vector<PendingSubmission> result;
    std::istringstream lines(readAll(file_));
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = splitFields(line);
        // Six fields are a record without digest and document; any other count is skipped.
        if (fields.size() != 6 && fields.size() != 8) continue;
        PendingSubmission item;
        item.documentId = fields[0];
        item.CODE_ESN = fields[3];
        // A non-numeric identifier makes `stoll` throw, and only that line is skipped.
        try {
            item.ID_RPTI = std::stoll(fields[1]);
            item.ID_FT = std::stoll(fields[4]);
        } catch (const std::exception&) {
            continue;
        }
        if (!parseTimestamp(fields[2], item.DATE_RPTI) || !parseTimestamp(fields[5], item.DATE_SEND)) continue;
        // Only eight-field lines carry the digest and document; a base64 text that does not decode
        // drops the whole line.
        if (fields.size() == 8) {
            item.reportDigest = fields[6];
            if (!fromBase64(fields[7], item.signedDocument)) continue;
        }
        result.push_back(std::move(item));
    }
    return result;
}

// Drops every line whose first field is the identifier, as well as empty lines. A line that is not
// empty always splits into at least one field, so `front` has a value.
void PendingSubmissions::remove(const std::string& documentId)
{
    std::istringstream lines(readAll(file_));
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || splitFields(line).front() == documentId) continue;
        kept += line + "\n";
    }
    // When no line is left, the file is deleted, and an error in deleting it is ignored.
    if (!kept.empty()) {
        common::writeFileAtomically(file_, kept);
        return;
    }
    std::error_code error;
    std::filesystem::remove(file_, error);
}

}  // namespace ovidat::workflow
