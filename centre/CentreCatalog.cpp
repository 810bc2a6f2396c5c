/*
 * Reads what the centre publishes from its data folder: template XML files under templates/,
 * active periods from periods.ini, application, notification and classifier settings from
 * centre.ini, and certificate files from a folder. reloadTemplates and reloadApplication build
 * complete new values without holding the lock, then move them in under mutex_, so templates,
 * findTemplate, activePeriods and application return copies of one consistent state. notification,
 * uploadTime, classifierVersion and classifierFile instead read centre.ini on every call and touch
 * no shared state. Malformed numbers and unreadable files raise Error.
 */
#include "CentreCatalog.h"

#include <openssl/evp.h>

#include <algorithm>
#include <ctime>
#include <sstream>
#include <fstream>

#include "platform/FileDigest.h"
#include "platform/IniFile.h"
#include "common/Errors.h"
#include "common/XPath.h"
#include "common/XmlDocument.h"

namespace ovidat::centre {
namespace fs = std::filesystem;
namespace wire = exchange::wire;
using common::XmlDocument;
using common::XmlNode;
using common::XPath;
using Milliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

namespace {

// Accepts only text that stoll consumes completely: "12" gives 12, while "12a" or "" throw;
// stoll's own invalid or out-of-range exceptions become the same Error naming what.
std::int64_t toInt64(const std::string& text, const std::string& what)
{
    try {
        std::size_t used = 0;
        const std::int64_t value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw Error(what + ": \"" + text + "\" is not a number");
}

// A missing key and an unparsable value both give the zero time rather than an error; a parsed
// time is truncated to milliseconds.
Milliseconds iniTime(const platform::TIniFile& ini, const std::string& section, const std::string& key)
{
    const auto text = ini.ReadValue(section, key);
    if (!text) return Milliseconds{};
    const auto parsed = platform::parseDateTime(*text);
    if (!parsed) return Milliseconds{};
    return Milliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(parsed->time_since_epoch()));
}

// Each digest byte becomes two lower-case hex digits, high nibble first, e.g. 0xA3 gives "a3", so
// SHA-256 yields 64 characters.
std::string sha256Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// The error_code overload leaves a missing or unreadable folder as an empty list instead of
// throwing; sorting makes the order independent of the directory listing, which keeps lists and
// hashes stable. extension includes the dot, e.g. ".xml".
std::vector<fs::path> sortedFiles(const fs::path& folder, const std::string& extension = {})
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// An empty setting gives an empty path, which callers treat as not configured.
fs::path inFolder(const fs::path& folder, const std::string& relative)
{
    return relative.empty() ? fs::path() : folder / fs::path(relative).lexically_normal();
}

}  // namespace

// Opens at the end to learn the size, allocates once, seeks back and reads everything; a failed
// tellg (-1) is clamped to 0, and an empty file yields an empty string.
std::string readWholeFile(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) throw Error("Cannot read " + file.string());
    const std::streamoff size = stream.tellg();
    std::string content(static_cast<std::size_t>(std::max<std::streamoff>(size, 0)), '\0');
    stream.seekg(0);
    if (!stream.read(content.data(), static_cast<std::streamsize>(content.size())))
        throw Error("Cannot read " + file.string());
    return content;
}

// Each regular file, in sorted path order, becomes one CertData; the ".crl" comparison is
// case-sensitive, so type 1 only for that exact extension.
wire::BinaryArray FolderCertificateFiles::files() const
{
    wire::BinaryArray array;
    for (const fs::path& file : sortedFiles(folder_)) {
        wire::CertData* item = array.add_items();
        item->set_filename(file.filename().string());
        item->set_filebody(readWholeFile(file));
        item->set_filetype(file.extension() == ".crl" ? 1 : 0);
    }
    return array;
}

// For each file the input is name, NUL, body length in decimal, NUL, body, so renaming, adding,
// removing or editing any file changes the digest.
std::string FolderCertificateFiles::filesHash() const
{
    std::string all;
    const wire::BinaryArray array = files();
    for (const auto& item : array.items())
        all += item.filename() + '\0' + std::to_string(item.filebody().size()) + '\0' + item.filebody();
    return sha256Hex(all);
}

// Throws when DESCRIPTION is absent, or when ID_FT, VER_NUMBER or any period's ID_P is not an
// integer; VER_NUMBER is narrowed to 32 bits by a plain cast.
PublishedTemplate describeTemplate(const fs::path& file)
{
    const XmlDocument document = XmlDocument::parseFile(file);
    const XmlNode description = XPath::selectSingle(document, "/TEMPLATE_ROOT/TEMPLATE_GSN/DESCRIPTION");
    if (!description) throw Error(file.string() + " is not a template document");
    const auto attribute = [&](const char* name) { return XPath::stringValue(description, std::string("@") + name); };
    PublishedTemplate published;
    published.file = file;
    published.description.set_templateid(toInt64(attribute("ID_FT"), file.string()));
    published.description.set_indexft(attribute("INDEX_FT"));
    published.description.set_nameft(attribute("NAME_FT"));
    published.description.set_periodft(XPath::stringValue(document, "/TEMPLATE_ROOT/TEMPLATE_GSN/PERIOD_TYPE/@NAME_PT"));
    published.description.set_template_ver(static_cast<std::int32_t>(toInt64(attribute("VER_NUMBER"), file.string())));
    published.description.set_indextemplate(attribute("INDEX_TEMPLATE"));
    // A repeated ID_P keeps the name of its last PERIOD element.
    for (const XmlNode& period : XPath::select(document, "/TEMPLATE_ROOT/TEMPLATE_GSN/PERIOD_TYPE/PERIOD"))
        published.periodNames[toInt64(XPath::stringValue(period, "@ID_P"), file.string())] =
            XPath::stringValue(period, "@NAME_P");
    return published;
}

