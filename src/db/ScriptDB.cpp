/*
 * Reads a structure-update script, decodes it to UTF-8 and splits it into lines. From those lines
 * it works out the SQL body and whether the text is an update script at all. ApplyScript reads the
 * number and comment directives and asks UPDATE_LOG whether that number is already there. If it is
 * not, the body runs through ScriptRunner in one write transaction together with the insert of its
 * UPDATE_LOG row. Any failure on that path is caught, kept as the error message and written to a
 * log file. Each Load call resets the outcome fields, so a load must come before each ApplyScript;
 * applyPendingUpdates drives one object through the built-in updates and then the folder's files.
 */
#include "db/ScriptDB.h"

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/Resources.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {

namespace {

std::string trim(const std::string& text)
{
    // Blanks are space, tab, CR and LF; an empty or all-blank text gives an empty string, e.g. "
    // ab \r\n" gives "ab".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string upper(std::string text)
{
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Replaces only the first "%s" of the pattern; a pattern without one comes back unchanged.
std::string format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const auto pos = text.find("%s");
    return pos == std::string::npos ? text : text.replace(pos, 2, value);
}

bool validUtf8(const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4; any other lead byte, such as a stray
        // continuation byte 10xxxxxx, gives 0 and fails the check.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            // Each following byte must be a continuation byte 10xxxxxx; a sequence cut off by the
            // end of the text has already failed above.
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
        }
        i += length;
    }
    return true;
}

std::string convert(const std::string& bytes, const char* from)
{
    iconv_t cd = ::iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw Error(std::string("No conversion from ") + from);
    // Allows four output bytes per input byte plus a margin, so a single iconv call converts the
    // whole text; outLeft then tells how much of the buffer went unused.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const auto result = ::iconv(cd, &in, &inLeft, &dst, &outLeft);
    ::iconv_close(cd);
    // An invalid or incomplete input sequence fails the whole conversion; the descriptor is
    // already closed by this point.
    if (result == static_cast<std::size_t>(-1)) throw Error(std::string("The text is not valid ") + from);
    out.resize(out.size() - outLeft);
    return out;
}

// The rest of the first line containing the marker, trimmed.
std::string directive(const std::vector<std::string>& lines, const std::string& marker)
{
    for (const auto& line : lines) {
        const auto pos = line.find(marker);
        // The marker may stand anywhere in the line and is matched case-sensitively, so
        // "#UpdateNumber= 12 " gives "12".
        if (pos != std::string::npos) return trim(line.substr(pos + marker.size()));
    }
    return {};
}

int parseNumber(const std::string& text)
{
    if (text.empty()) return -1;
    // Accepts an optional sign followed by digits only: "+12" gives 12, while "", "-", "1a" and "
    // 1" all give -1.
    std::size_t pos = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (pos == text.size()) return -1;
    for (std::size_t i = pos; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    }
    try {
        // Digits beyond the range of int make stoi throw, which also ends as -1.
        return std::stoi(text);
    } catch (...) {
        return -1;
    }
}

// At most `count` characters of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    // Each round moves past one lead byte and its continuation bytes, so a multi-byte character
    // counts once and the cut never splits it.
    for (std::size_t n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) >> 6) == 2) ++i;
    }
    return text.substr(0, i);
}

std::string now()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&t, &local);
    char buffer[32];
    // Local time, formatted as day.month.year hours:minutes:seconds.
    std::strftime(buffer, sizeof buffer, "%d.%m.%Y %H:%M:%S", &local);
    return buffer;
}

}  // namespace

std::string TScriptDB::decodeScriptText(const std::string& bytes)
{
    // With the first prefix the rest is already UTF-8, so the prefix is simply dropped; the other
    // two prefixes pick the UTF-16 byte order for iconv. Text without a prefix that fails the
    // UTF-8 check is read as CP1251.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
    if (bytes.rfind("\xFF\xFE", 0) == 0) return convert(bytes.substr(2), "UTF-16LE");
    if (bytes.rfind("\xFE\xFF", 0) == 0) return convert(bytes.substr(2), "UTF-16BE");
    return validUtf8(bytes) ? bytes : convert(bytes, "CP1251");
}

TScriptDB::TScriptDB(FirebirdConnection& database, Transaction& defaultTransaction, std::string logFolder,
                     std::function<void()> reconnect)
    : FDatabase(database),
      FDefaultTransaction(defaultTransaction),
      FLogFolder(std::move(logFolder)),
      FReconnect(std::move(reconnect))
{
    // Starts with no lines and no outcome, so ValidScript stays false until a Load call.
    InitParams();
}

void TScriptDB::InitParams()
{
    // Unlike clearOutcome, which the Load calls use, this also forgets the loaded lines and body.
    FScript.clear();
    FScriptBody.clear();
    FValidScript = false;
    clearOutcome();
}

