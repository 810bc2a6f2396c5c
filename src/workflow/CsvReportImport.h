#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "reports/ReportStore.h"

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

// Creating a report from a CSV file: the file dialog, the conversion against the current
// template, the load protocol and the document handed to report creation.
namespace ovidat::workflow {

inline constexpr const char* kCsvFileFilter = "CSV файл (*.csv)|*.csv";
inline constexpr const char* kProtocolFileFilter = "TXT файл (*.txt)|*.txt";
inline constexpr const char* kCaptionLoadProtocol = "Загрузка отчёта";
inline constexpr const char* kLoadProtocolLabel = "Протокол загрузки файла";
inline constexpr const char* kImportFailedFormat =
    "При загрузке отчёта произошла непредвиденная ошибка:\n%s: %s\nСоздание отчёта будет отменено.";

// The load protocol window, shown modally.
class ILoadProtocolWindow {
public:
    virtual ~ILoadProtocolWindow() = default;
    virtual void ShowLoadProtocol(const std::string& text) = 0;
};

// The import of report creation: asks for the file, converts it against the current
// template's document and shows the protocol; the report document when the conversion
// succeeded, nothing when the user cancelled or it failed.
class CsvReportImport : public reports::IReportImport {
public:
    CsvReportImport(reports::ReportStore& store, ILoadProtocolWindow& window);

    std::optional<std::string> Import(const std::string& codeEsn, std::int64_t idP, std::int64_t idRef) override;

    // APP_VER of imported reports: the program version followed by ".CSV".
    std::string appVersion() const;

private:
    std::optional<std::string> convert(const std::string& file, const std::string& codeEsn, std::int64_t idP,
                                       std::int64_t idRef);

    reports::ReportStore& store_;
    ILoadProtocolWindow& window_;
};

// "Сохранить" of the protocol window: asks for a text file and writes the protocol's lines
// with CR LF breaks. False when cancelled or the file could not be written (the error is shown).
bool SaveLoadProtocol(platform::IUserInteraction& ui, const std::string& text);

}  // namespace ovidat::workflow