CentreCatalog::CentreCatalog(fs::path dataFolder) : folder_(std::move(dataFolder)) {}

// A file that fails to parse throws before the lock is taken, leaving the previous templates and
// periods in place. Withdrawn templates are still parsed, then dropped; when two files share an ID
// the later one in sorted order wins.
void CentreCatalog::reloadTemplates(const std::set<std::int64_t>& withdrawn)
{
    std::map<std::int64_t, PublishedTemplate> templates;
    for (const fs::path& file : sortedFiles(folder_ / "templates", ".xml")) {
        PublishedTemplate published = describeTemplate(file);
        const std::int64_t id = published.description.templateid();
        if (withdrawn.count(id) == 0) templates[id] = std::move(published);
    }
    wire::TemplatePeriodList periods;
    const platform::TIniFile ini((folder_ / "periods.ini").string());
    for (const std::string& key : ini.ReadSection("ActivePeriods")) {
        const std::int64_t templateId = toInt64(key, "periods.ini");
        std::string list = ini.ReadString("ActivePeriods", key, "");
        // Lists may be separated by commas, spaces or both: "1, 2,3" becomes "1  2 3" and yields
        // periods 1, 2 and 3 for the key's template.
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream stream(list);
        for (std::string period; stream >> period;) {
            wire::TemplatePeriod* item = periods.add_items();
            item->set_id_ft(templateId);
            item->set_id_p(toInt64(period, "periods.ini"));
        }
    }
    // Both members change under one lock, so no reader sees templates of one reload paired with
    // periods of another.
    std::lock_guard lock(mutex_);
    templates_ = std::move(templates);
    periods_ = std::move(periods);
}

void CentreCatalog::reloadApplication()
{
    const platform::TIniFile ini((folder_ / "centre.ini").string());
    ApplicationInfo info;
    info.version = ini.ReadString("Application", "Version", "");
    // An unset or absent executable leaves the hash empty rather than failing.
    const fs::path executable = inFolder(folder_, ini.ReadString("Application", "Executable", ""));
    if (!executable.empty() && fs::exists(executable)) info.hash = platform::Md5FileDigest(executable);
    const fs::path description = inFolder(folder_, ini.ReadString("Application", "Description", ""));
    if (!description.empty() && fs::exists(description)) {
        info.description = readWholeFile(description);
        // The file time is converted to system time, cut to whole seconds and formatted as UTC
        // "YYYY-MM-DDTHH:MM:SS" with no zone suffix.
        const auto stamp = std::chrono::file_clock::to_sys(fs::last_write_time(description));
        const std::time_t seconds = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(stamp));
        std::tm parts{};
        gmtime_r(&seconds, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
        info.linkListUpdateTime = text;
    }
    std::lock_guard lock(mutex_);
    application_ = std::move(info);
}

// Copies, in ascending template ID order, since templates_ is a map.
std::vector<PublishedTemplate> CentreCatalog::templates() const
{
    std::lock_guard lock(mutex_);
    std::vector<PublishedTemplate> list;
    for (const auto& [id, published] : templates_) list.push_back(published);
    return list;
}

std::optional<PublishedTemplate> CentreCatalog::findTemplate(std::int64_t id) const
{
    std::lock_guard lock(mutex_);
    const auto found = templates_.find(id);
    if (found == templates_.end()) return std::nullopt;
    return found->second;
}

wire::TemplatePeriodList CentreCatalog::activePeriods() const
{
    std::lock_guard lock(mutex_);
    return periods_;
}

ApplicationInfo CentreCatalog::application() const
{
    std::lock_guard lock(mutex_);
    return application_;
}

// Reading centre.ini on every call serves an edited notification without a reload; an absent file
// leaves the message empty.
Notification CentreCatalog::notification() const
{
    const platform::TIniFile ini((folder_ / "centre.ini").string());
    Notification notification;
    const fs::path file = inFolder(folder_, ini.ReadString("Notification", "File", ""));
    if (!file.empty() && fs::exists(file)) notification.message = readWholeFile(file);
    notification.date = iniTime(ini, "Notification", "Date");
    return notification;
}

// The key is the classifier name plus "Time", e.g. "OV" reads OVTime in [Classifiers].
Milliseconds CentreCatalog::uploadTime(const std::string& classifier) const
{
    return iniTime(platform::TIniFile((folder_ / "centre.ini").string()), "Classifiers", classifier + "Time");
}

std::string CentreCatalog::classifierVersion() const
{
    return platform::TIniFile((folder_ / "centre.ini").string()).ReadString("Classifiers", "Version", "");
}

// An empty string both when the setting is unset and when the named file does not exist.
std::string CentreCatalog::classifierFile() const
{
    const fs::path file =
        inFolder(folder_, platform::TIniFile((folder_ / "centre.ini").string()).ReadString("Classifiers", "File", ""));
    return !file.empty() && fs::exists(file) ? readWholeFile(file) : std::string();
}

}  // namespace ovidat::centre
