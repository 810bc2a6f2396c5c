#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The update description the receiving centre hands out (GetARMFullInfo): the published
// package's version, digest, name and size, and the places it can be downloaded from,
// signed by the centre (SignInfo, checked by the crypto session).
namespace ovidat::workflow {

struct TXMLSERVER_INFO {
    std::string ProtocolType;  // "FTP" or "HTTP"
    std::string FileURL;       // ftp://, http:// or https:// address of the file
};

struct TXMLARM_UPDATE_INFO {
    std::string VersionOriginalFile;
    std::string HashOriginalFile;
    std::string ListUpdateTime;
    std::string OriginalFileName;
    std::int64_t OriginalFileSize = 0;
    std::vector<TXMLSERVER_INFO> SERVER_INFO;
};

class TARMUpdateInfo {
public:
    // Reads the description; raises Error on a text that is not one (FIsLoaded false).
    void LoadXMLFromStr(const std::string& text);
    bool FIsLoaded() const { return loaded_; }
    const TXMLARM_UPDATE_INFO& ARM_UPDATE_INFO() const { return info_; }
    // Whether the document carries the centre's signature element.
    bool HasSignInfo() const { return signed_; }

    // Largest description read (a list of addresses is a few kilobytes).
    static constexpr std::size_t kMaxTextBytes = 1U << 20;
    static constexpr std::size_t kMaxServers = 1000;

private:
    TXMLARM_UPDATE_INFO info_;
    bool loaded_ = false;
    bool signed_ = false;
};

// A download address the workstation can use: an ftp, http or https URL with a host and
// a file name at the end of its path. On success the lower-case scheme is returned in
// scheme.
bool IsUsableUpdateUrl(const std::string& url, std::string& scheme);

inline constexpr const char* kMsgNotAnUpdateDescription = "Ответ принимающего центра не является описанием обновления приложения.";

}  // namespace ovidat::workflow
