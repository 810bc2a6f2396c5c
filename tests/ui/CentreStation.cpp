/*
 * Opens a UI workstation against the reference signed centre. It drops the data module, appends a
 * [Crypto] section to the deployment file and builds a new module. It then writes the centre's
 * connection values to the INI storage, restores them into the module, opens the database and
 * identifies the user.
 */
#include "CentreStation.h"

#include <fstream>

#include "platform/IniStorage.h"

namespace ovidat::test {

bool openForCentre(UiWorkstation& station, crypto::test::SignedCentre& centre, const std::string& startVector)
{
    // The installation's crypto values are read when the data module is made.
    station.dataModule.reset();
    {
        // Append mode keeps the file's other sections. The inner scope closes and flushes the
        // stream before the new data module reads the file.
        std::ofstream deployment(station.environment.deploymentFile(), std::ios::app);
        deployment << "[Crypto]\n";
        if (!startVector.empty()) deployment << "DocumentHashStartVector=" << startVector << "\n";
        deployment << "RecipientEmails=" << crypto::test::kCentreEmail
                   << "\nRootAuthorityEmail=" << crypto::test::kRootEmail << "\n";
    }
    station.dataModule = std::make_unique<app::TDataBaseDataModule>(station.ui, station.connectionDialog);
    platform::TIniStorage settings(&station.ui);
    settings.setReceivingCenterAddress("127.0.0.1");
    settings.setReceivingCenterPort(centre.process().port());
    settings.setLoginUser(CentreProcess::kLogin);
    settings.setDaVinci(CentreProcess::kPassword);
    settings.setCryptoAPIDll(crypto::test::providerPath());
    settings.setAskBeforeExitFromApp(false);
    station.dataModule->RestoreConnectParamsFromStorage();
    return station.open() && station.dataModule->IsIdentifiedUser({}, {});
}

}  // namespace ovidat::test
