#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "workflow/update/InstallationSwap.h"
#include "workflow/update/UpdateBodyStore.h"
#include "workflow/update/UpdateDescription.h"

namespace ovidat::access {
struct AccessContext;
}
namespace ovidat::crypto {
class CryptoService;
}
namespace ovidat::exchange {
class CentreConnection;
}
namespace ovidat::platform {
class IUserInteraction;
}

// The application update (docs/update.md): the download of the package the receiving
// centre publishes, its checks and storage in UPDATE_BODY, and its application to the
// installation folder.
namespace ovidat::workflow {

struct UpdateEnvironment {
    // Where the package is downloaded to (kept between attempts for resuming).
    std::filesystem::path downloadFile;
    // The root of the installation to replace (empty: not installed from a package).
    std::filesystem::path installationRoot;
    // The program's own arguments (for the restart, without "-cu").
    std::function<std::vector<std::string>()> arguments = OwnArguments;
    // Lets the window system process pending events once (during a transfer).
    std::function<void()> processEvents;
    // Certificates trusted for https sources besides the system store (CentreCaFile).
    std::string caFile;
    InstallOptions install;
    // Start the installed program after an update was applied (the console start
    // reports the installation instead).
    bool restart = true;
};

class ApplicationUpdate {
public:
    ApplicationUpdate(access::AccessContext& context, exchange::CentreConnection& centre, crypto::CryptoService& crypto,
                      UpdateEnvironment environment);

    std::uint8_t DownloadApplicationUpdate(const std::string& expected, std::string& AMessage);
    bool ExistsUpdateApplication();
    bool ApplyUpdateApplication();
    // The message of the last apply that failed (empty after one that succeeded).
    const std::string& lastApplyError() const { return lastApplyError_; }
    // The manifest of the package the last successful apply installed.
    const UpdateManifest& installed() const { return installed_; }
    UpdateBodyStore& store() { return store_; }
    UpdateEnvironment& environment() { return environment_; }

    // The transfer's figures while it runs.
    std::int64_t FUpdAppPartSize = 0;
    std::int64_t FUpdAppDownloadingSize = 0;
    std::int64_t FUpdAppFullSize = 0;

private:
    std::uint8_t checkDescription(const TARMUpdateInfo& info, const std::string& description,
                                  const std::string& expected, std::string& AMessage);
    std::uint8_t downloadFrom(const std::vector<std::string>& urls, const std::string& expected, std::string& AMessage);
    std::uint8_t attempt(const std::string& url, const std::string& scheme, const std::string& expected,
                         std::string& AMessage, bool& dropSource, bool& stop);
    bool transfer(const std::string& url, bool https, const std::string& expected);
    void prepareResume(const std::string& expected);
    std::uint8_t checkDigest(const std::string& expected, bool https, std::string& AMessage, bool& dropSource);
    void fireProgress(std::int64_t kind, const std::string& text);
    void checkStoredDigest(const std::filesystem::path& package, const std::string& digest);

    access::AccessContext& context_;
    exchange::CentreConnection& centre_;
    crypto::CryptoService& crypto_;
    UpdateEnvironment environment_;
    UpdateBodyStore store_;
    std::mt19937 random_{std::random_device{}()};
    std::string lastApplyError_;
    UpdateManifest installed_;
};

// Early in the start: removes the previous installation's backup (none for a program not
// installed from a package). False: the message was shown, the process ends.
bool IsSelfRunAsApplication(const std::filesystem::path& installationRoot, platform::IUserInteraction& ui);

// The stored package is written here (beside the download file) to be installed.
inline constexpr const char* kStoredPackageName = "OV_Update.tar.gz";
inline constexpr const char* kMsgStoreFailed = "Не удалось сохранить обновление приложения в базе данных.";
inline constexpr const char* kMsgUserCancelled = "Действие отменено пользователем.";
inline constexpr const char* kMsgDescriptionNotVerified =
    "Не удалось проверить подлинность\r\nсписка ссылок на ресурсы для обновления приложения\r\nпо причине: ";
inline constexpr const char* kMsgContinueUnverified =
    "Продолжить загрузку обновления приложения\r\nбез проверки подлинности списка серверов?";
inline constexpr const char* kMsgNoSourcesListed =
    "На Принимающем Центре не заполнен список ссылок на ресурсы для обновления приложения.\r\n";
inline constexpr const char* kMsgTransferFailed =
    "Не удалось загрузить файл обновления приложения.\r\nПопробуйте повторить процедуру загрузки еще раз.";
inline constexpr const char* kMsgDownloadDone = "Загрузка завершена.";
inline constexpr const char* kMsgDigestMismatch =
    "Контрольная сумма загруженного файла обновления приложения не соответствует ожидаемой.\r\nПопробуйте повторить "
    "процедуру загрузки еще раз.";
inline constexpr const char* kMsgNoResources =
    "Доступных ресурсов для обновления приложения не найдено.\r\nОбновите приложение в ручном режиме. Подробную "
    "инструкцию можно найти на странице загрузки приложения на сайте Кормидона.";
inline constexpr const char* kMsgDescriptionDigestDiffers =
    "Контрольная сумма в подписанном списке ссылок на ресурсы для обновления приложения не совпадает с ожидаемой.";
inline constexpr const char* kMsgStoredDigestDiffers =
    "Контрольная сумма обновления приложения, сохранённого в базе данных, не совпадает с проверенной при его "
    "загрузке (или не была сохранена). Обновление удалено из базы данных и будет загружено заново.";
inline constexpr const char* kMsgNewVersionLoaded = "Загружена новая версия ПО ";
inline constexpr const char* kMsgInstallNow =
    "Сейчас будет произведена установка новой версии.\r\nТекущее приложение будет закрыто.";
inline constexpr const char* kMsgUpdateFileMissing = "Файл обновления не найден в папке ";
inline constexpr const char* kMsgApplyFailed = "Не удалось применить обновление приложения из-за ошибки:\r\n";
inline constexpr const char* kMsgCloseInstances = "Закройте все запущенные экземпляры приложения и повторите попытку.";
inline constexpr const char* kMsgSelfRunFailed = "Ошибка при запуске файла обновления.\r\nОригинальное сообщение об ошибке: ";

}  // namespace ovidat::workflow
