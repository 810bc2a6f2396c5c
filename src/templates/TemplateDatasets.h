#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

// The metadata datasets of a form template: flat typed tables projected out of
// the template document. Records are plain structs in contiguous vectors, each
// vector already in its dataset's index order; texts point into one string pool
// owned by the datasets object.
namespace ovidat::templates {

// The empty (absent) value of an integer field: the smallest value of its type.
template <class T>
inline constexpr T kEmpty = std::numeric_limits<T>::min();

template <class T>
constexpr bool isEmpty(T value)
{
    return value == kEmpty<T>;
}

// A calendar date; an empty field holds Date{} (not ok()).
using Date = std::chrono::year_month_day;

struct FormTemplateRecord {
    std::int64_t ID_FT = kEmpty<std::int64_t>;
    std::string_view INDEX_FT;
    std::string_view NAME_FT;
    std::string_view OKUD_FT;
    std::int64_t ID_ESNT = kEmpty<std::int64_t>;
    std::int64_t ID_PT = kEmpty<std::int64_t>;
    std::int64_t ID_REFLST = kEmpty<std::int64_t>;
    std::int16_t IS_HAVE_DETAIL = kEmpty<std::int16_t>;
    std::string_view INDEX_TEMPLATE;
    std::int32_t VER_NUMBER = kEmpty<std::int32_t>;
};

struct DescriptionPartRecord {
    std::int64_t ID_DPART = kEmpty<std::int64_t>;
    std::int32_t NUMBER_DPART = kEmpty<std::int32_t>;
    std::string_view NAME_DPART;
};

struct DescriptionTableRecord {
    std::int64_t ID_DTABLE = kEmpty<std::int64_t>;
    std::int64_t ID_DPART = kEmpty<std::int64_t>;
    std::int32_t NUMBER_DTABLE = kEmpty<std::int32_t>;
    std::string_view NAME_DTABLE;
    std::int32_t ORDER_DTABLE = kEmpty<std::int32_t>;
    std::int64_t ID_UOM = kEmpty<std::int64_t>;
    std::string_view FORMAT_UOM;
    std::int16_t IS_PRIORITY_ROW = kEmpty<std::int16_t>;
    std::int32_t HEIGHT_HEADER = kEmpty<std::int32_t>;
    std::string_view NAME_HEADER_GRAPH;
    std::int32_t WIDTH_COL_CODE = kEmpty<std::int32_t>;
    std::int32_t WIDTH_COL_NAME = kEmpty<std::int32_t>;
    std::int32_t WIDTH_COL_UOM = kEmpty<std::int32_t>;
};

struct DescriptionRowRecord {
    std::int64_t ID_DROW = kEmpty<std::int64_t>;
    std::int32_t CODE_DROW = kEmpty<std::int32_t>;
    std::int32_t NUMBER_DROW = kEmpty<std::int32_t>;
    std::string_view NAME_DROW;
    std::int64_t ID_UOM = kEmpty<std::int64_t>;
    std::string_view FORMAT_UOM;
    std::int16_t TYPE_ROW = kEmpty<std::int16_t>;
    std::int64_t ID_REFLST = kEmpty<std::int64_t>;
    std::int16_t IS_FILL_FULL_RESULT = kEmpty<std::int16_t>;
    std::int64_t ID_DTABLE = kEmpty<std::int64_t>;
};

struct DescriptionGraphPRecord {
    std::int64_t ID_DGP = kEmpty<std::int64_t>;
    std::int64_t ID_PARENT_DGP = kEmpty<std::int64_t>;
    std::int32_t NUMBER_DGP = kEmpty<std::int32_t>;
    std::string_view NAME_DGP;
    std::int32_t WIDTH_GRAPH = kEmpty<std::int32_t>;
    std::int64_t ID_UOM = kEmpty<std::int64_t>;
    std::string_view FORMAT_UOM;
    std::int64_t ID_DTABLE = kEmpty<std::int64_t>;
    std::int16_t ISLEAF = kEmpty<std::int16_t>;
    std::int32_t LVL = kEmpty<std::int32_t>;
};

struct DescriptionGraphCellRecord {
    std::int64_t ID_DROW = kEmpty<std::int64_t>;
    std::int64_t ID_DGP = kEmpty<std::int64_t>;
    std::int64_t ID_REF = kEmpty<std::int64_t>;
    std::int64_t ID_DTABLE = kEmpty<std::int64_t>;
};

struct ReferenceRecord {
    std::int64_t ID_REF = kEmpty<std::int64_t>;
    std::int64_t ID_PARENT_REF = -1;  // always written: -1 when the attribute is absent
    std::string_view CODE_REF;
    std::string_view NAME_REF;
    std::int16_t IS_FULL_RESULT = kEmpty<std::int16_t>;
    std::int64_t ID_REFLST = kEmpty<std::int64_t>;
    std::int16_t ISLEAF = kEmpty<std::int16_t>;
};

struct UOMRecord {
    std::int64_t ID_UOM = kEmpty<std::int64_t>;
    std::string_view CODE_UOM;
    std::string_view NAME_UOM;
};

struct UOMByReferenceRecord {
    std::int64_t ID_REF = kEmpty<std::int64_t>;
    std::int64_t ID_REFLST = kEmpty<std::int64_t>;
    std::int64_t ID_UOM = kEmpty<std::int64_t>;
    std::string_view FORMAT_UOM;
};

struct ReferenceListRecord {
    std::int64_t ID_REFLST = kEmpty<std::int64_t>;
    std::string_view NAME_REFLST;
    std::int16_t TYPE_REFLST = kEmpty<std::int16_t>;
};

struct PeriodTypeRecord {
    std::int64_t ID_PT = kEmpty<std::int64_t>;
    std::string_view NAME_PT;
};

struct PeriodRecord {
    std::int64_t ID_P = kEmpty<std::int64_t>;
    std::string_view NAME_P;
    Date BEGINDATE_P;
    Date FINALDATE_P;
    std::int64_t ID_PT = kEmpty<std::int64_t>;
    std::int16_t IS_LONG_TIME_STORE = kEmpty<std::int16_t>;
};

// Append-only storage of the texts of all records; views stay valid while it lives.
class StringPool {
public:
    StringPool() = default;
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    std::string_view add(std::string_view text);

private:
    static constexpr std::size_t kChunkSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Hashed positions of the records that carry one identifier (several records may share it).
class IdIndex {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    template <class Record>
    void build(const std::vector<Record>& records, std::int64_t Record::*field)
    {
        first_.clear();
        first_.reserve(records.size());
        next_.assign(records.size(), kNone);
        for (std::size_t i = records.size(); i-- > 0;) {
            auto [it, inserted] = first_.try_emplace(records[i].*field, static_cast<std::uint32_t>(i));
            if (!inserted) {
                next_[i] = it->second;
                it->second = static_cast<std::uint32_t>(i);
            }
        }
    }

