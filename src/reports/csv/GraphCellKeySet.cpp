#include "reports/csv/GraphCellKeySet.h"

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

std::uint64_t GraphCellKeySet::hash(const TGraphCell& cell)
{
    std::uint64_t value = mix(static_cast<std::uint64_t>(cell.fId_rowrpt));
    value = mix(value ^ static_cast<std::uint64_t>(cell.fif_dgp));
    return mix(value ^ static_cast<std::uint64_t>(cell.fId_uom));
}

void GraphCellKeySet::clear()
{
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
}

void GraphCellKeySet::grow(const std::vector<TGraphCell>& cells)
{
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0) continue;
        std::size_t at = hash(cells[(slot & 0xFFFFFFFFu) - 1]) & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

bool GraphCellKeySet::insert(const std::vector<TGraphCell>& cells, std::size_t index)
{
    if (index >= std::numeric_limits<std::uint32_t>::max()) throw Error("Слишком много значений в отчёте");
    if ((size_ + 1) * 2 > slots_.size()) grow(cells);
    const TGraphCell& cell = cells[index];
    const std::uint64_t full = hash(cell);
    const std::uint64_t tag = full & 0xFFFFFFFF00000000ULL;
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = full & mask;
    while (slots_[at] != 0) {
        const std::uint64_t slot = slots_[at];
        if ((slot & 0xFFFFFFFF00000000ULL) == tag && cells[(slot & 0xFFFFFFFFu) - 1].SameCell(cell)) return false;
        at = (at + 1) & mask;
    }
    slots_[at] = tag | (index + 1);
    ++size_;
    return true;
}

}  // namespace ovidat::reports
