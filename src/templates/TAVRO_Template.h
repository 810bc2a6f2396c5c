#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The template as dictionaries keyed by the codes a user types (table numbers,
// row codes, graph numbers, position codes, unit codes), built by
// TTAVRO_TEMPLATE_BUILDER for the CSV import. Identifiers are 64-bit and -1 when absent.
namespace ovidat::templates {

// Hash for text keys that also accepts string_view lookups.
struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <class Value>
using TextDict = std::unordered_map<std::string, Value, TextKeyHash, std::equal_to<>>;

struct TTAVRO_Row {
    std::int32_t fTYPE_ROW = -1;
    std::int64_t fID_UOM = -1;
    std::int64_t fid_reflst = -1;
    std::int64_t fId_drow = -1;
    std::string fFORMAT_UOM = "-1";
};

struct TTAVRO_Graph {
    std::int64_t fID_UOM = -1;
    std::int64_t fID_DGP = -1;
    std::string fFORMAT_UOM;  // empty when absent
};

struct TTAVRO_Death_Graph {
    std::int64_t fID_DROW = -1;
    std::int64_t fID_DGP = -1;
    std::int64_t fID_REF = -1;  // -1: the cell has no position
};

struct TTAVRO_UOM {
    std::int64_t fID_UOM = -1;
};

// A reference position with the units allowed for it, in document order.
class TTAVRO_ref {
public:
    std::int64_t fId_ref = -1;
    std::vector<std::int64_t> fid_uom_list;
    std::vector<std::string> fFORMAT_UOM_list;

    // The first (default) unit; -1 when the position has none.
    std::int64_t GetID_UOM() const { return fid_uom_list.empty() ? -1 : fid_uom_list.front(); }
    // The first format; "-1" when the position has no unit.
    std::string FORMAT_UOM_DEFAULT() const { return FormatAt(0); }
    // The format at an index; "-1" outside the list.
    std::string FormatAt(std::size_t index) const
    {
        return index < fFORMAT_UOM_list.size() ? fFORMAT_UOM_list[index] : std::string("-1");
    }
    // Index of a unit in the list; -1 when absent.
    int UomIndex(std::int64_t idUOM) const;
    int UomCount() const { return static_cast<int>(fid_uom_list.size()); }
};

class TTAVRO_Table {
public:
    std::int64_t fID_DTABLE = -1;
    std::int32_t fIS_PRIORITY_ROW = 0;
    std::int64_t fID_UOM = -1;
    std::string fFORMAT_UOM = "-1";
    TextDict<TTAVRO_Row> fRowDict;      // by CODE_DROW text
    TextDict<TTAVRO_Graph> fGraphDict;  // by leaf number text ("1", "2", ...)
    std::vector<TTAVRO_Death_Graph> fDeathGraphList;

    const TTAVRO_Row* GetRow(std::string_view code) const;
    const TTAVRO_Graph* GetGraph(std::string_view leafNumber) const;
    const TTAVRO_Graph* GetGraph(int leafNumber) const { return GetGraph(std::to_string(leafNumber)); }
    // True when a dead-cell entry matches row, graph and position (-1: no position).
    bool IsDeathGraph(std::int64_t idRow, std::int64_t idGraph, std::int64_t idRef) const;
};

class TTAVRO_Template {
public:
    std::int64_t fID_FT = -1;
    TextDict<TTAVRO_Table> fTableDict;                                // by NUMBER_DTABLE text
    std::unordered_map<std::int64_t, TextDict<TTAVRO_ref>> fRefDict;  // by ID_REFLST, then CODE_REF
    TextDict<TTAVRO_UOM> fUOMDict;                                    // by CODE_UOM

    // Lookups answer null when the key is absent.
    const TTAVRO_Table* GetTable(std::string_view number) const;
    const TTAVRO_ref* GetRef(std::int64_t idRefLst, std::string_view code) const;
    const TTAVRO_UOM* GetUOM(std::string_view code) const;
};

}  // namespace ovidat::templates
