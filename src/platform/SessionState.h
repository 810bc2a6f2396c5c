#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/CommandLine.h"

namespace ovidat::platform {

// Process-wide state of a run: command-line flags, mode, the logged-in user,
// the program's version and digest, and the flags of long operations.
struct SessionState {
    bool FRunAsUpdateService = false;  // "-au": unattended update and synchronisation station
    bool FNeedClearAppUpdate = false;  // "-cu": clear the stored application update once the database is open
    bool FIsPersonalMode = false;      // local attachment: login and rights checks are off
    std::int64_t FCurrentUserId = -1;  // ID_USER of the logged-in user; -1 nobody, 0 in personal mode
    std::string FCurrentUserLogin;
    std::string FVersionSoftware;  // four dot-separated numbers
    std::string FHashSoftware;     // MD5 of the running executable, upper-case hexadecimal
    bool FIsConnectToReceivingCenter = false;
    std::string FLastSendCodeESN;
    std::int64_t FIdPeriod = -1;
    bool FShowLoadProgress = false;
    // Set by the user interface thread, read by a background task.
    std::atomic<bool> FAbortProcessNeed{false};

    // The creation of the state at start: version and digest of the executable
    // (an unreadable executable leaves the digest empty), nobody logged in, the
    // flags of the command line, and "." as the decimal separator of the
    // process from now on.
    void Initialize(const CommandLine& commandLine, const std::filesystem::path& executable);
};

}  // namespace ovidat::platform
