#pragma once

#include <optional>
#include <string>
#include <vector>

// The stored column layout of one input table: a settings file "tbl<ID_DTABLE>.ini" in
// the configuration folder with the template version under [Changes] Number and the
// width of every column under [Columns]. A layout written for another template version
// is not used.
namespace ovidat::reports {

struct TInputTableLayout {
    std::vector<int> Widths;  // by grid column
};

// The stored widths when the file exists, carries `versionFT` and has a valid width for
// each of `columnCount` columns; nullopt otherwise (a damaged file is ignored).
std::optional<TInputTableLayout> LoadInputTableLayout(const std::string& fileName, int versionFT,
                                                      std::size_t columnCount);
// Writes the version and the widths; raises FileCreateError when the file cannot be written.
void SaveInputTableLayout(const std::string& fileName, int versionFT, const TInputTableLayout& layout);

}  // namespace ovidat::reports
