/*
 * Holds one constexpr table of 32 rows, one per Setting, giving each the storage property name,
 * the ini section and key, the value type and where its default comes from. The `text` and
 * `number` fields carry the fixed defaults. Two static_asserts check at compile time that row i
 * holds the Setting whose value is i and that every enumerator has a row. Because of that,
 * describe() can index the array directly instead of searching it.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Every key of the settings file, declared once: section, key, type, default.
namespace ovidat::platform {

// In the table, Boolean and Integer rows take their defaults from `number`, String rows from
// `text` or a folder source, and Timestamp rows from ZeroDateTime.
enum class SettingType { String, Boolean, Integer, Timestamp, ProtectedString };

// Where the default of a setting comes from.
enum class DefaultSource {
    Fixed,                           // `text` for strings, `number` for booleans and integers
    ApplicationFolder,               // application folder + `text`
    DocumentsFolder,                 // the Documents folder
    CryptoLibrary,                   // the default path of the crypto provider library
    ZeroDateTime,                    // 1899-12-30T00:00:00
    DeploymentHost,                  // deployment value: the receiving centre's host name
    DeploymentServicePassword,       // deployment value: the centre's service password
    DeploymentInstallationPassword,  // deployment value: the database user's password
};

// The settings, in table order; the names are the TIniStorage properties.
enum class Setting {
    DBName,
    ApplicationLoginUser,
    ApplicationDaVinci,
    RunAsUpdateService,
    UpdateDirName,
    LastNotificationDate,
    LoadOnStart,
    LoadNewFormOnStart,
    LoadUpdateFormOnStart,
    IgnoreStatusOnReportSend,
    CertHash,
    AskBeforeExitFromApp,
    CheckPeriodIsActive,
    VisibleCaptionButtons,
    LiveControl,
    InitializedCryptoApiBeforeRun,
    LoadCrlOnStart,
    ForceSelectAttributeCertificate,
    CryptoAPIDll,
    ReceivingCenterAddress,
    ReceivingCenterPort,
    LoginUser,
    DaVinci,
    Taimyr,
    HashApplicationUpdate,
    PathNameExportReport,
    PathNameExportTicket,
    PathNameExportFormTemplate,
    ProxyLoginUser,
    ProxyLoginPsw,
    UseOuterPreView,
    OuterPreViewExeName,
};

// `property` and `key` can differ: AskBeforeExitFromApp is stored under "AskBeforeExit" and
// CryptoAPIDll under "CryptoAPIPath". Key names also repeat across sections; "Login" appears in
// Common, ReceivingCenter and ProxyConnection. A row is only identified by section and key
// together.
struct SettingDescriptor {
    Setting setting;
    std::string_view property;
    std::string_view section;
    std::string_view key;
    SettingType type;
    DefaultSource source;
    std::string_view text;  // fixed string default, or the suffix of an application-folder default
    int number;             // fixed boolean (0/1) or integer default
};

namespace settings_table_detail {
using T = SettingType;
using D = DefaultSource;
using S = Setting;
}  // namespace settings_table_detail

// The lambda runs at compile time. If fewer than 32 rows were listed, the remaining rows would be
// value-initialised with setting 0 (DBName), and the order check would fail at the first such
// index. More than 32 rows do not compile.
inline constexpr std::array kSettingsTable = [] {
    using namespace settings_table_detail;
    return std::array<SettingDescriptor, 32>{{
        {S::DBName, "DBName", "Common", "DatabaseName", T::String, D::ApplicationFolder, "Ovidat.fdb", 0},
        {S::ApplicationLoginUser, "ApplicationLoginUser", "Common", "Login", T::String, D::Fixed, "Kalm4", 0},
        {S::ApplicationDaVinci, "ApplicationDaVinci", "Common", "Data", T::ProtectedString, D::Fixed, "", 0},
        {S::RunAsUpdateService, "RunAsUpdateService", "Common", "RunAsUpdateService", T::Boolean, D::Fixed, "", 0},
        {S::UpdateDirName, "UpdateDirName", "Common", "UpdateDirName", T::String, D::ApplicationFolder, "Updates", 0},
        {S::LastNotificationDate, "LastNotificationDate", "Common", "LastNotificationDate", T::Timestamp,
         D::ZeroDateTime, "", 0},
        {S::LoadOnStart, "LoadOnStart", "Common", "LoadOnStart", T::Boolean, D::Fixed, "", 1},
        {S::LoadNewFormOnStart, "LoadNewFormOnStart", "Common", "LoadNewFormOnStart", T::Boolean, D::Fixed, "", 1},
        {S::LoadUpdateFormOnStart, "LoadUpdateFormOnStart", "Common", "LoadUpdateFormOnStart", T::Boolean, D::Fixed, "",
         1},
        {S::IgnoreStatusOnReportSend, "IgnoreStatusOnReportSend", "Common", "IgnoreStatusOnReportSend", T::Boolean,
         D::Fixed, "", 1},
        {S::CertHash, "CertHash", "Common", "CertHash", T::String, D::Fixed, "", 0},
        {S::AskBeforeExitFromApp, "AskBeforeExitFromApp", "Face", "AskBeforeExit", T::Boolean, D::Fixed, "", 1},
        {S::CheckPeriodIsActive, "CheckPeriodIsActive", "Face", "CheckPeriodIsActive", T::Boolean, D::Fixed, "", 1},
        {S::VisibleCaptionButtons, "VisibleCaptionButtons", "Face", "VisibleCaptionButtons", T::Boolean, D::Fixed, "",
         1},
        {S::LiveControl, "LiveControl", "Face", "LiveControl", T::Boolean, D::Fixed, "", 1},
        {S::InitializedCryptoApiBeforeRun, "InitializedCryptoApiBeforeRun", "CryptoApi",
         "InitializedCryptoApiBeforeRun", T::Boolean, D::Fixed, "", 0},
        {S::LoadCrlOnStart, "LoadCrlOnStart", "CryptoApi", "LoadCrlOnStart", T::Boolean, D::Fixed, "", 1},
        {S::ForceSelectAttributeCertificate, "ForceSelectAttributeCertificate", "CryptoApi",
         "ForceSelectAttributeCertificate", T::Boolean, D::Fixed, "", 0},
        {S::CryptoAPIDll, "CryptoAPIDll", "CryptoApi", "CryptoAPIPath", T::String, D::CryptoLibrary, "", 0},
        {S::ReceivingCenterAddress, "ReceivingCenterAddress", "ReceivingCenter", "Host", T::String, D::DeploymentHost,
         "", 0},
        {S::ReceivingCenterPort, "ReceivingCenterPort", "ReceivingCenter", "Port", T::Integer, D::Fixed, "", 8020},
        {S::LoginUser, "LoginUser", "ReceivingCenter", "Login", T::String, D::Fixed, "Kalm4", 0},
        {S::DaVinci, "DaVinci", "Checksum", "kq7zt", T::ProtectedString, D::DeploymentServicePassword, "", 0},
        {S::Taimyr, "Taimyr", "Checksum", "Data", T::ProtectedString, D::DeploymentInstallationPassword, "", 0},
        {S::HashApplicationUpdate, "HashApplicationUpdate", "Checksum", "HAU", T::String, D::Fixed, "", 0},
        {S::PathNameExportReport, "PathNameExportReport", "Export", "PathExportReport", T::String, D::DocumentsFolder,
         "", 0},
        {S::PathNameExportTicket, "PathNameExportTicket", "Export", "PathExportTicket", T::String, D::DocumentsFolder,
         "", 0},
        {S::PathNameExportFormTemplate, "PathNameExportFormTemplate", "Export", "PathExportFormTemplate", T::String,
         D::DocumentsFolder, "", 0},
        {S::ProxyLoginUser, "ProxyLoginUser", "ProxyConnection", "Login", T::String, D::Fixed, "", 0},
        {S::ProxyLoginPsw, "ProxyLoginPsw", "ProxyConnection", "Data", T::ProtectedString, D::Fixed, "", 0},
        {S::UseOuterPreView, "UseOuterPreView", "Plugins", "UseOuterPreView", T::Boolean, D::Fixed, "", 0},
        {S::OuterPreViewExeName, "OuterPreViewExeName", "Plugins", "OuterPreViewPlugin", T::String, D::Fixed, "", 0},
    }};
}();

// Compares each row's enumerator with its position. For example, two swapped rows put LoadOnStart
// (6) at index 7, so the function returns false and the build stops.
constexpr bool settingsTableInEnumOrder()
{
    for (std::size_t i = 0; i < kSettingsTable.size(); ++i) {
        if (static_cast<std::size_t>(kSettingsTable[i].setting) != i) return false;
    }
    return true;
}
static_assert(settingsTableInEnumOrder(), "kSettingsTable rows follow the order of Setting");
// Ties the array size to the last enumerator. Appending an enumerator after OuterPreViewExeName
// without moving this check would leave it unguarded.
static_assert(kSettingsTable.size() == static_cast<std::size_t>(Setting::OuterPreViewExeName) + 1,
              "every Setting has a row");

// Constant-time lookup. The argument must be one of the declared enumerators, because an integer
// cast into Setting beyond 31 would index past the array.
constexpr const SettingDescriptor& describe(Setting setting)
{
    return kSettingsTable[static_cast<std::size_t>(setting)];
}

}  // namespace ovidat::platform
