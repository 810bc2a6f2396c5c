#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "templates/TemplateDocument.h"

namespace ovidat::templates {

// Numbers the value-holding graphs of the tables ("графа" numbers as the user sees them):
// top-level graphs in index order (ID_DTABLE, LVL, NUMBER_DGP), each non-leaf graph
// descended into depth first, the counter starting at 1 for every table. Only the
// graphs of table `onlyTable` when it is not -1. Calls visit(graph, number) per leaf.
void forEachNumberedGraph(const TemplateDatasets& data, std::int64_t onlyTable,
                          const std::function<void(const DescriptionGraphPRecord&, std::int32_t)>& visit);

// Order numbers of the value-holding graphs of all tables: ID_DGP -> number.
class TOrderGraphPrograph1 {
public:
    explicit TOrderGraphPrograph1(const TemplateDocument& document);

    // The graph's number in its table; -1 when it is not a numbered graph.
    std::int32_t orderOf(std::int64_t idGraph) const;
    std::size_t count() const { return FOrder.size(); }

private:
    std::unordered_map<std::int64_t, std::int32_t> FOrder;
};

}  // namespace ovidat::templates