    // First record with the id in index order, kNone when there is none.
    std::uint32_t first(std::int64_t id) const
    {
        auto it = first_.find(id);
        return it == first_.end() ? kNone : it->second;
    }
    // The next record with the same id after `index`, kNone at the end.
    std::uint32_t next(std::uint32_t index) const { return next_[index]; }

private:
    std::unordered_map<std::int64_t, std::uint32_t> first_;
    std::vector<std::uint32_t> next_;
};

// All metadata datasets of one template document, each in its index order.
class TemplateDatasets {
public:
    TemplateDatasets() = default;
    TemplateDatasets(const TemplateDatasets&) = delete;
    TemplateDatasets& operator=(const TemplateDatasets&) = delete;

    std::vector<FormTemplateRecord> formTemplate;
    std::vector<DescriptionPartRecord> descriptionPart;
    std::vector<DescriptionTableRecord> descriptionTable;          // ORDER_DTABLE
    std::vector<DescriptionRowRecord> descriptionRow;              // ID_DTABLE, NUMBER_DROW
    std::vector<DescriptionGraphPRecord> descriptionGraphP;        // ID_DTABLE, LVL, NUMBER_DGP
    std::vector<DescriptionGraphCellRecord> descriptionGraphCell;  // ID_DTABLE, ID_DROW, ID_DGP, ID_REF
    std::vector<ReferenceRecord> reference;                        // ID_REF
    std::vector<UOMRecord> uomList;                                // ID_UOM
    std::vector<UOMByReferenceRecord> uomByReference;              // ID_REF
    std::vector<ReferenceListRecord> referenceList;
    std::vector<PeriodTypeRecord> periodType;  // ID_PT
    std::vector<PeriodRecord> period;          // ID_PT, ID_P

    // Hashed lookups, built by finish().
    IdIndex tableById;      // descriptionTable by ID_DTABLE
    IdIndex rowById;        // descriptionRow by ID_DROW
    IdIndex graphById;      // descriptionGraphP by ID_DGP
    IdIndex referenceById;  // reference by ID_REF
    IdIndex uomById;        // uomList by ID_UOM
    // Positions of each reference list (record indices in ID_REF order).
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> referencesByList;

    StringPool strings;

    // Sorts every dataset into its index order (stable, so equal keys keep document
    // order; empty values sort first) and builds the lookups.
    void finish();
};

}  // namespace ovidat::templates
