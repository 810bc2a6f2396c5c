/*
 * Turns a row formula's filter records into TFilterRow rules and decides whether a report row
 * passes them. The constructor resolves each record's template row and gets branch numbers for
 * position records from the shared ReferenceBranchCache. passes sends plain rows to a name match
 * and position rows to passesPosition. The datasets and cache are held by reference, so both must
 * outlive the filter.
 */
#include "controls/RowFilter.h"

#include <optional>

#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

using templates::idOrNone;

// The template row of a filter record when it belongs to the record's table.
const templates::DescriptionRowRecord* templateRow(const templates::TemplateDatasets& data, std::int64_t table,
                                                   std::int64_t row)
{
    // Walks the index chain of rows with this id and returns the first one in the table, or
    // nullptr when none is.
    for (auto i = data.rowById.first(row); i != templates::IdIndex::kNone; i = data.rowById.next(i))
        if (idOrNone(data.descriptionRow[i].ID_DTABLE) == table) return &data.descriptionRow[i];
    return nullptr;
}

bool isReferenceBlock(std::int16_t typeRow)
{
    return typeRow == 3 || typeRow == 4;
}

std::int64_t id(std::int64_t value)
{
    // Null report values become -1, the value the rules use for no id.
    return reports::isNull(value) ? -1 : idOrNone(value);
}

}  // namespace

RowFilter::RowFilter(const std::vector<FormulaFilterRecord>& records, const templates::TemplateDatasets& data,
                     ReferenceBranchCache& branches)
    : data_(data), branches_(branches)
{
    // Row-wide rules are added first, so passesPosition meets them before any position rule of the
    // same row, and a deeper branch rule can still replace their match.
    for (const FormulaFilterRecord& r : records) {
        if (idOrNone(r.ID_REF) != -1) continue;
        const std::int64_t table = idOrNone(r.ID_DTABLE);
        const auto* row = templateRow(data_, table, idOrNone(r.ID_DROW));
        // A row-wide record whose row is missing is an error, while a position record in the same
        // case is skipped below.
        if (row == nullptr) throw Error(kFilterRowMissing);
        if (isReferenceBlock(row->TYPE_ROW))
            add({table, idOrNone(row->ID_DROW), idOrNone(row->ID_REFLST), -1, r.Operation, {}});
        else
            add({table, idOrNone(row->ID_DROW), -1, -1, 0, {}});
    }
    for (const FormulaFilterRecord& r : records) {
        if (idOrNone(r.ID_REF) == -1) continue;
        const std::int64_t table = idOrNone(r.ID_DTABLE);
        const auto* row = templateRow(data_, table, idOrNone(r.ID_DROW));
        if (row == nullptr) continue;
        const std::int64_t list = idOrNone(row->ID_REFLST);
        // May number the whole list on first use, and can raise kBranchRootMissing from the cache.
        const TCashRefRecord numbers = branches_.numbers(data_, list, r.ID_REF);
        add({table, idOrNone(row->ID_DROW), list, r.ID_REF, r.Operation, numbers});
    }
}

void RowFilter::add(TFilterRow rule)
{
    // Duplicates are compared without Branch, so a repeated record adds nothing.
    for (const TFilterRow& existing : rules_)
        if (existing.sameRule(rule)) return;
    rules_.push_back(rule);
}

bool RowFilter::passes(const reports::ReportRow& row) const
{
    const std::int64_t table = id(row.ID_DTABLE);
    const std::int64_t templateRowId = id(row.ID_DROW);
    // Plain rows pass when any rule names their table and row, whatever its operation.
    if (row.TYPE_ROW == 1 || row.TYPE_ROW == 2) {
        for (const TFilterRow& rule : rules_)
            if (rule.IdDTable == table && rule.IdDRow == templateRowId) return true;
        return false;
    }
    if (row.TYPE_ROW == 3 || row.TYPE_ROW == 5)
        return passesPosition(table, templateRowId, id(row.ID_REFLST), id(row.ID_REF));
    return false;
}

// An exact rule on the position decides at once: 0 passes and 2 fails. A row-wide rule matches
// with rank 1. A branch rule that contains the position replaces the match when its InBranch is
// higher, so the deepest branch wins. Example: with include [2,10) and exclude [5,8), a position
// numbered 6 fails and one numbered 9 passes.
bool RowFilter::passesPosition(std::int64_t table, std::int64_t row, std::int64_t list, std::int64_t position) const
{
    struct Match {
        std::int32_t rank;
        std::int32_t operation;
    };
    std::optional<Match> match;
    bool any = false;
    std::optional<TCashRefRecord> positionNumbers;
    for (const TFilterRow& rule : rules_) {
        if (rule.IdDTable != table || rule.IdDRow != row) continue;
        any = true;
        if (rule.IdRefLst != list) continue;
        if (rule.IdRef == -1) {
            match = Match{1, rule.UnaryOper};
        } else if (rule.UnaryOper == 0 || rule.UnaryOper == 2) {
            if (rule.IdRef == position) return rule.UnaryOper == 0;
        } else if (rule.Branch.InBranch != -1) {
            // The position's numbers are looked up once, and only when a numbered branch rule is
            // reached.
            if (!positionNumbers) positionNumbers = branches_.numbers(data_, list, position);
            const std::int32_t in = positionNumbers->InBranch;
            const bool inside = in != -1 && rule.Branch.InBranch <= in && in < rule.Branch.OutBranch;
            if (inside && (!match || rule.Branch.InBranch > match->rank))
                match = Match{rule.Branch.InBranch, rule.UnaryOper};
        }
    }
    if (match) return match->operation == 0 || match->operation == 1;
    if (!any) return false;
    // A position that no rule decided passes when the row has some exclusion lying outside every
    // inclusion branch.
    for (const TFilterRow& rule : rules_) {
        if (rule.IdDTable != table || rule.IdDRow != row) continue;
        if ((rule.UnaryOper == 2 || rule.UnaryOper == 3) && outsideIncludedBranches(rule, table, row)) return true;
    }
    return false;
}

// Example: inclusion [2,10) with an exclusion numbered 4 gives false, and with one numbered 12
// gives true. Because the lower bound is strict, an inclusion on the exclusion's own position does
// not enclose it.
bool RowFilter::outsideIncludedBranches(const TFilterRow& exclusion, std::int64_t table, std::int64_t row) const
{
    // An exclusion without position has no numbers and lies inside no branch.
    if (exclusion.Branch.InBranch == -1) return true;
    for (const TFilterRow& rule : rules_) {
        if (rule.IdDTable != table || rule.IdDRow != row || rule.IdRefLst != exclusion.IdRefLst) continue;
        if (rule.UnaryOper != 1 || rule.Branch.InBranch == -1) continue;
        if (rule.Branch.InBranch < exclusion.Branch.InBranch && exclusion.Branch.InBranch < rule.Branch.OutBranch)
            return false;
    }
    return true;
}

}  // namespace ovidat::controls
