/*
 * Finds duplicate cell keys during an import. insert looks first in the record of the cell's row
 * offset, comparing only cells whose 16-bit tag agrees. Once a record holds ten cells, further
 * cells of that row go through a linear-probing table whose slots pack hash bits and index. Both
 * parts hold indexes into the GraphCellList, which must still hold every inserted cell unchanged.
 */
#include "reports/csv/GraphCellKeySet.h"

#include <algorithm>
#include <limits>

#include "common/Errors.h"

namespace ovidat::reports {

namespace {

std::uint64_t mix(std::uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

}  // namespace

std::uint64_t GraphCellKeySet::hash(std::int64_t idRowrpt, std::int64_t idDgp, std::int64_t idUom)
{
    std::uint64_t value = static_cast<std::uint64_t>(idRowrpt) * 0x9E3779B97F4A7C15ULL;
    value = (value ^ static_cast<std::uint64_t>(idDgp)) * 0xff51afd7ed558ccdULL;
    return mix(value ^ static_cast<std::uint64_t>(idUom));
}

std::uint64_t GraphCellKeySet::hash(const GraphCellList& cells, std::size_t index)
{
    return hash(cells.idRowrpt(index), cells.idDgp(index), cells.idUom(index));
}

void GraphCellKeySet::clear()
{
    rows_.clear();
    rows_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
    overflow_ = 0;
    size_ = 0;
}

void GraphCellKeySet::grow()
{
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t at = (slot >> 32) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

bool GraphCellKeySet::insert(const GraphCellList& cells, std::size_t index)
{
    // Keeps index + 1 within the lower 32 bits of a slot and the index within a Row's 32-bit
    // entry.
    if (index >= std::numeric_limits<std::uint32_t>::max()) throw Error("Слишком много значений в отчёте");
    const std::size_t rowOffset = cells.rowOffset(index);
    // Grows at least twofold so rising offsets resize rarely. Example: with 1024 records, offset
    // 5000 gives 5001 records and offset 1500 gives 2048.
    if (rowOffset >= rows_.size()) rows_.resize(std::max<std::size_t>({rowOffset + 1, rows_.size() * 2, 1024}));
    Row& row = rows_[rowOffset];
    // The row is implied by the record, so only graph and unit feed the tag.
    const auto tag = static_cast<std::uint16_t>(hash(0, cells.idDgp(index), cells.idUom(index)) >> 48);
    for (std::uint32_t k = 0; k < row.count; ++k)
        if (row.tags[k] == tag && cells.sameCell(row.cells[k], index)) return false;
    if (row.count == kInline) {
        if (!insertOverflow(cells, index)) return false;
    } else {
        row.cells[row.count] = static_cast<std::uint32_t>(index);
        row.tags[row.count] = tag;
        ++row.count;
    }
    ++size_;
    return true;
}

bool GraphCellKeySet::insertOverflow(const GraphCellList& cells, std::size_t index)
{
    // Keeps the table at most half full. The first call finds it empty and makes 1024 slots, a
    // power of two, so masking picks the place.
    if ((overflow_ + 1) * 2 > slots_.size()) grow();
    const std::uint64_t full = hash(cells, index);
    const std::uint64_t tag = full & 0xFFFFFFFF00000000ULL;
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = (full >> 32) & mask;
    while (slots_[at] != 0) {
        const std::uint64_t slot = slots_[at];
        if ((slot & 0xFFFFFFFF00000000ULL) == tag && cells.sameCell((slot & 0xFFFFFFFFu) - 1, index)) return false;
        at = (at + 1) & mask;
    }
    slots_[at] = tag | (index + 1);
    ++overflow_;
    return true;
}

}  // namespace ovidat::reports
