#pragma once

#include "crypto/CryptoService.h"
#include "exchange/ReceiveService.h"

namespace ovidat::crypto {

// The receiving centre's certificate files (GetCertFilesHash, GetCertFiles) for the
// certificate store refresh.
class CentreCertificateSource : public ICertificateSource {
public:
    explicit CentreCertificateSource(exchange::TAVRO_ReceiveServiceSrv& service) : service_(service) {}
    std::string GetCertFilesHash() override { return service_.GetCertFilesHash(); }
    std::vector<CertData> GetCertFiles() override;

private:
    exchange::TAVRO_ReceiveServiceSrv& service_;
};

}  // namespace ovidat::crypto
