#include "templates/GraphTree.h"

namespace ovidat::templates {

namespace {

using Nodes = std::vector<std::unique_ptr<TGraphNode>>;

TGraphNode* findDepthFirst(const Nodes& nodes, std::int64_t idGraph)
{
    for (const auto& node : nodes) {
        if (node->fID_DGP == idGraph) return node.get();
        if (node->fChilds != nullptr)
            if (TGraphNode* found = findDepthFirst(*node->fChilds, idGraph)) return found;
    }
    return nullptr;
}

void numberLevel(const Nodes& nodes, int& counter, TextDict<TTAVRO_Graph>& leaves)
{
    for (const auto& node : nodes) {
        if (node->fIS_LEAF) {
            leaves.emplace(std::to_string(counter++), TTAVRO_Graph{node->fID_UOM, node->fID_DGP, node->fFORMAT_UOM});
        } else if (node->fChilds != nullptr) {
            numberLevel(*node->fChilds, counter, leaves);
        }
    }
}

}  // namespace

TGraphNode& TGraphTree::addTopLevel(TGraphNode node)
{
    fChilds.push_back(std::make_unique<TGraphNode>(std::move(node)));
    return *fChilds.back();
}

TGraphNode* TGraphTree::addChild(std::int64_t idParent, TGraphNode node)
{
    TGraphNode* parent = find(idParent);
    if (parent == nullptr) return nullptr;
    int depth = 1;
    for (const TGraphNode* up = parent; up->fParent != nullptr; up = up->fParent) ++depth;
    if (depth >= kMaxDepth) return nullptr;
    if (parent->fChilds == nullptr) parent->fChilds = std::make_unique<Nodes>();
    node.fParent = parent;
    parent->fChilds->push_back(std::make_unique<TGraphNode>(std::move(node)));
    return parent->fChilds->back().get();
}

TGraphNode* TGraphTree::find(std::int64_t idGraph) const
{
    for (const auto& node : fChilds)
        if (node->fID_DGP == idGraph) return node.get();
    return findDepthFirst(fChilds, idGraph);
}

TextDict<TTAVRO_Graph> TGraphTree::numberLeaves() const
{
    TextDict<TTAVRO_Graph> leaves;
    int counter = 1;
    numberLevel(fChilds, counter, leaves);
    return leaves;
}

}  // namespace ovidat::templates
