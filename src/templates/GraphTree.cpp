/*
 * Builds a tree of graph nodes that their parents own through unique_ptr vectors, with fById
 * holding raw pointers for lookup by id. A child is attached under a parent found by id and
 * refused when that parent is missing or the depth limit is reached. numberLeaves walks the tree
 * depth-first in insertion order and keys each leaf by its 1-based ordinal as text.
 */
#include "templates/GraphTree.h"

namespace ovidat::templates {

namespace {

using Nodes = std::vector<std::unique_ptr<TGraphNode>>;

void numberLevel(const Nodes& nodes, int& counter, TextDict<TTAVRO_Graph>& leaves)
{
    for (const auto& node : nodes) {
        if (node->fIS_LEAF) {
            // The counter advances only on leaves, and the children of a leaf are not visited.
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
    // try_emplace keeps the first node with a given id; a later duplicate still joins the tree,
    // but find does not return it.
    fById.try_emplace(fChilds.back()->fID_DGP, fChilds.back().get());
    return *fChilds.back();
}

TGraphNode* TGraphTree::addChild(std::int64_t idParent, TGraphNode node)
{
    TGraphNode* parent = find(idParent);
    if (parent == nullptr) return nullptr;
    int depth = 1;
    // The depth counts the parent and every ancestor above it: a parent with no fParent gives 1,
    // and the child is refused once the depth reaches kMaxDepth.
    for (const TGraphNode* up = parent; up->fParent != nullptr; up = up->fParent) ++depth;
    if (depth >= kMaxDepth) return nullptr;
    if (parent->fChilds == nullptr) parent->fChilds = std::make_unique<Nodes>();
    // fParent stays valid because each node lives in its own heap allocation, which does not move
    // when the vector grows.
    node.fParent = parent;
    parent->fChilds->push_back(std::make_unique<TGraphNode>(std::move(node)));
    TGraphNode* added = parent->fChilds->back().get();
    fById.try_emplace(added->fID_DGP, added);
    return added;
}

TGraphNode* TGraphTree::find(std::int64_t idGraph) const
{
    const auto found = fById.find(idGraph);
    return found == fById.end() ? nullptr : found->second;
}

TextDict<TTAVRO_Graph> TGraphTree::numberLeaves() const
{
    TextDict<TTAVRO_Graph> leaves;
    int counter = 1;
    numberLevel(fChilds, counter, leaves);
    return leaves;
}

}  // namespace ovidat::templates
