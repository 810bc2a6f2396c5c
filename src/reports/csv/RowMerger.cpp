#include "reports/csv/RowMerger.h"

#include <functional>

namespace ovidat::reports {

std::size_t RowMerger::PositionKeyHash::operator()(const PositionKey& key) const
{
    std::size_t value = std::hash<std::int64_t>()(key.idDrow);
    value = value * 0x9E3779B97F4A7C15ULL + std::hash<std::int64_t>()(key.idRef);
    return value * 0x9E3779B97F4A7C15ULL + std::hash<std::int64_t>()(key.idUom);
}

void RowMerger::clear()
{
    fixedRows_.clear();
    freeRows_.clear();
    unitRows_.clear();
    positionRows_.clear();
    lastNumber_.clear();
}

std::int64_t RowMerger::append(const TRowReport& row, std::int32_t number, std::vector<TRowReport>& rows,
                              std::int64_t& nextId)
{
    rows.push_back(row);
    rows.back().fId_rowrpt = nextId++;
    rows.back().fNumber_row = number;
    return rows.back().fId_rowrpt;
}

std::int64_t RowMerger::mergeFree(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId)
{
    auto& texts = freeRows_[row.fId_drow];
    if (const auto found = texts.find(row.fvalue_free_row); found != texts.end()) return found->second;
    const std::int64_t id = append(row, ++lastNumber_[row.fId_drow], rows, nextId);
    texts.emplace(row.fvalue_free_row, id);
    return id;
}

std::int64_t RowMerger::mergeReference(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId)
{
    const PositionKey unitKey{row.fId_drow, row.fId_ref, row.fId_uom};
    if (const auto found = unitRows_.find(unitKey); found != unitRows_.end()) return found->second;
    const PositionKey positionKey{row.fId_drow, row.fId_ref, 0};
    std::int64_t id = 0;
    if (const auto position = positionRows_.find(positionKey); position != positionRows_.end()) {
        // Another unit of a position already in the report: a sibling row.
        id = position->second.id;
        rows.push_back(row);
        rows.back().fId_rowrpt = id;
        rows.back().fNumber_row = position->second.number;
    } else {
        const std::int32_t number = ++lastNumber_[row.fId_drow];
        id = append(row, number, rows, nextId);
        positionRows_.emplace(positionKey, PositionRow{id, number});
    }
    unitRows_.emplace(unitKey, id);
    return id;
}

std::int64_t RowMerger::merge(const TRowReport& row, std::vector<TRowReport>& rows, std::int64_t& nextId)
{
    if (row.IsFixedRow()) {
        if (const auto found = fixedRows_.find(row.fId_drow); found != fixedRows_.end()) return found->second;
        const std::int64_t id = append(row, row.fNumber_row, rows, nextId);
        fixedRows_.emplace(row.fId_drow, id);
        return id;
    }
    if (row.IsFreeBlockRow()) return mergeFree(row, rows, nextId);
    if (row.IsReferenceRow()) return mergeReference(row, rows, nextId);
    return append(row, row.fNumber_row, rows, nextId);
}

}  // namespace ovidat::reports
