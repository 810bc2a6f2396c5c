#pragma once

#include <cstdint>
#include <string>

namespace ovidat::reports {

class XmlTextWriter;

// One value taken from a CSV line: the cell (report row, graph, unit) and its
// normalised text. The key (fId_rowrpt, fif_dgp, fId_uom) is unique in a report.
class TGraphCell {
public:
    std::int64_t fId_rowrpt = 0;
    std::int64_t fif_dgp = -1;
    std::int64_t fId_uom = -1;
    std::string fvalue_gcell;

    bool SameCell(const TGraphCell& other) const
    {
        return fId_rowrpt == other.fId_rowrpt && fif_dgp == other.fif_dgp && fId_uom == other.fId_uom;
    }
    // Writes the attributes of the cell's `row` element (ID_UOM always, -1 included).
    void toXML(XmlTextWriter& node) const;
};

}  // namespace ovidat::reports
