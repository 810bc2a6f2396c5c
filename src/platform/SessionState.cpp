/*
 * Fills the process-wide session state at start from the executable and the command line, clearing
 * the user and the flags of long operations, and fixes the numeric locale for the rest of the run.
 */
#include "platform/SessionState.h"

#include <clocale>

#include "Version.h"
#include "platform/FileDigest.h"
#include "common/Errors.h"

namespace ovidat::platform {

void SessionState::Initialize(const CommandLine& commandLine, const std::filesystem::path& executable)
{
    FVersionSoftware = kVersionSoftware;
    // An Error from the digest does not stop start-up; it only leaves FHashSoftware empty.
    try {
        FHashSoftware = Md5FileDigest(executable);
    } catch (const Error&) {
        FHashSoftware.clear();
    }
    FCurrentUserId = -1;
    FCurrentUserLogin.clear();
    // Numbers are formatted and parsed with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    FShowLoadProgress = false;
    FAbortProcessNeed = false;
    FIdPeriod = -1;
    FLastSendCodeESN.clear();
    FIsConnectToReceivingCenter = false;
    // Only these two fields come from the command line; everything else here is reset to fixed
    // starting values.
    FRunAsUpdateService = commandLine.RunAsUpdateService();
    FNeedClearAppUpdate = commandLine.NeedClearAppUpdate();
}

}  // namespace ovidat::platform
