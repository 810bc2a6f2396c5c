#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "templates/TAVRO_Template.h"
#include "templates/TemplateStructure.h"

namespace ovidat::templates {

// A graph of a table header while the template builder numbers the leaves.
struct TGraphNode {
    std::int64_t fID_UOM = -1;
    std::string fNUMBER_DGP;
    bool fIS_LEAF = false;
    TGraphNode* fParent = nullptr;
    std::unique_ptr<std::vector<std::unique_ptr<TGraphNode>>> fChilds;  // created on the first child
    std::int64_t fID_DGP = -1;
    std::string fFORMAT_UOM;
};

// The graph tree of one table, in document order.
class TGraphTree {
public:
    // Adds a top-level graph.
    TGraphNode& addTopLevel(TGraphNode node);
    // Deepest nesting of graphs the tree accepts.
    static constexpr int kMaxDepth = kMaxTreeDepth;

    // Adds a graph as the last child of the graph `idParent` (the first graph added with that
    // id); null when that graph is not in the tree yet or the child would be nested deeper
    // than kMaxDepth.
    TGraphNode* addChild(std::int64_t idParent, TGraphNode node);
    // The leaves numbered 1, 2, 3 ... depth first in child order, by their number's text.
    TextDict<TTAVRO_Graph> numberLeaves() const;

    const std::vector<std::unique_ptr<TGraphNode>>& childs() const { return fChilds; }
    // True when the graph is in the tree.
    bool contains(std::int64_t idGraph) const { return find(idGraph) != nullptr; }

private:
    TGraphNode* find(std::int64_t idGraph) const;

    std::vector<std::unique_ptr<TGraphNode>> fChilds;
    std::unordered_map<std::int64_t, TGraphNode*> fById;  // the first graph of each id
};

}  // namespace ovidat::templates
