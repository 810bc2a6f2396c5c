#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "templates/TemplateDocument.h"

namespace ovidat::templates {

// Key of TOrderGraphPrograph: a table and the order number of a graph in it.
struct TDGPCashRecord {
    std::int64_t IdTable = -1;
    std::int32_t OrderDGP = -1;
    bool operator==(const TDGPCashRecord&) const = default;
};

struct TDGPCashRecordHash {
    std::size_t operator()(const TDGPCashRecord& key) const
    {
        return std::hash<std::int64_t>()(key.IdTable) ^ (std::hash<std::int32_t>()(key.OrderDGP) * 31u);
    }
};

// The value-holding graphs of one table by order number: (table, number) -> ID_DGP.
class TOrderGraphPrograph {
public:
    TOrderGraphPrograph(const TemplateDocument& document, std::int64_t idTable);

    // The graph with that number in the table; -1 when there is none.
    std::int64_t graphOf(std::int32_t order) const;
    std::int64_t graphOf(const TDGPCashRecord& key) const;
    std::int64_t IdDTable() const { return FIdDTable; }
    std::size_t count() const { return FGraphs.size(); }

private:
    std::int64_t FIdDTable;
    std::unordered_map<TDGPCashRecord, std::int64_t, TDGPCashRecordHash> FGraphs;
};

}  // namespace ovidat::templates
