#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// The centre's own settings, read from centre.ini of its data folder
// (docs/centre.md). The file is read again whenever it changes, so that a
// tester can switch maintenance, latency and failures on a running centre.
namespace ovidat::centre {

enum class FailureMode { None, Stall, Drop, Http404, Http500 };

struct CentreSettings {
    bool maintenance = false;
    std::chrono::milliseconds latency{0};
    FailureMode failure = FailureMode::None;
    // Operations the failure applies to; empty: every call.
    std::set<std::string> failOperations;
    std::size_t maxRequestBytes = std::size_t{64} << 20;
    std::chrono::milliseconds ticketDelay{1000};
    std::chrono::minutes sessionIdle{30};
    std::set<std::string> rejectUnits;
    std::set<std::int64_t> rejectTemplates;
    std::string organizationName = "Принимающий центр";
    std::string contactPhone;
    std::set<std::int64_t> withdrawnTemplates;
    // https: the certificate chain and the private key (PEM), read once at start.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;

    bool failureApplies(const std::string& operation) const;
};

CentreSettings loadCentreSettings(const std::filesystem::path& file);
FailureMode parseFailureMode(const std::string& text);

// The current settings of a data folder, re-read when centre.ini changes.
class SettingsSource {
public:
    explicit SettingsSource(std::filesystem::path file);
    std::shared_ptr<const CentreSettings> current();

private:
    std::filesystem::path file_;
    std::mutex mutex_;
    std::filesystem::file_time_type stamp_{};
    std::uintmax_t size_ = 0;
    std::shared_ptr<const CentreSettings> settings_;
};

}  // namespace ovidat::centre
