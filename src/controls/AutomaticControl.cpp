#include "controls/AutomaticControl.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "controls/ControlTexts.h"

namespace ovidat::controls {

namespace {

using common::Decimal;
using reports::TGraphCellHashTable;

// Number of characters of UTF-8 text.
std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The entries the automatic control checks (reference-block cells of positions with
// children that may be filled), in protocol order: table number, row code, then position
// code, graph number and unit name as texts (ordinal comparison).
std::vector<const TGraphCellHashTable::Entry*> checkedEntries(const TGraphCellHashTable& dict)
{
    struct Sorted {
        const TGraphCellHashTable::Entry* entry;
        std::string graph;
    };
    std::vector<Sorted> sorted;
    for (const auto& entry : dict.entries()) {
        if (entry.first.TypeDRow != 3 || entry.second.IsLeaf || !entry.second.Editing) continue;
        sorted.push_back({&entry, entry.second.NumberGraphText()});
    }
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

bool AutomaticControl::run()
{
    TGraphCellHashTable* dict = index_.FGraphCellDict();
    if (dict == nullptr) return true;
    bool passed = true;
    for (const TGraphCellHashTable::Entry* entry : checkedEntries(*dict)) {
        const reports::TSumChildren& value = entry->second;  // the sum is kept in the entry
        const bool checked = !value.FullTotal || value.FillingTotals;
        Decimal sum;
        try {
            index_.SumChildrenCells(entry->first, nullptr, sum);
        } catch (const common::DecimalError& error) {
            if (error.kind() != common::DecimalError::Kind::Overflow) throw;
            if (!checked) continue;
            // A sum beyond the decimal type cannot confirm the total: the check fails.
            passed = false;
            addViolation(value, std::nullopt, value.FullTotal);
            continue;
        }
        if (!checked) continue;
        const bool violated = value.FullTotal ? value.SelfValue != sum : value.SelfValue < sum;
        if (!violated) continue;
        passed = false;
        addViolation(value, sum, value.FullTotal);
    }
    return passed;
}

void AutomaticControl::addViolation(const reports::TSumChildren& value, const std::optional<Decimal>& sum,
                                    bool equality)
{
    const std::string sign = equality ? "   =   " : "   >=   ";
    std::string fString = "Т(" + std::to_string(value.NumberDTable) + ").С(" + std::to_string(value.CodeDRow) +
                          ")   '" + std::string(value.CodeRef) + "'" + sign +
                          (value.TextCodeRef.empty() ? std::string("нет позиций") : value.TextCodeRef);
    const bool changed = !any_ || fString != previousFString_;
    ProtocolEntry entry;
    entry.newFormula = changed;
    entry.delimFormula = changed && any_;
    entry.controlLevel = 0;
    entry.fString = fString;
    entry.numberFormula = kAutomaticControlTitle;
    const std::string graph = value.NumberGraphText();
    const std::string unit = value.UOMFromRef ? "'" + std::string(value.NameUOM) + "'" : std::string();
    if (changed || graph != previousGraph_)
        entry.numberRes = "Гр. " + graph + (value.UOMFromRef ? " " + unit : std::string());
    else if (value.UOMFromRef)
        entry.numberRes = std::string(characterCount("Гр. ") + characterCount(graph) + 3, ' ') + unit;
    common::XmlNode exec = writer_.addEntry(entry);
    const std::string own = valueText(value.SelfValue);
    if (!sum) {
        const std::string overflow = own + sign + common::DecimalError::kOverflowMessage;
        ProtocolWriter::addStepResult(exec, overflow);
        if (writer_.stepByStep()) ProtocolWriter::addStep(exec, overflow, "?", std::nullopt, false, nullptr);
    } else {
        const std::string children = value.TextChildrenValue.empty() ? std::string("0") : value.TextChildrenValue;
        ProtocolWriter::addStepResult(exec, own + sign + children);
        if (writer_.stepByStep())
            ProtocolWriter::addStep(exec, own + sign + valueText(*sum), differenceText(value.SelfValue, *sum),
                                    std::nullopt, false, nullptr);
    }
    any_ = true;
    previousFString_ = std::move(fString);
    previousGraph_ = graph;
}

}  // namespace ovidat::controls