void TScriptDB::clearOutcome()
{
    // -1 is the same value parseNumber returns for a missing or non-numeric number.
    FUpdateNumber = -1;
    FUpdateNumberAsString.clear();
    FUpdateComment.clear();
    FUpdateResult = false;
    FErrorMessage.clear();
}

void TScriptDB::LoadScript(std::istream* stream)
{
    clearOutcome();
    // A null stream loads nothing new; it only parses again the lines already held in FScript.
    if (stream != nullptr) {
        std::ostringstream bytes;
        // The stream is read whole as raw bytes, so all decoding happens in LoadScriptText.
        bytes << stream->rdbuf();
        LoadScriptText(bytes.str());
        return;
    }
    parse();
}

void TScriptDB::LoadScript(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    // A file that cannot be opened keeps the previous lines and validity and only clears the
    // outcome.
    if (!file) {
        clearOutcome();
        return;
    }
    LoadScript(&file);
}

void TScriptDB::LoadScriptText(const std::string& text)
{
    clearOutcome();
    FScript.clear();
    std::string decoded;
    try {
        decoded = decodeScriptText(text);
    } catch (const Error&) {
        decoded.clear();  // undecodable: an invalid script
    }
    std::string line;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char c = decoded[i];
        // CR, LF and CRLF each end a line, so "a\r\nb\n\nc" gives "a", "b", "", "c"; a trailing
        // line break adds no empty last line.
        if (c == '\r' || c == '\n') {
            FScript.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) FScript.push_back(line);
    parse();
}

void TScriptDB::parse()
{
    std::string body;
    for (const auto& line : FScript) {
        const std::string trimmed = trim(line);
        // Blank lines and lines that start with '#' after trimming, the directives included, are
        // left out of the SQL body; kept lines stay untrimmed and end with CRLF.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        body += line + "\r\n";
    }
    FScriptBody = trim(body);
    // The script is valid only when its first line, trimmed and upper-cased, is the header and at
    // least one non-comment line remains; a file holding just the header and its directives is
    // invalid.
    FValidScript =
        !FScript.empty() && upper(trim(FScript.front())) == "#UPDATESCRIPTFILE" && !FScriptBody.empty();
}

bool TScriptDB::ExistsUpdate()
{
    // Runs in its own read transaction, apart from the default one; any failure is rethrown with
    // its message text, and ApplyScript catches it.
    Transaction transaction(FDatabase, kReadTransactionParams);
    try {
        transaction.start();
        Statement query(transaction,
                        "select first 1 Count(*) IsExistsUpdate from UPDATE_LOG where UPDATE_NUMBER = :UPDATE_NUMBER");
        query.setInt64("UPDATE_NUMBER", FUpdateNumber);
        auto rows = query.open();
        // True only when the count is exactly 1.
        const bool exists = rows.next() && rows.int64("IsExistsUpdate") == 1;
        transaction.commit();
        return exists;
    } catch (const std::exception& error) {
        transaction.rollbackQuietly();
        throw Error(format(kMsgExistsCheckFailed, error.what()));
    }
}

void TScriptDB::applyBody()
{
    // Records whether the caller's default transaction was active, and commits it before the
    // reconnect.
    FOldStateTransaction = FDefaultTransaction.isActive();
    if (FOldStateTransaction) FDefaultTransaction.commit();
    FReconnect();
    Transaction update(FDatabase, kWriteTransactionParams);
    update.start();
    // In single-transaction mode the runner refuses COMMIT and ROLLBACK, so nothing in the body is
    // committed before the log insert below.
    ScriptRunner(FDatabase, update, ScriptRunner::Mode::SingleTransaction).run(FScriptBody);
    FUpdateResult = true;
    // Success is set before the insert, which shares the update transaction, so the body and its
    // log row reach the database only with the commit at the end.
    FErrorMessage = kMsgUpdateDone;
    try {
        Statement log(update,
                      "insert into UPDATE_LOG(UPDATE_NUMBER, UPDATE_COMMENT, UPDATE_TEXT, UPDATE_STATE, ERROR_MESSAGE) "
                      "values(:UPDATE_NUMBER, :UPDATE_COMMENT, :UPDATE_TEXT, :UPDATE_STATE, :ERROR_MESSAGE)");
        // The comment is cut to 250 UTF-8 characters rather than 250 bytes.
        log.setInt64("UPDATE_NUMBER", FUpdateNumber).setText("UPDATE_COMMENT", firstCharacters(FUpdateComment, 250));
        log.setText("UPDATE_TEXT", FScriptBody).setInt64("UPDATE_STATE", 1).setText("ERROR_MESSAGE", FErrorMessage);
        log.execute();
        update.commit();
    } catch (const std::exception& error) {
        // A failed insert or commit turns the result back to false.
        FUpdateResult = false;
        throw Error(format(kMsgLogInsertFailed, error.what()));
    }
}

