/*
 * Implements the automatic control. From a GraphCellIndex it takes the entries whose row type is
 * 3, that are not leaves and that are editable, and sorts them into protocol order. For each it
 * sums the children and compares the sum with the cell's own value. run drives the loop and
 * CheckTotal does the comparison. addViolation writes each disagreement to a ProtocolWriter,
 * remembering the previous formula text and graph so that consecutive violations of one formula
 * are grouped. A children sum that overflows the decimal type counts as a violation with no sum.
 */
#include "controls/AutomaticControl.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "controls/CheckPlace.h"
#include "controls/ControlTexts.h"

namespace ovidat::controls {

namespace {

using common::Decimal;
using reports::TGraphCellHashTable;

// Number of characters of UTF-8 text.
std::size_t characterCount(std::string_view text)
{
    // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx). "Гр. " is 6 bytes but 4
    // characters.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The entries the automatic control checks (reference-block cells of positions with
// children that may be filled), in protocol order: table number, row code, then position
// code, graph number and unit name as texts (ordinal comparison).
std::vector<const TGraphCellHashTable::Entry*> checkedEntries(const TGraphCellHashTable& dict)
{
    // The graph text is computed once per entry rather than in every comparison.
    struct Sorted {
        const TGraphCellHashTable::Entry* entry;
        std::string graph;
    };
    std::vector<Sorted> sorted;
    for (const auto& entry : dict.entries()) {
        if (!IsAutomaticallyChecked(entry.first, entry.second)) continue;
        sorted.push_back({&entry, entry.second.NumberGraphText()});
    }
    // stable_sort keeps dictionary order for entries equal on all five keys. Graph numbers compare
    // as text, so "10" sorts before "2".
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        const auto& x = a.entry->second;
        const auto& y = b.entry->second;
        return std::tie(x.NumberDTable, x.CodeDRow, x.CodeRef, a.graph, x.NameUOM) <
               std::tie(y.NumberDTable, y.CodeDRow, y.CodeRef, b.graph, y.NameUOM);
    });
    std::vector<const TGraphCellHashTable::Entry*> out;
    out.reserve(sorted.size());
    for (const Sorted& s : sorted) out.push_back(s.entry);
    return out;
}

}  // namespace

bool IsAutomaticallyChecked(const reports::TGraphCellRecord& key, const reports::TSumChildren& value)
{
    return key.TypeDRow == 3 && !value.IsLeaf && value.Editing;
}

AutomaticCheck CheckTotal(reports::GraphCellIndex& index, const reports::TGraphCellRecord& key)
{
    AutomaticCheck check;
    const TGraphCellHashTable* dict = index.FGraphCellDict();
    const reports::TSumChildren* value = dict != nullptr ? dict->find(key) : nullptr;
    if (value == nullptr) return check;
    // A complete total is checked only when its row fills totals; every other position is checked
    // with ">=". With FullTotal true and FillingTotals false, checked is false, yet the sum is
    // still computed below.
    check.checked = !value->FullTotal || value->FillingTotals;
    check.equality = value->FullTotal;
    const Decimal own = value->SelfValue;  // the entry may move while children are summed
    const bool fullTotal = value->FullTotal;
    Decimal sum;
    try {
        index.SumChildrenCells(key, nullptr, sum);  // the sum is kept in the entry
    } catch (const common::DecimalError& error) {
        // Other decimal errors propagate. On overflow the sum stays empty, which the texts later
        // show as the overflow message.
        if (error.kind() != common::DecimalError::Kind::Overflow) throw;
        // A sum beyond the decimal type cannot confirm the total: the check fails.
        check.violated = check.checked;
        return check;
    }
    check.sum = sum;
    // With "=" any difference violates; with ">=" only own < sum does. Own 10 with children 4 + 7
    // = 11 fails, and own 11 passes.
    check.violated = check.checked && (fullTotal ? own != sum : own < sum);
    return check;
}

