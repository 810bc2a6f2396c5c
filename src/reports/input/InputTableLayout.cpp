/*
 * Reads and writes an input table's column widths in an INI settings file. Loading rejects the
 * whole layout, with nullopt, when the file is missing, its version differs from `versionFT`, or
 * any expected column lacks a width from 0 to 10000. Saving erases the Columns section first, so
 * widths of columns beyond the new count are not kept.
 */
#include "reports/input/InputTableLayout.h"

#include <filesystem>

#include "platform/IniFile.h"

namespace ovidat::reports {

namespace {

constexpr const char* kChangesSection = "Changes";
constexpr const char* kVersionKey = "Number";
constexpr const char* kColumnsSection = "Columns";
constexpr int kMaxWidth = 10000;

std::string columnKey(std::size_t column)
{
    // Keys are "Column0", "Column1", and so on, in grid column order.
    return "Column" + std::to_string(column);
}

}  // namespace

std::optional<TInputTableLayout> LoadInputTableLayout(const std::string& fileName, int versionFT,
                                                      std::size_t columnCount)
{
    std::error_code error;
    // A missing file or a failed check gives nullopt, with no error raised.
    if (!std::filesystem::is_regular_file(fileName, error)) return std::nullopt;
    const platform::TIniFile ini(fileName);
    const auto version = ini.ReadValue(kChangesSection, kVersionKey);
    if (!version || platform::parseIniInteger(*version) != versionFT) return std::nullopt;
    TInputTableLayout layout;
    for (std::size_t column = 0; column < columnCount; ++column) {
        const auto text = ini.ReadValue(kColumnsSection, columnKey(column));
        const auto width = text ? platform::parseIniInteger(*text) : std::nullopt;
        if (!width || *width < 0 || *width > kMaxWidth) return std::nullopt;
        layout.Widths.push_back(*width);
    }
    return layout;
}

void SaveInputTableLayout(const std::string& fileName, int versionFT, const TInputTableLayout& layout)
{
    platform::TIniFile ini(fileName);
    ini.EraseSection(kColumnsSection);
    ini.WriteInteger(kChangesSection, kVersionKey, versionFT);
    for (std::size_t column = 0; column < layout.Widths.size(); ++column)
        ini.WriteInteger(kColumnsSection, columnKey(column), layout.Widths[column]);
}

}  // namespace ovidat::reports
