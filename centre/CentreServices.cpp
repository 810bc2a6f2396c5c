/*
 * Builds every service a centre needs from one data folder and wires the document queue's
 * processing chain. Member order matters: settings are loaded before the catalog reads the
 * withdrawn templates from them, and the queue is built last so it can take the processor, the
 * finisher and a settings callback that re-reads centre.ini on each pass. When the folder holds
 * centre crypto settings, the processor is wrapped so documents go through signature handling. A
 * signing finisher is added only when no finisher was plugged in. updateDescription signs the
 * update description on the way out unless it already carries a signature.
 */
#include "CentreServices.h"

#include "CentreCrypto.h"
#include "common/Errors.h"

namespace ovidat::centre {

CentreServices::CentreServices(const std::filesystem::path& dataFolder, CentrePlugins plugins)
    : folder_(dataFolder), settings_(dataFolder / "centre.ini"), catalog_(dataFolder), users_(dataFolder / "users.ini")
{
    // Checked before any file of the folder is used, so a wrong path gives one clear error instead
    // of a failure from whichever reader runs first.
    if (!std::filesystem::is_directory(folder_)) throw Error("The data folder " + folder_.string() + " does not exist");
    catalog_.reloadTemplates(settings_.current()->withdrawnTemplates);
    catalog_.reloadApplication();
    certificateFiles_ = plugins.certificateFiles ? std::move(plugins.certificateFiles)
                                                 : std::make_unique<FolderCertificateFiles>(folder_ / "certificates");
    std::unique_ptr<IDocumentProcessor> processor = plugins.documentProcessor
                                                        ? std::move(plugins.documentProcessor)
                                                        : std::make_unique<ReportDocumentProcessor>(catalog_);
    // May stay null: without crypto and without a plugged-in finisher the queue stores tickets
    // exactly as buildTicket wrote them.
    std::unique_ptr<ITicketFinisher> finisher = std::move(plugins.ticketFinisher);
    const CentreCryptoSettings crypto = loadCentreCryptoSettings(folder_);
    if (crypto.enabled()) {
        crypto_ = std::make_shared<CentreCrypto>(crypto);
        processor = std::make_unique<SignedDocumentProcessor>(crypto_, std::move(processor));
        if (!finisher) finisher = std::make_unique<SigningTicketFinisher>(crypto_);
    }
    // The queue is declared last, so it is destroyed first; its worker stops before the catalog
    // that the default processor refers to goes away. The lambda captures this, so each pass gets
    // the settings current at that moment.
    queue_ = std::make_unique<DocumentQueue>(folder_ / "queue", std::move(processor), std::move(finisher),
                                             [this] { return settings_.current(); });
}

}  // namespace ovidat::centre

namespace ovidat::centre {

std::string CentreServices::updateDescription()
{
    std::string description = catalog_.application().description;
    // The description is returned as read in three cases: the centre has no key, the description
    // is empty, or it already contains a SignInfo element. Only an unsigned, non-empty description
    // on a centre with a key is signed.
    if (!crypto_ || description.empty() || description.find("<SignInfo") != std::string::npos) return description;
    return SigningTicketFinisher(crypto_).finish(std::move(description));
}

}  // namespace ovidat::centre
