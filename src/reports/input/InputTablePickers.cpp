// The reference pickers of block rows and the first editable cell.
#include <algorithm>
#include <unordered_map>

#include "reports/input/InputTable.h"
#include "reports/input/InputTableTemplate.h"

namespace ovidat::reports {

// A position whose IS_FULL_RESULT is 1 can be chosen only when the record has FillFullResult set.
// Used reports whether another record already holds the position.
TReferenceChoice TInputTable::Choice(int record, const templates::ReferenceRecord& position) const
{
    const TInputRecord& r = Record(record);
    TReferenceChoice choice;
    choice.IdRef = position.ID_REF;
    choice.IdParentRef = position.ID_PARENT_REF;
    choice.Code = std::string(position.CODE_REF);
    choice.Name = std::string(position.NAME_REF);
    choice.FullResult = position.IS_FULL_RESULT == 1;
    choice.Selectable = !choice.FullResult || r.FillFullResult;
    choice.Used = PositionUsedElsewhere(record, position.ID_REF);
    return choice;
}

std::vector<TReferenceChoice> TInputTable::ReferenceChoices(int record, int column) const
{
    std::vector<TReferenceChoice> choices;
    // An out-of-range record, a row that is not a reference row, or a list missing from
    // referencesByList gives an empty list.
    if (record < 0 || record >= RecordCount() || !Record(record).isReferenceRow()) return choices;
    const auto list = FData->referencesByList.find(Record(record).IdRefList);
    if (list == FData->referencesByList.end()) return choices;
    for (std::uint32_t index : list->second) {
        TReferenceChoice choice = Choice(record, FData->reference[index]);
        // Unselectable positions are dropped from this flat list; ReferenceTree keeps them so the
        // hierarchy stays whole.
        if (choice.Selectable) choices.push_back(std::move(choice));
    }
    // The list is sorted by code when the picker opens from the code column, otherwise by name.
    // The stable sort keeps the list's own order for equal keys.
    const bool byCode = column == fldCode;
    std::stable_sort(choices.begin(), choices.end(),
                     [byCode](const auto& a, const auto& b) { return byCode ? a.Code < b.Code : a.Name < b.Name; });
    return choices;
}

std::vector<TReferenceChoice> TInputTable::ReferenceTree(int record) const
{
    std::vector<TReferenceChoice> tree;
    if (record < 0 || record >= RecordCount() || !Record(record).isReferenceRow()) return tree;
    const auto list = FData->referencesByList.find(Record(record).IdRefList);
    if (list == FData->referencesByList.end()) return tree;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> children;
    std::unordered_map<std::int64_t, bool> inList;
    for (std::uint32_t index : list->second) inList[FData->reference[index].ID_REF] = true;
    for (std::uint32_t index : list->second) {
        const std::int64_t parent = FData->reference[index].ID_PARENT_REF;
        // A position whose parent is not in the same list becomes a root under the key -1.
        children[inList.contains(parent) ? parent : -1].push_back(index);
    }
    // Depth first from the roots; a position is taken once, so a cycle cannot loop.
    std::unordered_map<std::int64_t, bool> taken;
    // Each entry pairs a position id with the tree index of its entry; {-1, -1} stands for the
    // roots. A popped parent's children are all appended at once, last to first, and each child's
    // Parent holds that tree index.
    std::vector<std::pair<std::int64_t, int>> stack{{-1, -1}};
    while (!stack.empty()) {
        const auto [parentId, parentIndex] = stack.back();
        stack.pop_back();
        const auto found = children.find(parentId);
        if (found == children.end()) continue;
        for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
            const auto& position = FData->reference[*it];
            if (taken[position.ID_REF]) continue;
            taken[position.ID_REF] = true;
            TReferenceChoice choice = Choice(record, position);
            choice.Parent = parentIndex;
            tree.push_back(std::move(choice));
            stack.push_back({position.ID_REF, static_cast<int>(tree.size()) - 1});
        }
    }
    return tree;
}

// Records are searched in order, and within a record the visible columns from fldName to the
// right. {-1, -1} means no cell can be typed into.
std::pair<int, int> TInputTable::FindFirstEditableCell()
{
    for (int record = 0; record < RecordCount(); ++record)
        for (int column = fldName; column < ColumnCount(); ++column)
            if (IsColumnVisible(column) && IsCellEditable(record, column)) return {record, column};
    return {-1, -1};
}

}  // namespace ovidat::reports
