#pragma once

#include <filesystem>
#include <memory>

#include "CentreCatalog.h"
#include "CentreSettings.h"
#include "DocumentQueue.h"
#include "SessionTable.h"
#include "UserDirectory.h"

namespace ovidat::centre {

class CentreCrypto;

// Replaceable parts of a centre; empty members get the plain defaults.
struct CentrePlugins {
    std::unique_ptr<IDocumentProcessor> documentProcessor;
    std::unique_ptr<ITicketFinisher> ticketFinisher;
    std::unique_ptr<ICertificateFilesProvider> certificateFiles;
};

// Everything a centre serves from one data folder.
class CentreServices {
public:
    explicit CentreServices(const std::filesystem::path& dataFolder, CentrePlugins plugins = {});

    SettingsSource& settings() { return settings_; }
    CentreCatalog& catalog() { return catalog_; }
    UserDirectory& users() { return users_; }
    SessionTable& sessions() { return sessions_; }
    DocumentQueue& queue() { return *queue_; }
    ICertificateFilesProvider& certificateFiles() { return *certificateFiles_; }
    const std::filesystem::path& folder() const { return folder_; }
    // The update description as served: signed with the centre's key (SignInfo under its
    // document element) when the centre has one and the file carries no signature yet.
    std::string updateDescription();

private:
    std::filesystem::path folder_;
    SettingsSource settings_;
    CentreCatalog catalog_;
    UserDirectory users_;
    SessionTable sessions_;
    std::unique_ptr<ICertificateFilesProvider> certificateFiles_;
    std::shared_ptr<CentreCrypto> crypto_;
    std::unique_ptr<DocumentQueue> queue_;
};

}  // namespace ovidat::centre