void TScriptDB::ApplyScript()
{
    try {
        // The steps run in order: validity, directives, the duplicate check, then the number
        // check. An update already in UPDATE_LOG returns here without setting a message or writing
        // the log file.
        if (!FValidScript) throw Error(kMsgUnsupportedUpdate);
        FUpdateNumberAsString = directive(FScript, "#UpdateNumber=");
        FUpdateNumber = parseNumber(FUpdateNumberAsString);
        FUpdateComment = directive(FScript, "#UpdateComment=");
        if (ExistsUpdate()) return;
        if (FUpdateNumber == -1) {
            // A missing directive and a non-numeric one get different messages; the second quotes
            // the text as found.
            if (FUpdateNumberAsString.empty()) throw Error(kMsgNoUpdateNumber);
            throw Error(format(kMsgBadUpdateNumber, FUpdateNumberAsString));
        }
        applyBody();
    } catch (const std::exception& error) {
        // Every failure on the path ends here, including one from the duplicate check or the
        // runner; its message is kept for ErrorMessage and written to the log file.
        FUpdateResult = false;
        FErrorMessage = error.what();
        try {
            SaveToLogFile();
        } catch (...) {
            // an unwritable log folder must not stop the opening of the database
        }
    }
}

std::string TScriptDB::logFileName() const
{
    // The name uses the number as written, e.g. "42" gives OV_DBUpdate42.log in the log folder;
    // without a number directive the file is OV_DBUpdate.log.
    return (std::filesystem::path(FLogFolder) / ("OV_DBUpdate" + FUpdateNumberAsString + ".log")).string();
}

void TScriptDB::SaveToLogFile()
{
    // Header lines carry the time and the result, followed by every loaded line, directives and
    // comments included, each ending in CRLF.
    std::string text = "#Log-файл обновления базы данных ПО \"АРМ \"Ovidat\"\"\r\n#Обновление выполнялось: " + now() +
                       "\r\n#Результат обновления: " + FErrorMessage + "\r\n\r\n#Содержимое файла обновления:";
    for (const auto& line : FScript) text += "\r\n" + line;
    text += "\r\n";
    common::writeFileAtomically(logFileName(), text);
}

int TScriptDB::VersionDB()
{
    Transaction transaction(FDatabase, kReadTransactionParams);
    try {
        transaction.start();
        auto rows = Statement(transaction, "select max(U.UPDATE_NUMBER) UPDATE_NUMBER from UPDATE_LOG U "
                                           "where U.update_state = 1")
                        .open();
        // Only rows with state 1 count; when there are none the maximum is NULL and -1 is
        // returned.
        const int version = rows.next() && !rows.isNull("UPDATE_NUMBER")
                                ? static_cast<int>(rows.int64("UPDATE_NUMBER"))
                                : -1;
        transaction.commit();
        return version;
    } catch (const std::exception& error) {
        throw Error(format(kMsgVersionFailed, error.what()));
    }
}

std::string TScriptDB::VersionUpdateApp()
{
    Transaction transaction(FDatabase, kReadTransactionParams);
    try {
        transaction.start();
        auto rows =
            Statement(transaction, "select first 1 UB.\"VERSION\" UPDATE_APP_VERSION from UPDATE_BODY UB").open();
        // An empty UPDATE_BODY table gives an empty string.
        std::string version = rows.next() ? rows.text("UPDATE_APP_VERSION") : std::string();
        transaction.commit();
        return version;
    } catch (const std::exception& error) {
        throw Error(format(kMsgAppUpdateVersionFailed, error.what()));
    }
}

// The built-in updates, by resource name, in the order they are applied (the Updates
// folder's files come after them).
constexpr const char* kBuiltInUpdates[] = {"UpdateDBScript", "UpdateDBScript6"};

void applyPendingUpdates(TScriptDB& runner, const std::string& updateFolder)
{
    for (const char* name : kBuiltInUpdates) {
        // A resource that is not found loads as empty text, which parse marks invalid, so
        // ApplyScript only writes its log file.
        runner.LoadScriptText(std::string(common::Resources::find(name).value_or("")));
        runner.ApplyScript();
    }
    std::error_code ec;
    // An empty or missing folder ends the run after the built-in updates; filesystem errors go to
    // ec instead of throwing.
    if (updateFolder.empty() || !std::filesystem::is_directory(updateFolder, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(updateFolder, ec)) {
        // The extension is compared upper-cased, so ".usf" and ".USF" both match.
        if (entry.is_regular_file(ec) && upper(entry.path().extension().string()) == ".USF") {
            files.push_back(entry.path());
        }
    }
    // Paths sort as text, so "10.usf" comes before "9.usf".
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        runner.LoadScript(file.string());
        runner.ApplyScript();
        // The file is removed after its ApplyScript whatever the outcome; a failed removal is only
        // recorded in ec.
        std::filesystem::remove(file, ec);
    }
}

}  // namespace ovidat::db
