/*
 * Read-only lookups over the template dictionaries. Each answers a pointer into the owning
 * container, or null (or -1 for a unit index) when the key is absent.
 */
#include "templates/TAVRO_Template.h"

#include <algorithm>

namespace ovidat::templates {

namespace {

// Returns the address of the mapped value, which stays valid only while the dictionary is
// unchanged. With TextDict, the transparent hash finds a string_view key without building a
// std::string.
template <class Dict>
auto* findIn(const Dict& dict, std::string_view key)
{
    const auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

}  // namespace

// This is a linear search, so when a unit is repeated the first index wins.
int TTAVRO_ref::UomIndex(std::int64_t idUOM) const
{
    const auto it = std::find(fid_uom_list.begin(), fid_uom_list.end(), idUOM);
    return it == fid_uom_list.end() ? -1 : static_cast<int>(it - fid_uom_list.begin());
}

const TTAVRO_Row* TTAVRO_Table::GetRow(std::string_view code) const
{
    return findIn(fRowDict, code);
}

const TTAVRO_Graph* TTAVRO_Table::GetGraph(std::string_view leafNumber) const
{
    return findIn(fGraphDict, leafNumber);
}

// Scans every dead-cell entry in turn. An idRef of -1 matches only entries stored with -1.
bool TTAVRO_Table::IsDeathGraph(std::int64_t idRow, std::int64_t idGraph, std::int64_t idRef) const
{
    return std::any_of(fDeathGraphList.begin(), fDeathGraphList.end(), [&](const TTAVRO_Death_Graph& cell) {
        return cell.fID_DROW == idRow && cell.fID_DGP == idGraph && cell.fID_REF == idRef;
    });
}

const TTAVRO_Table* TTAVRO_Template::GetTable(std::string_view number) const
{
    return findIn(fTableDict, number);
}

const TTAVRO_ref* TTAVRO_Template::GetRef(std::int64_t idRefLst, std::string_view code) const
{
    const auto list = fRefDict.find(idRefLst);
    return list == fRefDict.end() ? nullptr : findIn(list->second, code);
}

const TTAVRO_UOM* TTAVRO_Template::GetUOM(std::string_view code) const
{
    return findIn(fUOMDict, code);
}

}  // namespace ovidat::templates
