#pragma once

#include <string>

namespace ovidat::printing {

// The title parameters of a printed copy (`TRespChars`), supplied by the caller.
struct TRespChars {
    std::string fullName;
    std::string predprFullName;
    std::string postAddress;
    std::string email;
    std::string unp;
    std::string signerPosition;
    std::string signerName;
    std::string reportDate;
    bool isBlank = false;
    std::string customPeriodName;
    bool isSignaturePositionNeeded = false;
    bool hideTitleAndSign = false;

    // The parameters of the printed copy of a report: blank lines to be filled in by hand
    // for the names and the address, the signature line drawn.
    static TRespChars forReport()
    {
        TRespChars chars;
        chars.fullName = chars.predprFullName = chars.postAddress = " \r\n ";
        chars.isSignaturePositionNeeded = true;
        return chars;
    }
};

}  // namespace ovidat::printing
