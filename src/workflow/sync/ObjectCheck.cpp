/*
 * Checks the clock, the certificate list and the application version against the receiving centre,
 * and can apply what it finds. CheckAndUpdateObjectFromRecivingCenter picks one private check by
 * object number, and each check returns a kCheck result with a message. Any exception, including
 * one for an unknown object, goes to failed, which classifies it, lets the error reporter build
 * the message and returns kCheckFailedStop. An application update that is found is announced by
 * event before the optional download callback runs.
 */
#include "workflow/sync/ObjectCheck.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/BusyScope.h"
#include "common/Errors.h"
#include "crypto/CryptoService.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"
#include "platform/EventSubscriber.h"
#include "platform/IErrorReporter.h"
#include "platform/SessionState.h"
#include "workflow/update/AppVersion.h"

namespace ovidat::workflow {
namespace {

constexpr std::string_view kMaintenanceText =
    "Работа с сервисом ПЦ временно не доступна. Обслуживание базы данных. Попробуйте повторить попытку немного позже.";

constexpr std::string_view kConnectionTexts[] = {
    "A connection with the server could not be established",
    "Не удается найти сервер с таким именем или адресом",
    "Не удается установить связь с сервером",
    "Invalid connection string",
    "The connection with the server was reset",
    "Unexpected error in WinInet HTTP Channel",
    "Not Found",
};

// Replaces the first %s with first and, when the pattern has a second %s, that one with second; a
// pattern with only one %s ignores second.
std::string withArgument(std::string_view pattern, const std::string& first, const std::string& second = {})
{
    std::string text(pattern);
    text.replace(text.find("%s"), 2, first);
    const auto next = text.find("%s");
    if (next != std::string::npos) text.replace(next, 2, second);
    return text;
}

// A time of the centre's clock as the system shows date and time.
std::string shownTime(exchange::ContractDateTime time)
{
    // gmtime_r breaks the value down with no time-zone shift, so the digits shown are exactly
    // those the centre sent.
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &parts);
    return text;
}

// The centre's certificate list through the receiving service.
class CentreCertificates : public crypto::ICertificateSource {
public:
    // Holds only a reference to the service, so it lives no longer than the checkCertificates call
    // that creates it.
    explicit CentreCertificates(exchange::TAVRO_ReceiveServiceSrv& service) : service_(service) {}
    std::string GetCertFilesHash() override { return service_.GetCertFilesHash(); }
    std::vector<crypto::CertData> GetCertFiles() override
    {
        std::vector<crypto::CertData> files;
        const exchange::wire::BinaryArray received = service_.GetCertFiles();
        for (const auto& item : received.items())
            files.push_back({item.filename(), item.filebody(), item.filetype()});
        return files;
    }

private:
    exchange::TAVRO_ReceiveServiceSrv& service_;
};

}  // namespace

// Maps the two failure codes to the negative values the window shows: 254 becomes -2 and 255
// becomes -1, while 0, 1 and 2 pass through unchanged.
int ShownCheckResult(std::uint8_t result)
{
    if (result == kCheckFailedStop) return -2;
    if (result == kCheckPrerequisiteMissing) return -1;
    return result;
}

std::string CheckResultText(std::uint8_t result)
{
    switch (ShownCheckResult(result)) {
    case -2: return "Ошибка при проверке, продолжение невозможно";
    case -1: return "Ошибка при проверке";
    case 0: return "Обновление не требуется";
    case 1: return "Требуется обновление";
    case 2: return "Обновление завершено";
    // Results 3 to 253 have no text.
    default: return {};
    }
}

std::chrono::system_clock::time_point SystemClock::now()
{
    return std::chrono::system_clock::now();
}

bool SystemClock::set(std::chrono::system_clock::time_point utc, std::string& reason)
{
    const auto since = utc.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec value{};
    value.tv_sec = static_cast<std::time_t>(seconds.count());
    // The part below one second goes to tv_nsec; for example, 1.25 s since the epoch gives tv_sec
    // 1 and tv_nsec 250000000.
    value.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    if (::clock_settime(CLOCK_REALTIME, &value) == 0) return true;
    const int code = errno;
    // EPERM, the refusal when the process lacks the right to set the clock, gets its own text; any
    // other error uses the system's description.
    reason = code == EPERM ? "у программы нет права изменять системное время" : std::strerror(code);
    return false;
}

bool IsNewerVersion(const std::string& candidate, const std::string& running)
{
    return CompareAppVersions(candidate, running) == 1;
}

ObjectCheck::ObjectCheck(exchange::CentreConnection& centre, crypto::CryptoService& crypto,
                         platform::SessionState& session, platform::IErrorReporter& errors, ISystemClock& clock)
    : centre_(centre), crypto_(crypto), session_(session), errors_(errors), clock_(clock)
{
}

