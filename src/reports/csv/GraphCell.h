#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
};

// The values of an import in the order they were taken, held compactly: a
// 24-byte record per cell (graph, unit, report row as an offset from the first
// identifier, where its text starts) and every text in one buffer, so a million
// values cost about 35 MB rather than a string object each. Up to 2^32 - 1
// cells, 4 GiB of value text and 2^32 - 1 row identifiers after the first.
class GraphCellList {
public:
    // Empties the list; report row identifiers of the cells start at firstRowId.
    void clear(std::int64_t firstRowId);
    // Room for the given counts; pages never written cost no memory.
    void reserve(std::size_t cells, std::size_t textBytes);
    // Raises Error "Слишком много значений в отчёте" beyond the limits above.
    void push(std::int64_t idRowrpt, std::int64_t idDgp, std::int64_t idUom, std::string_view value);
    // Drops the cell added last.
    void pop();

    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    std::int64_t idRowrpt(std::size_t index) const { return firstRowId_ + cells_[index].row; }
    // The report row identifier less the first one.
    std::uint32_t rowOffset(std::size_t index) const { return cells_[index].row; }
    std::int64_t idDgp(std::size_t index) const { return cells_[index].idDgp; }
    std::int64_t idUom(std::size_t index) const { return cells_[index].idUom; }
    std::string_view value(std::size_t index) const;
    // True when the two cells have the same key (report row, graph, unit).
    bool sameCell(std::size_t a, std::size_t b) const
    {
        return cells_[a].row == cells_[b].row && cells_[a].idDgp == cells_[b].idDgp &&
               cells_[a].idUom == cells_[b].idUom;
    }
    // A copy of one cell.
    TGraphCell operator[](std::size_t index) const;
    // Writes the attributes of a cell's `row` element (ID_UOM always, -1 included).
    void toXML(std::size_t index, XmlTextWriter& node) const;
    // Appends the cell's whole `row` element as toXML writes it, when its value is a
    // plain number text (digits, sign, "."), which needs no escaping; false otherwise.
    // `pieces` keeps the text of the graph and unit between calls.
    struct CellXmlPieces {
        bool valid = false;
        std::int64_t idDgp = 0;
        std::int64_t idUom = 0;
        char middle[96];
        std::size_t middleSize = 0;
    };
    bool appendXml(std::size_t index, std::string& out, CellXmlPieces& pieces) const;

private:
    static constexpr std::size_t kMaxPlainValue = 80;
    struct Record {
        std::int64_t idDgp;
        std::int64_t idUom;
        std::uint32_t row;        // identifier - firstRowId_
        std::uint32_t textStart;  // offset of the value in texts_
    };

    std::int64_t firstRowId_ = 0;
    std::vector<Record> cells_;
    std::string texts_;
};

}  // namespace ovidat::reports
