#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/DeploymentSettings.h"
#include "platform/IniFile.h"
#include "platform/SettingsTable.h"
#include "platform/ValueProtection.h"

// Access to the settings file Ovidat.ini of the configuration folder. Create one,
// read or write the few settings needed, drop it: every access goes to the file.
namespace ovidat::platform {

class IUserInteraction;

class TIniStorage : public TIniFile {
public:
    // Resolves the settings file and, when it does not exist yet, copies the one
    // beside the executable into the configuration folder (never overwriting).
    // ui receives the message when the configuration folder cannot be created.
    explicit TIniStorage(IUserInteraction* ui = nullptr);

    // Name of the settings file without extension, shared by every program of the installation.
    static constexpr const char* kSettingsName = "Ovidat";

    // Generic access through the settings table; the type must match the setting's.
    std::string readText(Setting setting) const;
    bool readFlag(Setting setting) const;
    int readNumber(Setting setting) const;
    DateTime readDateTime(Setting setting) const;
    void writeText(Setting setting, const std::string& value);
    void writeFlag(Setting setting, bool value);
    void writeNumber(Setting setting, int value);
    void writeDateTime(Setting setting, DateTime value);
    // Removes the key: the next read gives the default.
    void deleteValue(Setting setting);
    // The default in the form the file stores it, before protection ("1"/"0" for booleans).
    std::string defaultText(Setting setting) const;

    std::string DBName() const { return readText(Setting::DBName); }
    void setDBName(const std::string& value) { writeText(Setting::DBName, value); }
    std::string ApplicationLoginUser() const { return readText(Setting::ApplicationLoginUser); }
    void setApplicationLoginUser(const std::string& value) { writeText(Setting::ApplicationLoginUser, value); }
    std::string ApplicationDaVinci() const { return readText(Setting::ApplicationDaVinci); }
    void setApplicationDaVinci(const std::string& value) { writeText(Setting::ApplicationDaVinci, value); }
    bool RunAsUpdateService() const { return readFlag(Setting::RunAsUpdateService); }
    void setRunAsUpdateService(bool value) { writeFlag(Setting::RunAsUpdateService, value); }
    std::string UpdateDirName() const { return readText(Setting::UpdateDirName); }
    void setUpdateDirName(const std::string& value) { writeText(Setting::UpdateDirName, value); }
    DateTime LastNotificationDate() const { return readDateTime(Setting::LastNotificationDate); }
    void setLastNotificationDate(DateTime value) { writeDateTime(Setting::LastNotificationDate, value); }
    bool LoadOnStart() const { return readFlag(Setting::LoadOnStart); }
    void setLoadOnStart(bool value) { writeFlag(Setting::LoadOnStart, value); }
    bool LoadNewFormOnStart() const { return readFlag(Setting::LoadNewFormOnStart); }
    void setLoadNewFormOnStart(bool value) { writeFlag(Setting::LoadNewFormOnStart, value); }
    bool LoadUpdateFormOnStart() const { return readFlag(Setting::LoadUpdateFormOnStart); }
    void setLoadUpdateFormOnStart(bool value) { writeFlag(Setting::LoadUpdateFormOnStart, value); }
    bool IgnoreStatusOnReportSend() const { return readFlag(Setting::IgnoreStatusOnReportSend); }
    void setIgnoreStatusOnReportSend(bool value) { writeFlag(Setting::IgnoreStatusOnReportSend, value); }
    std::string CertHash() const { return readText(Setting::CertHash); }
    void setCertHash(const std::string& value) { writeText(Setting::CertHash, value); }

    bool AskBeforeExitFromApp() const { return readFlag(Setting::AskBeforeExitFromApp); }
    void setAskBeforeExitFromApp(bool value) { writeFlag(Setting::AskBeforeExitFromApp, value); }
    bool CheckPeriodIsActive() const { return readFlag(Setting::CheckPeriodIsActive); }
    void setCheckPeriodIsActive(bool value) { writeFlag(Setting::CheckPeriodIsActive, value); }
    bool VisibleCaptionButtons() const { return readFlag(Setting::VisibleCaptionButtons); }
    void setVisibleCaptionButtons(bool value) { writeFlag(Setting::VisibleCaptionButtons, value); }
    // The report editor checks the formulas while values are typed.
    bool LiveControl() const { return readFlag(Setting::LiveControl); }
    void setLiveControl(bool value) { writeFlag(Setting::LiveControl, value); }

