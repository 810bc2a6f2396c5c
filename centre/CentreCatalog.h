#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exchange/ServiceContract.pb.h"

// What the centre publishes, read from its data folder (docs/centre.md):
// templates with their descriptions, active periods, the application's
// version, digest and update description, the notification and the
// classifier upload times. Certificate files come from a provider, so that
// the crypto side can replace the plain folder reader.
namespace ovidat::centre {

// The certificates and revocation lists the centre hands out.
class ICertificateFilesProvider {
public:
    virtual ~ICertificateFilesProvider() = default;
    virtual exchange::wire::BinaryArray files() const = 0;
    // A digest that changes whenever the files change.
    virtual std::string filesHash() const = 0;
};

// Every file of a folder: "*.crl" as revocation lists, anything else as certificates.
class FolderCertificateFiles : public ICertificateFilesProvider {
public:
    explicit FolderCertificateFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    exchange::wire::BinaryArray files() const override;
    std::string filesHash() const override;

private:
    std::filesystem::path folder_;
};

struct PublishedTemplate {
    exchange::wire::TemplateDescription description;
    std::filesystem::path file;
    // Period names by ID_P, for tickets.
    std::map<std::int64_t, std::string> periodNames;
};

struct ApplicationInfo {
    std::string version;
    std::string hash;         // MD5 of the executable, upper-case hexadecimal
    std::string description;  // the signed update description, as text
    std::string linkListUpdateTime;
};

struct Notification {
    std::string message;
    std::chrono::sys_time<std::chrono::milliseconds> date{};
};

class CentreCatalog {
public:
    explicit CentreCatalog(std::filesystem::path dataFolder);

    // Reads the templates (skipping withdrawn ones) and the periods again.
    void reloadTemplates(const std::set<std::int64_t>& withdrawn);
    void reloadApplication();

    std::vector<PublishedTemplate> templates() const;
    std::optional<PublishedTemplate> findTemplate(std::int64_t id) const;
    exchange::wire::TemplatePeriodList activePeriods() const;
    ApplicationInfo application() const;
    Notification notification() const;
    // Upload time of a classifier ("OV", "SOS", "SVS"), the zero time when unknown.
    std::chrono::sys_time<std::chrono::milliseconds> uploadTime(const std::string& classifier) const;
    std::string classifierVersion() const;
    std::string classifierFile() const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::map<std::int64_t, PublishedTemplate> templates_;
    exchange::wire::TemplatePeriodList periods_;
    ApplicationInfo application_;
};

// Reads a whole file; raises ovidat::Error when it cannot.
std::string readWholeFile(const std::filesystem::path& file);
// The description of a template document; raises for a document that is not one.
PublishedTemplate describeTemplate(const std::filesystem::path& file);

}  // namespace ovidat::centre
