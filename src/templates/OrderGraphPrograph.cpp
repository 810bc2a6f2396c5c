/*
 * Maps the numbered leaf graphs of one table to their ID_DGP, keyed by table and number. The
 * constructor fills the map once through forEachNumberedGraph, and every lookup only reads it.
 */
#include "templates/OrderGraphPrograph.h"

#include "templates/OrderGraphPrograph1.h"

namespace ovidat::templates {

TOrderGraphPrograph::TOrderGraphPrograph(const TemplateDocument& document, std::int64_t idTable) : FIdDTable(idTable)
{
    forEachNumberedGraph(*document.datasets(), idTable, [this](const DescriptionGraphPRecord& g, std::int32_t number) {
        FGraphs.emplace(TDGPCashRecord{g.ID_DTABLE, number}, g.ID_DGP);
    });
}

std::int64_t TOrderGraphPrograph::graphOf(std::int32_t order) const
{
    // Keys on the table given at construction, so graphOf(3) looks up (FIdDTable, 3).
    return graphOf(TDGPCashRecord{FIdDTable, order});
}

std::int64_t TOrderGraphPrograph::graphOf(const TDGPCashRecord& key) const
{
    const auto it = FGraphs.find(key);
    return it == FGraphs.end() ? -1 : it->second;
}

}  // namespace ovidat::templates