std::uint8_t ObjectCheck::CheckAndUpdateObjectFromRecivingCenter(int object, bool AForce, bool AShowMessage,
                                                                 bool AApply, std::string& AMessage)
{
    common::BusyScope busy(busy_);
    AMessage.clear();
    try {
        switch (object) {
        case coClock: return checkClock(AApply, AMessage);
        case coCertificates: return checkCertificates(AForce, AShowMessage, AApply, AMessage);
        case coApplication: return checkApplication(AApply, AMessage);
        // An unknown object number is thrown so that it takes the same path as a remote error and
        // yields kCheckFailedStop.
        default: throw Error("Неизвестный объект проверки: " + std::to_string(object));
        }
    } catch (...) {
        // failed rethrows the active exception, so it must be called from inside this handler.
        return failed(AShowMessage, AMessage);
    }
}

std::uint8_t ObjectCheck::checkClock(bool apply, std::string& message)
{
    auto& service = centre_.ReceiveService();
    const exchange::ContractDateTime centreUtc = service.GetServerUTCTime();
    const auto local = std::chrono::time_point_cast<std::chrono::milliseconds>(clock_.now());
    // The difference is truncated to whole minutes, so up to 59 s either way counts as in sync:
    // being 50 s ahead gives 0, while 70 s ahead gives 1 and reports a difference.
    if (std::chrono::duration_cast<std::chrono::minutes>(local - centreUtc).count() == 0) {
        message = kMsgClockInSync;
        return kCheckNothingToDo;
    }
    // The message shows the centre's local time, while the comparison uses its UTC time.
    const std::string centreTime = shownTime(service.GetServerTime());
    if (!apply) {
        message = withArgument(kMsgClockDiffers, centreTime);
        return kCheckAvailable;
    }
    std::string reason;
    // The centre's time is read again: the second call took time of its own.
    if (!clock_.set(service.GetServerUTCTime(), reason)) {
        // Never reported as done: the clock still differs.
        message = withArgument(kMsgClockNotSet, reason, centreTime);
        return kCheckPrerequisiteMissing;
    }
    message = withArgument(kMsgClockSet, centreTime);
    return kCheckNothingToDo;
}

std::uint8_t ObjectCheck::checkCertificates(bool force, bool showMessage, bool apply, std::string& message)
{
    CentreCertificates source(centre_.ReceiveService());
    return crypto_.RefreshCertificateStore(source, force, showMessage, apply, message);
}

std::uint8_t ObjectCheck::checkApplication(bool apply, std::string& message)
{
    auto& service = centre_.ReceiveService();
    const std::string version = service.GetARMVerInfo();
    const std::string hash = service.GetARMHash();
    // A matching hash alone, or a version that is not newer alone, is enough to report that no
    // update is needed.
    if (CheckHashApplication(hash, session_.FHashSoftware) || !IsNewerVersion(version, session_.FVersionSoftware)) {
        message = std::string(kMsgNoAppUpdate) + version + ")";
        return kCheckNothingToDo;
    }
    // The event reaches registered handlers, such as SyncWindowRun, before any download starts.
    platform::TUserEvent event;
    event.FirstParam = coApplication;
    event.SecondParam = 1;
    event.Sender = this;
    platform::EventSubscriber().FireEvent(platform::kEventApplicationUpdateFound, event);
    // When not applying, or when no download callback is set, an available update is only reported
    // as kCheckAvailable.
    if (apply && download_) return download_(hash, message);
    message = withArgument(kMsgAppUpdateAvailable, version);
    return kCheckAvailable;
}

std::uint8_t ObjectCheck::failed(bool showMessage, std::string& message)
{
    bool connection = false;
    bool maintenance = false;
    // The active exception is rethrown here only to classify it; anything that is not a
    // RemoteCallError is left unclassified.
    try {
        throw;
    } catch (const RemoteCallError& error) {
        const std::string text = error.what();
        // Maintenance is recognised only by the exact prefixed text and also counts as a
        // connection problem; the other connection texts can match anywhere in the message.
        maintenance = text == std::string(exchange::kServerExceptionPrefix) + std::string(kMaintenanceText);
        connection = maintenance;
        for (const std::string_view part : kConnectionTexts)
            if (text.find(part) != std::string::npos) connection = true;
    } catch (...) {
    }
    if (maintenance) centre_.DisconnectFromReceivingCenter(false);
    // A connection problem is shown only outside the update service, whatever showMessage says;
    // any other error follows showMessage.
    const bool show = connection ? !session_.FRunAsUpdateService : showMessage;
    // The exception is rethrown once more so that the error reporter builds the message from the
    // same active exception.
    try {
        throw;
    } catch (...) {
        message = errors_.handleCurrent(show);
    }
    return kCheckFailedStop;
}

}  // namespace ovidat::workflow
