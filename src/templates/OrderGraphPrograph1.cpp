/*
 * Numbers the leaf graphs of template tables and records those numbers. GraphNumbering indexes the
 * DescriptionGraphP records once in its constructor, filing each child under (table, parent id)
 * and keeping the rest as top-level. run() then walks those lists depth first and hands each leaf,
 * with its number, to the visit callback. forEachNumberedGraph wraps that walk, and
 * TOrderGraphPrograph1 uses it over all tables to fill an ID_DGP to number map.
 */
#include "templates/OrderGraphPrograph1.h"

#include <vector>

namespace ovidat::templates {

namespace {

// Numbers the leaves of every table depth first, children in dataset order. The walk
// keeps its own stack, and a record met twice is not walked again, so neither a deep
// chain nor a damaged template can exhaust the stack or loop.
class GraphNumbering {
public:
    GraphNumbering(const TemplateDatasets& data, std::int64_t onlyTable,
                   const std::function<void(const DescriptionGraphPRecord&, std::int32_t)>& visit)
        : graphs_(data.descriptionGraphP), visit_(visit), visited_(graphs_.size(), false)
    {
        for (std::uint32_t i = 0; i < graphs_.size(); ++i) {
            const auto& g = graphs_[i];
            if (onlyTable != -1 && g.ID_DTABLE != onlyTable) continue;
            // A parent id of zero or below makes the graph top-level. Children are filed under
            // their own table as well, so equal parent ids in different tables stay apart.
            if (g.ID_PARENT_DGP > 0)
                children_[{g.ID_DTABLE, g.ID_PARENT_DGP}].push_back(i);
            else
                topLevel_.push_back(i);
        }
    }

    void run()
    {
        struct Level {
            const std::vector<std::uint32_t>* items;
            std::size_t next;
        };
        std::vector<Level> stack{{&topLevel_, 0}};
        while (!stack.empty()) {
            Level& top = stack.back();
            if (top.next == top.items->size()) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t i = (*top.items)[top.next++];
            // Each index sits in one list only, but a children list is pushed again when two
            // graphs of a table share an ID_DGP. This flag stops those records from being walked
            // or numbered twice.
            if (visited_[i]) continue;
            visited_[i] = true;
            const auto& g = graphs_[i];
            // The counter restarts at 1 whenever the walk reaches a record of another table, e.g.
            // leaves 1, 2, 3 of one table, then 1 of the next.
            if (g.ID_DTABLE != table_) {
                table_ = g.ID_DTABLE;
                counter_ = 1;
            }
            // Only ISLEAF == 1 gets a number; a non-leaf without children adds nothing.
            if (g.ISLEAF == 1) {
                visit_(g, counter_++);
            } else if (auto it = children_.find({g.ID_DTABLE, g.ID_DGP}); it != children_.end()) {
                stack.push_back({&it->second, 0});
            }
        }
    }

private:
    struct Key {
        std::int64_t table;
        std::int64_t parent;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<std::int64_t>()(k.table) * 31 + std::hash<std::int64_t>()(k.parent);
        }
    };

    const std::vector<DescriptionGraphPRecord>& graphs_;
    const std::function<void(const DescriptionGraphPRecord&, std::int32_t)>& visit_;
    std::vector<bool> visited_;
    std::vector<std::uint32_t> topLevel_;
    std::unordered_map<Key, std::vector<std::uint32_t>, KeyHash> children_;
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
        // emplace keeps the first number when an ID_DGP repeats across tables.
        FOrder.emplace(g.ID_DGP, number);
    });
}

std::int32_t TOrderGraphPrograph1::orderOf(std::int64_t idGraph) const
{
    const auto it = FOrder.find(idGraph);
    return it == FOrder.end() ? -1 : it->second;
}

}  // namespace ovidat::templates
