/*
 * Downloads an application update package from the sources a centre's signed description lists,
 * checks it against an expected digest and stores it in the database, then later extracts, checks
 * again and installs it. DownloadApplicationUpdate fetches the description, and checkDescription
 * verifies its signature and its digest. downloadFrom then picks usable sources at random and
 * hands each to attempt, which runs transfer (HTTPS from the start, other schemes resuming a
 * partial file) and checkDigest. FShowLoadProgress is forced on for the whole download while
 * fireProgress reports byte counts. ApplyUpdateApplication extracts the stored body,
 * checkStoredDigest compares it with the digest stored alongside, and then the package is
 * installed and, if requested, the program restarted.
 */
#include "workflow/update/ApplicationUpdate.h"

#include <fstream>
#include <sstream>

#include "access/AccessContext.h"
#include "common/Errors.h"
#include "crypto/CryptoService.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"
#include "platform/EventSubscriber.h"
#include "platform/FileDigest.h"
#include "platform/IErrorReporter.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "workflow/sync/ObjectCheck.h"
#include "workflow/update/AppVersion.h"
#include "workflow/update/UpdateTransfer.h"

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;

// FShowLoadProgress on for the duration of a download, restored afterwards.
class ShowProgressScope {
public:
    // The previous value is saved before the flag is forced on. The destructor restores it on
    // every exit, including exceptions.
    explicit ShowProgressScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~ShowProgressScope() { flag_ = saved_; }
    ShowProgressScope(const ShowProgressScope&) = delete;
    ShowProgressScope& operator=(const ShowProgressScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

std::string readWholeFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened throws Error rather than returning empty content.
    if (!in) throw Error("Не удалось прочитать файл " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string hostOf(const std::string& url)
{
    const auto start = url.find("://");
    // A URL without "://" yields an empty host.
    if (start == std::string::npos) return {};
    const auto end = url.find_first_of("/:?#", start + 3);
    return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

}  // namespace

// The update store is built from the same access context; the environment is moved in.
ApplicationUpdate::ApplicationUpdate(access::AccessContext& context, exchange::CentreConnection& centre,
                                     crypto::CryptoService& crypto, UpdateEnvironment environment)
    : context_(context), centre_(centre), crypto_(crypto), environment_(std::move(environment)), store_(context)
{
}

std::uint8_t ApplicationUpdate::DownloadApplicationUpdate(const std::string& expected, std::string& AMessage)
{
    ShowProgressScope progress(context_.session.FShowLoadProgress);
    AMessage.clear();
    const std::string description = centre_.ReceiveService().GetARMFullInfo();
    TARMUpdateInfo info;
    info.LoadXMLFromStr(description);
    // Any non-zero code from the description check ends the download with that code and its
    // message.
    if (const std::uint8_t refused = checkDescription(info, description, expected, AMessage); refused != 0)
        return refused;
    const auto& servers = info.ARM_UPDATE_INFO().SERVER_INFO;
    // A signed description that lists no server returns kCheckPrerequisiteMissing with the support
    // text appended.
    if (servers.empty()) {
        AMessage = std::string(kMsgNoSourcesListed) + exchange::kSupportText;
        return kCheckPrerequisiteMissing;
    }
    std::vector<std::string> urls;
    for (const auto& server : servers) urls.push_back(server.FileURL);
    return downloadFrom(urls, expected, AMessage);
}

// The description's signature (and, once verified, the digest it names). 0: go on.
std::uint8_t ApplicationUpdate::checkDescription(const TARMUpdateInfo& info, const std::string& description,
                                                 const std::string& expected, std::string& AMessage)
{
    bool verified = false;
    std::string reason;
    // Without the crypto library the description counts as unverified, with kLibraryNotFound as
    // the reason shown to the user.
    if (crypto_.EnsureCryptoApi(false)) {
        verified = crypto_.CheckSignedXmlText(description, reason);
    } else {
        reason = crypto::CryptoService::kLibraryNotFound;
    }
    if (verified) {
        // The digest comes from a separate call: a signed list naming another one means
        // that one of the two was changed on the way.
        const std::string& signedDigest = info.ARM_UPDATE_INFO().HashOriginalFile;
        // An empty signed digest is accepted, and the download's own digest check still uses
        // expected.
        if (signedDigest.empty() || signedDigest == expected) return 0;
        AMessage = kMsgDescriptionDigestDiffers;
        return kCheckFailedStop;
    }
    const std::string question =
        kMsgDescriptionNotVerified + ("\"" + reason + "\"") + "\r\n" + kMsgContinueUnverified;
    // The unattended station never installs what it could not verify.
    if (context_.session.FRunAsUpdateService || !platform::confirm(context_.ui, question)) {
        // A refusal returns kCheckAvailable with kMsgUserCancelled, so the update still counts as
        // available.
        AMessage = kMsgUserCancelled;
        return kCheckAvailable;
    }
    return 0;
}

std::uint8_t ApplicationUpdate::downloadFrom(const std::vector<std::string>& urls, const std::string& expected,
                                             std::string& AMessage)
{
    struct Candidate {
        std::string url, scheme;
    };
    std::vector<Candidate> candidates;
    // Only URLs that IsUsableUpdateUrl accepts become candidates, each with the scheme it
    // reported.
    for (const std::string& url : urls) {
        std::string scheme;
        if (IsUsableUpdateUrl(url, scheme)) candidates.push_back({url, scheme});
    }
    std::uint8_t result = 0;
    bool stop = false;
    // The loop ends on success, an abort, a stop from attempt, or when no candidates remain. A
    // source stays in the list unless attempt drops it, so it can be chosen again.
    while (!candidates.empty() && !context_.session.FAbortProcessNeed && !stop && result != kCheckDownloaded) {
        // The loop condition keeps candidates non-empty, so size() - 1 never wraps.
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        const std::size_t chosen = pick(random_);
        bool dropSource = false;
        result = attempt(candidates[chosen].url, candidates[chosen].scheme, expected, AMessage, dropSource, stop);
        if (dropSource) candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    // Reached only when every source was dropped without success, stop or abort; then
    // kMsgNoResources and kCheckFailedStop are returned.
    if (candidates.empty() && !context_.session.FAbortProcessNeed && !stop && result != kCheckDownloaded) {
        AMessage = kMsgNoResources;
        result = kCheckFailedStop;
    }
    return result;
}

std::uint8_t ApplicationUpdate::attempt(const std::string& url, const std::string& scheme, const std::string& expected,
                                        std::string& AMessage, bool& dropSource, bool& stop)
{
    const bool https = scheme == "https";
    try {
        // A transfer that returns false ends the loop. It reports a cancellation (kCheckAvailable)
        // when the abort flag is set, and kCheckPrerequisiteMissing otherwise.
        if (!transfer(url, https, expected)) {
            stop = true;
            if (context_.session.FAbortProcessNeed) {
                AMessage = kMsgUserCancelled;
                return kCheckAvailable;
            }
            AMessage = kMsgTransferFailed;
            return kCheckPrerequisiteMissing;
        }
        const std::uint8_t result = checkDigest(expected, https, AMessage, dropSource);
        // A failed check of a non-HTTPS download stops the loop. An HTTPS source leaves the loop
        // free to try again.
        if (result == kCheckFailedStop && !https) stop = true;
        return result;
    } catch (const TransferError&) {
        // The network or the server: the next source is tried.
        dropSource = true;
    } catch (...) {
        // A local failure (the file, the database) would repeat with any source.
        stop = true;
    }
    // The handler's text becomes the message for both caught cases.
    AMessage = context_.errorHandler.handleCurrent(false);
    return kCheckFailedStop;
}

// A partial file is kept only when the digest remembered in the settings equals expected.
// Otherwise it is removed and the download restarts at 0. For example, 40 MB left from a download
// with the same digest resume at offset 40 MB.
void ApplicationUpdate::prepareResume(const std::string& expected)
{
    const fs::path& file = environment_.downloadFile;
    FUpdAppPartSize = 0;
    platform::TIniStorage settings(&context_.ui);
    std::error_code ec;
    if (fs::is_regular_file(file, ec) && settings.HashApplicationUpdate() == expected) {
        FUpdAppPartSize = static_cast<std::int64_t>(fs::file_size(file));
    } else {
        fs::remove(file, ec);
    }
    // The expected digest is remembered before the transfer, so an interrupted download can be
    // matched on the next try.
    settings.setHashApplicationUpdate(expected);
}

// One transfer; true when the whole file is on disk.
bool ApplicationUpdate::transfer(const std::string& url, bool https, const std::string& expected)
{
    const fs::path& file = environment_.downloadFile;
    fs::create_directories(file.parent_path());
    const auto& params = centre_.ConnectParams();
    TransferOptions options;
    options.proxyLogin = params.ProxyLogin;
    options.proxyPassword = params.ProxyPassword;
    options.caFile = environment_.caFile;
    // Progress fires only when the received count changes. Returning false asks the client to
    // cancel once the abort flag is set, and that last event is sent as kDownloadEnd.
    options.progress = [this](std::int64_t received) {
        if (received != FUpdAppDownloadingSize) {
            FUpdAppDownloadingSize = received;
            fireProgress(context_.session.FAbortProcessNeed ? platform::kDownloadEnd : platform::kDownloadProgress, {});
        }
        return !context_.session.FAbortProcessNeed.load();
    };
    UpdateTransfer client(options);
    long status = 0;
    FUpdAppDownloadingSize = 0;
    // Only labels the start message: https, ftp when the URL starts with "ftp", and http for
    // anything else.
    const std::string scheme = https ? "https://" : url.rfind("ftp", 0) == 0 ? "ftp://" : "http://";
    const std::string start = "Загрузка файла с ресурса " + scheme + hostOf(url);
    // HTTPS never resumes. Any partial file is deleted, the fetch starts at offset 0, and success
    // also requires status 200.
    if (https) {
        std::error_code ec;
        fs::remove(file, ec);
        FUpdAppPartSize = 0;
        fireProgress(platform::kDownloadStart, start);
        if (!client.fetch(url, 0, file, true, status)) return false;
        FUpdAppFullSize = static_cast<std::int64_t>(fs::file_size(file));
        return status == 200;
    }
    prepareResume(expected);
    // A negative size means the server gave none.
    const std::int64_t size = client.remoteSize(url);
    if (size >= 0) FUpdAppFullSize = size;
    // For example, 60 bytes on disk against a remote size of 50 cannot be a part of this file, so
    // the download starts over from 0.
    if (size >= 0 && FUpdAppPartSize > FUpdAppFullSize) {
        // More on disk than the source has: not a part of this file; start afresh.
        std::error_code ec;
        fs::remove(file, ec);
        FUpdAppPartSize = 0;
    }
    // When the partial file already has the full size, no fetch happens and the file on disk is
    // only checked.
    if (size < 0 || FUpdAppPartSize < FUpdAppFullSize) {
        fireProgress(platform::kDownloadStart, start);
        if (!client.fetch(url, FUpdAppPartSize, file, false, status)) return false;
    }
    std::error_code ec;
    const auto onDisk = fs::file_size(file, ec);
    if (ec) return false;
    // Without a size from the server the digest alone decides.
    if (size < 0) FUpdAppFullSize = static_cast<std::int64_t>(onDisk);
    // The download counts as complete only when the size on disk equals the full size.
    return static_cast<std::int64_t>(onDisk) == FUpdAppFullSize;
}

// The downloaded file against the expected digest; stored when it matches. The file is
// removed afterwards either way.
std::uint8_t ApplicationUpdate::checkDigest(const std::string& expected, bool https, std::string& AMessage,
                                            bool& dropSource)
{
    const fs::path& file = environment_.downloadFile;
    // The guard removes the download on every path, including after a successful store, because
    // the body then lives in the database.
    struct RemoveFile {
        const fs::path& file;
        ~RemoveFile()
        {
            std::error_code ec;
            fs::remove(file, ec);
        }
    } remove{file};
    // A digest mismatch drops the source, so a different one is tried.
    if (platform::Md5FileDigest(file) != expected) {
        dropSource = true;
        AMessage = kMsgDigestMismatch;
        (void)https;
        return kCheckFailedStop;
    }
    const UpdateManifest manifest = ReadPackageManifest(file);
    // The package body is stored together with the manifest's version and the expected digest,
    // which ApplyUpdateApplication later checks against.
    if (!store_.InsertUpdateBody(readWholeFile(file), manifest.Version, expected)) {
        AMessage = kMsgStoreFailed;
        return kCheckFailedStop;
    }
    AMessage = kMsgDownloadDone;
    return kCheckDownloaded;
}

void ApplicationUpdate::fireProgress(std::int64_t kind, const std::string& text)
{
    // With progress display off, no event is fired and processEvents is not called.
    if (!context_.session.FShowLoadProgress) return;
    platform::TUserEvent event;
    // The first parameter counts the resumed part plus the bytes of this fetch. For example, a 40
    // MB partial plus 10 MB received reports 50 MB of FUpdAppFullSize.
    event.FirstParam = FUpdAppPartSize + FUpdAppDownloadingSize;
    event.SecondParam = FUpdAppFullSize;
    event.ThirdParam = kind;
    if (!text.empty()) event.DopParam = text;
    event.Sender = this;
    platform::EventSubscriber().FireEvent(platform::kEventDownloadProgress, event);
    if (environment_.processEvents) environment_.processEvents();
}

bool ApplicationUpdate::ExistsUpdateApplication()
{
    const std::string version = store_.GetVersionApplicationFromDB();
    // Only a strictly newer stored version counts. An empty version from the database means no
    // update.
    return !version.empty() && CompareAppVersions(version, context_.session.FVersionSoftware) == 1;
}

bool ApplicationUpdate::ApplyUpdateApplication()
{
    lastApplyError_.clear();
    try {
        // The unattended service skips the warning.
        if (!context_.session.FRunAsUpdateService) {
            platform::showWarning(context_.ui, std::string(kMsgNewVersionLoaded) + "\"" + platform::kApplicationTitle +
                                                   "\".\r\n" + kMsgInstallNow);
        }
        // The package is extracted next to the download file and removed on every exit by the
        // guard below.
        const fs::path package = environment_.downloadFile.parent_path() / kStoredPackageName;
        fs::create_directories(package.parent_path());
        struct RemoveFile {
            const fs::path& file;
            ~RemoveFile()
            {
                std::error_code ec;
                fs::remove(file, ec);
            }
        } remove{package};
        // Returns the digest stored with the body, which checkStoredDigest compares with the
        // extracted file.
        const std::string digest = store_.ExtractUpdateApplicationToFile(package);
        if (!fs::is_regular_file(package)) throw Error(kMsgUpdateFileMissing + package.parent_path().string());
        checkStoredDigest(package, digest);
        // The installed result is kept in installed_ and used for the restart.
        installed_ = InstallUpdatePackage(package, environment_.installationRoot, environment_.install);
        // The restart passes the program's arguments without "-cu".
        if (environment_.restart) {
            StartInstalledProgram(environment_.installationRoot, installed_,
                                  ArgumentsWithoutClearSwitch(environment_.arguments()));
        }
        return true;
    } catch (...) {
        // The failure text is kept in lastApplyError_ whether or not it is shown.
        const std::string text = context_.errorHandler.handleCurrent(false);
        lastApplyError_ = kMsgApplyFailed + text + "\r\n" + kMsgCloseInstances;
        // The unattended station shows nothing that waits for a person: it tries again
        // at its next run.
        if (!context_.session.FRunAsUpdateService) platform::showError(context_.ui, lastApplyError_);
        return false;
    }
}

// The package as the database holds it must be the one whose digest was checked when it
// was downloaded: anyone who can write UPDATE_BODY could otherwise place code here. A row
// that fails (changed, damaged, or stored without a digest) is removed, so that the next
// check downloads the update again instead of every start failing on it.
void ApplicationUpdate::checkStoredDigest(const fs::path& package, const std::string& digest)
{
    // An empty stored digest fails as well, since it can never equal a file digest.
    if (!digest.empty() && platform::Md5FileDigest(package) == digest) return;
    store_.ClearUpdateBody();
    throw Error(kMsgStoredDigestDiffers);
}

// Removes the old application under the installation root, when one is given. An empty root
// returns true without deleting anything, and a std::exception is shown and returns false.
bool IsSelfRunAsApplication(const fs::path& installationRoot, platform::IUserInteraction& ui)
{
    try {
        if (!installationRoot.empty()) DeleteOldApp(installationRoot);
        return true;
    } catch (const std::exception& error) {
        platform::showError(ui, kMsgSelfRunFailed + std::string(error.what()));
        return false;
    }
}

}  // namespace ovidat::workflow