    bool InitializedCryptoApiBeforeRun() const { return readFlag(Setting::InitializedCryptoApiBeforeRun); }
    void setInitializedCryptoApiBeforeRun(bool value) { writeFlag(Setting::InitializedCryptoApiBeforeRun, value); }
    bool LoadCrlOnStart() const { return readFlag(Setting::LoadCrlOnStart); }
    void setLoadCrlOnStart(bool value) { writeFlag(Setting::LoadCrlOnStart, value); }
    bool ForceSelectAttributeCertificate() const { return readFlag(Setting::ForceSelectAttributeCertificate); }
    void setForceSelectAttributeCertificate(bool value) { writeFlag(Setting::ForceSelectAttributeCertificate, value); }
    std::string CryptoAPIDll() const { return readText(Setting::CryptoAPIDll); }
    void setCryptoAPIDll(const std::string& value) { writeText(Setting::CryptoAPIDll, value); }

    // A stored host equal to the centre's former address reads as the default host;
    // the stored text itself stays as it is.
    std::string ReceivingCenterAddress() const;
    void setReceivingCenterAddress(const std::string& value) { writeText(Setting::ReceivingCenterAddress, value); }
    int ReceivingCenterPort() const { return readNumber(Setting::ReceivingCenterPort); }
    void setReceivingCenterPort(int value) { writeNumber(Setting::ReceivingCenterPort, value); }
    std::string LoginUser() const { return readText(Setting::LoginUser); }
    void setLoginUser(const std::string& value) { writeText(Setting::LoginUser, value); }
    std::string DaVinci() const { return readText(Setting::DaVinci); }
    void setDaVinci(const std::string& value) { writeText(Setting::DaVinci, value); }
    std::string Taimyr() const { return readText(Setting::Taimyr); }
    void setTaimyr(const std::string& value) { writeText(Setting::Taimyr, value); }
    std::string HashApplicationUpdate() const { return readText(Setting::HashApplicationUpdate); }
    void setHashApplicationUpdate(const std::string& value) { writeText(Setting::HashApplicationUpdate, value); }

    std::string PathNameExportReport() const { return readText(Setting::PathNameExportReport); }
    void setPathNameExportReport(const std::string& value) { writeText(Setting::PathNameExportReport, value); }
    std::string PathNameExportTicket() const { return readText(Setting::PathNameExportTicket); }
    void setPathNameExportTicket(const std::string& value) { writeText(Setting::PathNameExportTicket, value); }
    std::string PathNameExportFormTemplate() const { return readText(Setting::PathNameExportFormTemplate); }
    void setPathNameExportFormTemplate(const std::string& value)
    {
        writeText(Setting::PathNameExportFormTemplate, value);
    }

    std::string ProxyLoginUser() const { return readText(Setting::ProxyLoginUser); }
    void setProxyLoginUser(const std::string& value) { writeText(Setting::ProxyLoginUser, value); }
    std::string ProxyLoginPsw() const { return readText(Setting::ProxyLoginPsw); }
    void setProxyLoginPsw(const std::string& value) { writeText(Setting::ProxyLoginPsw, value); }
    bool UseOuterPreView() const { return readFlag(Setting::UseOuterPreView); }
    void setUseOuterPreView(bool value) { writeFlag(Setting::UseOuterPreView, value); }
    std::string OuterPreViewExeName() const { return readText(Setting::OuterPreViewExeName); }
    void setOuterPreViewExeName(const std::string& value) { writeText(Setting::OuterPreViewExeName, value); }

    // Read-only defaults.
    std::string DefaultDBName() const { return defaultText(Setting::DBName); }
    std::string DefaultLoginUser() const { return defaultText(Setting::ApplicationLoginUser); }
    std::string DefaultReceivingCenterAddress() const { return defaultText(Setting::ReceivingCenterAddress); }
    int DefaultReceivingCenterPort() const { return describe(Setting::ReceivingCenterPort).number; }
    std::string DefaultCryptoAPIDll() const { return defaultText(Setting::CryptoAPIDll); }
    std::string DefaultOuterPreViewExeName() const { return defaultText(Setting::OuterPreViewExeName); }
    // The receiving centre's service password (the default of DaVinci).
    std::string DefaultDaVinci() const { return defaultText(Setting::DaVinci); }
    bool GetDefaultForceAttrCertSelection() const
    {
        return describe(Setting::ForceSelectAttributeCertificate).number != 0;
    }

    // Default path of the crypto provider library: the provider installed beside the
    // executables (<executable folder>/libovidat-crypto-provider.so).
    static std::string defaultCryptoLibraryPath();
    // File name of the crypto provider library (the session loads this name from the
    // folder of the configured path).
    static constexpr const char* kCryptoProviderFileName = "libovidat-crypto-provider.so";

    // Layout version of a stored view layout: "Changes"/"Number" of the given INI file (default 0).
    static int ReadLayoutVersion(const std::string& fileName);
    static void WriteLayoutVersion(const std::string& fileName, int version);

private:
    const DeploymentSettings& deployment() const;
    const ValueProtection& protection() const;
    std::optional<std::string> stored(Setting setting) const;

    mutable std::optional<DeploymentSettings> deployment_;
    mutable std::unique_ptr<ValueProtection> protection_;
};

}  // namespace ovidat::platform
