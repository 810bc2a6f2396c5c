#include "templates/OrderGraphPrograph1.h"

#include <vector>

namespace ovidat::templates {

namespace {

class GraphNumbering {
public:
    GraphNumbering(const TemplateDatasets& data, std::int64_t onlyTable,
                   const std::function<void(const DescriptionGraphPRecord&, std::int32_t)>& visit)
        : graphs_(data.descriptionGraphP), onlyTable_(onlyTable), visit_(visit), visited_(graphs_.size(), false)
    {
        for (std::uint32_t i = 0; i < graphs_.size(); ++i) {
            const auto& g = graphs_[i];
            if (onlyTable_ != -1 && g.ID_DTABLE != onlyTable_) continue;
            if (g.ID_PARENT_DGP > 0)
                children_[g.ID_PARENT_DGP].push_back(i);
            else
                topLevel_.push_back(i);
        }
    }

    void run() { walk(topLevel_); }

private:
    void walk(const std::vector<std::uint32_t>& level)
    {
        for (std::uint32_t i : level) {
            // A record met twice (duplicate ids in a damaged template) is not walked again.
            if (visited_[i]) continue;
            visited_[i] = true;
            const auto& g = graphs_[i];
            if (g.ID_DTABLE != table_) {
                table_ = g.ID_DTABLE;
                counter_ = 1;
            }
            if (g.ISLEAF == 1) {
                visit_(g, counter_++);
            } else if (auto it = children_.find(g.ID_DGP); it != children_.end()) {
                walk(it->second);
            }
        }
    }

    const std::vector<DescriptionGraphPRecord>& graphs_;
    std::int64_t onlyTable_;
    const std::function<void(const DescriptionGraphPRecord&, std::int32_t)>& visit_;
    std::vector<bool> visited_;
    std::vector<std::uint32_t> topLevel_;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> children_;
    std::int64_t table_ = kEmpty<std::int64_t>;
    std::int32_t counter_ = 1;
};

}  // namespace

void forEachNumberedGraph(const TemplateDatasets& data, std::int64_t onlyTable,
                          const std::function<void(const DescriptionGraphPRecord&, std::int32_t)>& visit)
{
    GraphNumbering(data, onlyTable, visit).run();
}

TOrderGraphPrograph1::TOrderGraphPrograph1(const TemplateDocument& document)
{
    forEachNumberedGraph(*document.datasets(), -1, [this](const DescriptionGraphPRecord& g, std::int32_t number) {
        FOrder.emplace(g.ID_DGP, number);
    });
}

std::int32_t TOrderGraphPrograph1::orderOf(std::int64_t idGraph) const
{
    const auto it = FOrder.find(idGraph);
    return it == FOrder.end() ? -1 : it->second;
}

}  // namespace ovidat::templates
