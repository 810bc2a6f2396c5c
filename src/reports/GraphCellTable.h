#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/FlatIndex.h"
#include "reports/ReportFields.h"

namespace ovidat::reports {

// One graph cell as readers see it; the texts stay valid until the table changes.
struct GraphCell {
    std::int64_t ID_ROWRPT = -1;
    std::int64_t ID_DGP = -1;
    std::int64_t ID_UOM = -1;
    std::string_view NUMBER_DGP;   // display only, not stored in the document
    std::string_view VALUE_GCELL;  // the value as text, "." as decimal separator
};

// The values of the open report (dataset GraphCellTable), keyed by
// (ID_ROWRPT, ID_DGP, ID_UOM). Records are plain structs in one vector in the
// table's order (the order they were added); all texts live in one shared
// buffer, so a million cells cost no allocation each. Lookups go through a
// hashed index of the key.
class GraphCellTable {
public:
    using Position = std::uint32_t;
    static constexpr Position kNone = FlatIndex::kNone;

    bool active() const { return active_; }
    void open() { active_ = true; }
    void close();
    // Removes every record (the dataset stays open).
    void clear();

    // Number of records.
    std::size_t size() const { return records_.size() - dead_; }
    bool empty() const { return size() == 0; }
    // Room for `count` cells with `textBytes` bytes of texts.
    void reserve(std::size_t count, std::size_t textBytes);

    // Appends a record as read from a document; false (nothing added) when the key exists.
    bool append(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom, std::string_view value,
                std::string_view numberDgp = {});

    // Locates the cell and makes it current; false when closed or absent.
    bool FindGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt);
    // VALUE_GCELL of the cell, else the zero text "0".
    std::string GetValueGraphCellAsString(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt);
    // Writes one cell: a value other than "0" creates or replaces the record, "0" deletes it.
    // Nothing happens while the dataset is closed.
    void SetValueGraphCell(std::string_view numberDgp, std::string_view value, std::int64_t idUom, std::int64_t idDgp,
                           std::int64_t idRowRpt);
    // Deletes the cell's record when there is one.
    void DeleteGraphCell(std::int64_t idUom, std::int64_t idDgp, std::int64_t idRowRpt);

    // Position of a cell (kNone when absent), and the record at a position.
    Position find(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom) const;
    GraphCell cell(Position position) const;
    // The current record after FindGraphCell, kNone when none.
    Position current() const { return current_; }

    // Positions run from 0 to positionCount() - 1; some may hold deleted records.
    std::size_t positionCount() const { return records_.size(); }
    // Calls visit(Position, const GraphCell&) for every record in the table's order.
    template <class Visit>
    void forEachPosition(Visit visit) const
    {
        for (Position p = 0; p < records_.size(); ++p)
            if (records_[p].alive) visit(p, cell(p));
    }
    // Calls visit(const GraphCell&) for every record in the table's order.
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (Position p = 0; p < records_.size(); ++p)
            if (records_[p].alive) visit(cell(p));
    }

private:
    struct Record {
        std::int64_t rowId;
        std::int64_t graphId;
        std::int64_t unitId;
        std::uint32_t valueOffset;
        std::uint32_t valueLength;
        std::uint32_t numberOffset;
        std::uint32_t numberLength;
        bool alive;
    };

    static std::uint64_t keyHash(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom);
    std::uint32_t store(std::string_view text);
    void setTexts(Record& record, std::string_view value, std::string_view numberDgp);
    void erase(Position position);
    void compactWhenWasteful();

    std::vector<Record> records_;
    std::string texts_;
    std::size_t wastedText_ = 0;
    std::size_t dead_ = 0;
    FlatIndex index_;
    Position current_ = kNone;
    bool active_ = true;
};

}  // namespace ovidat::reports
