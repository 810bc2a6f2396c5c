#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/UserInteraction.h"

// Checks of the environment made at every start, before anything else runs.
namespace ovidat::app {

// Version of an operating system in the form the minimum rule is stated in.
struct OSVersion {
    int major = 0;
    int minor = 0;
    int servicePackMajor = 0;
};

// The minimum rule: above major 5, or 5.0 from service pack 4, 5.1, or 5.2 from service pack 2.
bool IsOSVersionSufficient(const OSVersion& version);

// True when the version meets the minimum; otherwise, when asked to, warns.
bool CheckOSVersion(const OSVersion& version, platform::IUserInteraction& ui, bool show);
// The running system. Every Linux system the program builds and runs on meets
// the minimum, so this answers true.
bool CheckOSVersion(platform::IUserInteraction& ui, bool show);

// The Firebird client library the program works with.
inline constexpr const char* kFirebirdClientLibrary = "libfbclient.so.2";

// True when the Firebird client library can be loaded; otherwise, when asked to, an error message.
bool CheckGDSLibrary(platform::IUserInteraction& ui, bool show, const std::string& library = kFirebirdClientLibrary);

// The XML services (libxml2, libxslt) are linked into the program: always true.
bool CheckMSXML6(platform::IUserInteraction& ui, bool show);

// The embedded engine plugin of the Firebird client.
inline constexpr const char* kEmbeddedEnginePlugin = "libEngine12.so";

// Folders where the client looks for its plugins: $FIREBIRD/plugins first, then
// the locations of the distribution packages and of the vendor installation.
std::vector<std::filesystem::path> EnginePluginFolders();

// True when the embedded engine is installed in one of the folders (embedded mode).
bool IsEmbeddedServer(const std::vector<std::filesystem::path>& pluginFolders);
bool IsEmbeddedServer();

// Texts of the checks.
inline constexpr const char* kOSVersionWarning =
    "Операционная система не удовлетворяет требованиям,\r\n"
    "необходимым для нормального функционирования данного программного обеспечения.\r\n"
    "Для уточнения требований к операционной системе обратитесь к руководству пользователя.";
inline constexpr const char* kClientLibraryMissing =
    "Необходимая для этого приложения клиентская библиотека Firebird SQL Server (libfbclient) не найдена.\r\n"
    "Переустановите приложение или обратитесь к системному администратору.";

}  // namespace ovidat::app
