/*
 * Adapts the receiving service's certificate calls to ICertificateSource.
 */
#include "crypto/CentreCertificateSource.h"

namespace ovidat::crypto {

std::vector<CertData> CentreCertificateSource::GetCertFiles()
{
    exchange::wire::BinaryArray files = service_.GetCertFiles();
    std::vector<CertData> result;
    result.reserve(static_cast<std::size_t>(files.items_size()));
    for (auto& file : *files.mutable_items())
        result.push_back({file.filename(), std::move(*file.mutable_filebody()), file.filetype()});
    return result;
}

}  // namespace ovidat::crypto
