/*
 * Turns the receiving centre's XML answer into a TARMUpdateInfo and checks the download addresses
 * taken from it. LoadXMLFromStr first clears any earlier result. It then requires a ROOT element
 * that holds ARM_UPDATE_INFO, copies that element's attributes and at most kMaxServers SERVER_INFO
 * entries, and records whether a SignInfo element sits beside it. IsUsableUpdateUrl parses one
 * address with libcurl's URL API and accepts it only with an allowed scheme, a non-empty host and
 * a path that does not end in a folder.
 */
#include "workflow/update/UpdateDescription.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "common/XmlNode.h"

namespace ovidat::workflow {
namespace {

// Reads OriginalFileSize as a non-negative integer and gives 0 instead of throwing. Eighteen
// digits always fit std::stoll, so "123" gives 123, while "", "-5", "1e3" or a 19-digit text give
// 0.
std::int64_t sizeAttribute(const common::XmlNode& node)
{
    const std::string text = node.attribute("OriginalFileSize", "");
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(text);
}

// Frees the CURLU handle when its unique_ptr leaves scope, including on every early return of
// IsUsableUpdateUrl.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
// Owns one string that curl_url_get allocates and releases it with curl_free at scope end, so each
// early return frees the parts read so far.
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

}  // namespace

void TARMUpdateInfo::LoadXMLFromStr(const std::string& text)
{
    // The state is reset before any check, so a throw below leaves FIsLoaded false and no data
    // from an earlier description.
    loaded_ = false;
    info_ = {};
    signed_ = false;
    // The size is refused before the XML parser sees the text.
    if (text.size() > kMaxTextBytes) throw Error(kMsgNotAnUpdateDescription);
    const common::XmlDocument document = common::XmlDocument::parse(text);
    const common::XmlNode root = document.root();
    if (!root || root.name() != "ROOT") throw Error(kMsgNotAnUpdateDescription);
    const common::XmlNode info = root.firstChild("ARM_UPDATE_INFO");
    if (!info) throw Error(kMsgNotAnUpdateDescription);
    info_.VersionOriginalFile = info.attribute("VersionOriginalFile", "");
    info_.HashOriginalFile = info.attribute("HashOriginalFile", "");
    info_.ListUpdateTime = info.attribute("ListUpdateTime", "");
    info_.OriginalFileName = info.attribute("OriginalFileName", "");
    info_.OriginalFileSize = sizeAttribute(info);
    for (const common::XmlNode server : info.children("SERVER_INFO")) {
        // Servers past the limit are dropped silently rather than refused; the kept ones stay in
        // document order.
        if (info_.SERVER_INFO.size() == kMaxServers) break;
        info_.SERVER_INFO.push_back({server.attribute("ProtocolType", ""), server.attribute("FileURL", "")});
    }
    // Only the presence of SignInfo directly under ROOT is recorded here; its contents are not
    // read.
    signed_ = static_cast<bool>(root.firstChild("SignInfo"));
    loaded_ = true;
}

bool IsUsableUpdateUrl(const std::string& url, std::string& scheme)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // Empty text and anything over 4096 bytes are refused before libcurl parses anything.
    if (!parsed || url.empty() || url.size() > 4096) return false;
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    CurlText part;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part.text, 0) != CURLUE_OK) return false;
    std::string found(part.text);
    std::transform(found.begin(), found.end(), found.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (found != "http" && found != "https" && found != "ftp") return false;
    CurlText host;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK || *host.text == '\0') return false;
    CurlText path;
    if (curl_url_get(parsed.get(), CURLUPART_PATH, &path.text, 0) != CURLUE_OK) return false;
    const std::string pathText(path.text);
    // A path such as "/" or "/pkg/" names a folder and is refused; "/pkg/update.tar.gz" passes.
    if (pathText.empty() || pathText.back() == '/') return false;
    // scheme is written only on success and is left untouched on every refusal.
    scheme = found;
    return true;
}

}  // namespace ovidat::workflow
