#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace ovidat::exchange {
class CentreConnection;
}
namespace ovidat::crypto {
class CryptoService;
}
namespace ovidat::platform {
class IErrorReporter;
struct SessionState;
}  // namespace ovidat::platform

namespace ovidat::workflow {

// The objects checked against the receiving centre.
enum CentreObject : int { coClock = 0, coCertificates = 1, coApplication = 2 };

// Results of an object check (shared with the certificate refresh and the update).
inline constexpr std::uint8_t kCheckNothingToDo = 0;
inline constexpr std::uint8_t kCheckAvailable = 1;
inline constexpr std::uint8_t kCheckDownloaded = 2;
inline constexpr std::uint8_t kCheckFailedStop = 254;
inline constexpr std::uint8_t kCheckPrerequisiteMissing = 255;

// The interactive window shows the results as -2, -1, 0, 1, 2; its texts.
int ShownCheckResult(std::uint8_t result);
std::string CheckResultText(std::uint8_t result);

// The system clock: read it, and set it where the process is allowed to.
class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
    // Sets the clock; false with the reason when the system refused.
    virtual bool set(std::chrono::system_clock::time_point utc, std::string& reason) = 0;
};
// The real clock (clock_settime; needs CAP_SYS_TIME).
class SystemClock : public ISystemClock {
public:
    std::chrono::system_clock::time_point now() override;
    bool set(std::chrono::system_clock::time_point utc, std::string& reason) override;
};

// Is the candidate version newer than the running one (CompareAppVersions)?
bool IsNewerVersion(const std::string& candidate, const std::string& running);

// The check of the three objects at the centre: the clock, the certificate
// list and the application version.
class ObjectCheck {
public:
    ObjectCheck(exchange::CentreConnection& centre, crypto::CryptoService& crypto, platform::SessionState& session,
                platform::IErrorReporter& errors, ISystemClock& clock);

    // The busy cursor around a check (on, off); absent: none.
    void setBusy(std::function<void(bool)> busy) { busy_ = std::move(busy); }
    // The download of an available application update (expected digest, message) → the
    // object check's result; absent: an available update is only reported.
    using Download = std::function<std::uint8_t(const std::string& expected, std::string& message)>;
    void setDownload(Download download) { download_ = std::move(download); }

    std::uint8_t CheckAndUpdateObjectFromRecivingCenter(int object, bool AForce, bool AShowMessage, bool AApply,
                                                         std::string& AMessage);

private:
    std::uint8_t checkClock(bool apply, std::string& message);
    std::uint8_t checkCertificates(bool force, bool showMessage, bool apply, std::string& message);
    std::uint8_t checkApplication(bool apply, std::string& message);
    std::uint8_t failed(bool showMessage, std::string& message);

    exchange::CentreConnection& centre_;
    crypto::CryptoService& crypto_;
    platform::SessionState& session_;
    platform::IErrorReporter& errors_;
    ISystemClock& clock_;
    std::function<void(bool)> busy_;
    Download download_;
};

inline constexpr const char* kMsgClockInSync = "Синхронизация не требуется.";
inline constexpr const char* kMsgClockSet =
    "Локальные дата и время синхронизированы с датой и временем принимающего центра на %s.";
inline constexpr const char* kMsgClockDiffers =
    "Локальные дата и время не совпадают с датой и временем на принимающем центре. Дата и время на ПЦ: %s.";
inline constexpr const char* kMsgClockNotSet =
    "Не удалось установить системные дата и время (%s). Дата и время на ПЦ: %s.";
inline constexpr const char* kMsgNoAppUpdate = "Обновление не требуется. (Версия ПО на ПЦ: ";
inline constexpr const char* kMsgAppUpdateAvailable = "Доступна новая версия ПО: %s.";

}  // namespace ovidat::workflow
