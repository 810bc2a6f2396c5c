#pragma once

#include <string>

#include "SignedCentre.h"
#include "UiTestSupport.h"

namespace ovidat::test {

// Makes the station's data module anew for the reference centre: the installation's
// [Crypto] values (the document hash start vector only when one is given), the centre's
// address, port and login, the crypto provider built with the project, no question on
// exit; then opens the database and identifies the user. False when either fails.
bool openForCentre(UiWorkstation& station, crypto::test::SignedCentre& centre, const std::string& startVector = {});

}  // namespace ovidat::test
