/*
 * Gives the positions of one reference list nested in and out numbers (InBranch, OutBranch), so
 * one position's subtree lies between its two numbers. branches numbers a list on first request
 * and caches it by list id. numbers looks up one position and returns a default record for a
 * position the list lacks. The cache belongs to one template dataset: useTemplate clears it when a
 * different dataset is handed in.
 */
#include "controls/ReferenceBranchCache.h"

#include <algorithm>
#include <vector>

#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

// Numbers the trees of one list depth first, children in ID_REF order: a position takes the
// counter + 1 as in-number; a leaf's out-number is its in-number + 1; an inner position's
// out-number is the last number used + 1.
class BranchNumbering {
public:
    BranchNumbering(const templates::TemplateDatasets& data, const std::vector<std::uint32_t>& positions,
                    ReferenceBranchCache::Positions& out)
        : data_(data), out_(out)
    {
        // The positions arrive in ID_REF order, so each children list keeps that order; a position
        // with no parent becomes a root.
        for (std::uint32_t i : positions) {  // ID_REF order
            const auto& r = data_.reference[i];
            const std::int64_t parent = templates::idOrNone(r.ID_PARENT_REF);
            if (parent == -1)
                roots_.push_back(i);
            else
                children_[parent].push_back(i);
        }
    }

    bool hasRoot() const { return !roots_.empty(); }

    // Every root's tree is numbered, one after the other, so that branches of all trees work.
    void run()
    {
        // A root already numbered is skipped, so the counter runs on across the trees without
        // gaps. For example, a first tree uses 1 to 6 and the second starts at 7.
        for (std::uint32_t root : roots_)
            if (!out_.contains(data_.reference[root].ID_REF)) number(root);
    }

private:
    struct Frame {
        std::uint32_t index;
        std::size_t nextChild;
    };

    // A depth-first walk with an explicit stack, so deep trees do not deepen the call stack; each
    // frame remembers which child comes next. For example, root A with leaves B and C gets A in 1,
    // B 2 and 3, C 4 and 5, and A out 6.
    void number(std::uint32_t root)
    {
        std::vector<Frame> stack;
        enter(root, stack);
        while (!stack.empty()) {
            Frame& top = stack.back();
            const auto& kids = childrenOf(data_.reference[top.index].ID_REF);
            if (top.nextChild < kids.size()) {
                const std::uint32_t child = kids[top.nextChild++];
                // A position that already has numbers is not entered again, so each one is
                // numbered once.
                if (!out_.contains(data_.reference[child].ID_REF)) enter(child, stack);
                continue;
            }
            // Reached once all children are done: the out-number follows the last number used in
            // the subtree.
            TCashRefRecord& numbers = out_[data_.reference[top.index].ID_REF];
            numbers.OutBranch = ++counter_;
            stack.pop_back();
        }
    }

    void enter(std::uint32_t index, std::vector<Frame>& stack)
    {
        // operator[] creates the position's record here; OutBranch is set later when the position
        // leaves the stack.
        out_[data_.reference[index].ID_REF].InBranch = ++counter_;
        stack.push_back({index, 0});
    }

    const std::vector<std::uint32_t>& childrenOf(std::int64_t id) const
    {
        // A shared empty list stands in for positions that have no children.
        static const std::vector<std::uint32_t> none;
        const auto it = children_.find(id);
        return it == children_.end() ? none : it->second;
    }

    const templates::TemplateDatasets& data_;
    ReferenceBranchCache::Positions& out_;
    std::vector<std::uint32_t> roots_;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> children_;
    std::int32_t counter_ = 0;
};

}  // namespace

const ReferenceBranchCache::Positions& ReferenceBranchCache::branches(const templates::TemplateDatasets& data,
                                                                      std::int64_t idRefLst)
{
    // A list numbered before comes straight from the cache.
    if (const auto it = FCashArrayRefLst.find(idRefLst); it != FCashArrayRefLst.end()) return it->second;
    static const std::vector<std::uint32_t> noPositions;
    const auto list = data.referencesByList.find(idRefLst);
    // An unknown list counts as empty, has no root, and so raises kBranchRootMissing; nothing is
    // cached on that path.
    const auto& positions = list == data.referencesByList.end() ? noPositions : list->second;
    Positions numbered;
    BranchNumbering numbering(data, positions, numbered);
    if (!numbering.hasRoot()) throw Error(kBranchRootMissing);
    numbering.run();
    // The returned reference stays valid as other lists are added, since an unordered_map keeps
    // references to elements across rehashing; it ends when useTemplate clears the cache.
    return FCashArrayRefLst.emplace(idRefLst, std::move(numbered)).first->second;
}

void ReferenceBranchCache::useTemplate(const std::shared_ptr<const templates::TemplateDatasets>& data)
{
    // The same dataset keeps the cache. A different one, or a former one that has expired so lock
    // yields null, clears it.
    if (template_.lock() == data) return;
    FCashArrayRefLst.clear();
    template_ = data;
}

TCashRefRecord ReferenceBranchCache::numbers(const templates::TemplateDatasets& data, std::int64_t idRefLst,
                                             std::int64_t idRef)
{
    const Positions& list = branches(data, idRefLst);
    const auto it = list.find(idRef);
    // A position missing from the list gets a default-constructed record.
    return it == list.end() ? TCashRefRecord{} : it->second;
}

}  // namespace ovidat::controls