std::string AutomaticFString(const reports::TSumChildren& value, bool equality)
{
    const std::string sign = equality ? "   =   " : "   >=   ";
    return "Т(" + std::to_string(value.NumberDTable) + ").С(" + std::to_string(value.CodeDRow) + ")   '" +
           std::string(value.CodeRef) + "'" + sign +
           (value.TextCodeRef.empty() ? std::string("нет позиций") : value.TextCodeRef);
}

std::string AutomaticNumberRes(const reports::TSumChildren& value)
{
    return "Гр. " + value.NumberGraphText() +
           (value.UOMFromRef ? " '" + std::string(value.NameUOM) + "'" : std::string());
}

std::string AutomaticFValue(const reports::TSumChildren& value, const AutomaticCheck& check)
{
    const std::string sign = check.equality ? "   =   " : "   >=   ";
    const std::string own = valueText(value.SelfValue);
    if (!check.sum) return own + sign + common::DecimalError::kOverflowMessage;
    return own + sign + (value.TextChildrenValue.empty() ? std::string("0") : value.TextChildrenValue);
}

bool AutomaticControl::run()
{
    TGraphCellHashTable* dict = index_.FGraphCellDict();
    // With no cell dictionary there is nothing to check, and the control passes.
    if (dict == nullptr) return true;
    bool passed = true;
    // Checking continues after a failure, so the protocol lists every violation.
    for (const TGraphCellHashTable::Entry* entry : checkedEntries(*dict)) {
        const AutomaticCheck check = CheckTotal(index_, entry->first);
        if (!check.violated) continue;
        passed = false;
        addViolation(entry->first, entry->second, check.sum, check.equality);
    }
    return passed;
}

void AutomaticControl::addViolation(const reports::TGraphCellRecord& key, const reports::TSumChildren& value,
                                    const std::optional<Decimal>& sum, bool equality)
{
    const std::string sign = equality ? "   =   " : "   >=   ";
    std::string fString = AutomaticFString(value, equality);
    // A new formula group starts at the first violation or when the formula text differs from the
    // previous one. A delimiter is written only between groups, never before the first.
    const bool changed = !any_ || fString != previousFString_;
    ProtocolEntry entry;
    entry.newFormula = changed;
    entry.delimFormula = changed && any_;
    entry.controlLevel = 0;
    entry.fString = fString;
    entry.numberFormula = kAutomaticControlTitle;
    const std::string graph = value.NumberGraphText();
    const std::string unit = value.UOMFromRef ? "'" + std::string(value.NameUOM) + "'" : std::string();
    // The full graph label is written when the group or graph changes. Otherwise, when the unit
    // comes from the reference, spaces stand in for the label before the unit: characterCount("Гр.
    // ") + characterCount(graph) + 3, e.g. 8 for graph "2".
    if (changed || graph != previousGraph_)
        entry.numberRes = AutomaticNumberRes(value);
    else if (value.UOMFromRef)
        entry.numberRes = std::string(characterCount("Гр. ") + characterCount(graph) + 3, ' ') + unit;
    common::XmlNode exec = writer_.addEntry(entry);
    // Rebuilt so that AutomaticFValue sees the sign and the possibly empty sum.
    const AutomaticCheck check{true, true, equality, sum};
    const std::string values = AutomaticFValue(value, check);
    ProtocolWriter::addStepResult(exec, values);
    // Step-by-step protocols also record the comparison. An overflowed sum shows "?" as its
    // difference.
    if (writer_.stepByStep()) {
        if (!sum)
            ProtocolWriter::addStep(exec, values, "?", std::nullopt, false, nullptr);
        else
            ProtocolWriter::addStep(exec, valueText(value.SelfValue) + sign + valueText(*sum),
                                    differenceText(value.SelfValue, *sum), std::nullopt, false, nullptr);
    }
    // The place comes from the index key, except the template table id, which the entry holds.
    CheckPlace place;
    place.idDTable = value.IdDTable;
    place.idDRow = key.IdDrow;
    place.idRowRpt = key.IdRow;
    place.idRef = key.IdRef;
    place.idDGP = key.IdDGP;
    WritePlace(exec, place);
    // Stored for the grouping test of the next violation.
    any_ = true;
    previousFString_ = std::move(fString);
    previousGraph_ = graph;
}

}  // namespace ovidat::controls
