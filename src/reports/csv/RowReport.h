#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "templates/TAVRO_Template.h"

namespace ovidat::reports {

class XmlTextWriter;

// One report row built by the CSV import. Several rows share one identifier
// when a reference position is split by units: one row per unit.
class TRowReport {
public:
    std::int64_t fId_rowrpt = 0;
    std::int64_t fId_drow = -1;
    std::int32_t ftype_row = -1;  // TYPE_ROW of the template row
    std::int64_t fId_dtable = -1;
    std::int64_t fId_reflst = -1;
    std::int64_t fId_ref = 0;  // 0 unless the row is a reference-block row
    std::int64_t fId_uom = -1;
    std::int32_t fNumber_row = 1;
    std::string fvalue_free_row;
    std::string fFORMAT_UOM;

    bool IsFixedRow() const { return ftype_row == 1; }
    bool IsFreeBlockRow() const { return ftype_row == 2; }
    // Rows of reference blocks of either kind (TYPE_ROW 3 and 4).
    bool IsReferenceRow() const { return ftype_row == 3 || ftype_row == 4; }
    // The position the row takes part with in the dead-cell test: -1 (none) unless a reference row.
    std::int64_t DeadCellPosition() const { return IsReferenceRow() ? fId_ref : -1; }

    // Builds the row of one CSV line for a template row of table idDtable: codeRef is
    // the line's fourth column (free text or position code), codeUom its unit code
    // without leading zeros. errorMessage gets the notes and the reason of a
    // rejection; no row comes back for a rejected line.
    static std::optional<TRowReport> createRowReport(const templates::TTAVRO_Row& row, std::int64_t idDtable,
                                                     const templates::TTAVRO_Template& built,
                                                     std::string_view code_ref, std::string_view code_uom,
                                                     bool isGraphUomPresent, std::string& errorMessage);

    // Writes the attributes of the row's `row` element. Rows of both kinds of
    // reference blocks are written with TYPE_ROW 3, as the input table saves them.
    void toXML(XmlTextWriter& node) const;
};

// Protocol texts of building a report row.
inline constexpr const char* kNoteBlockCodeIgnored = "указанное значение для блока строк проигнорировано";
inline constexpr const char* kNoteUnitIgnored = "указанное значение единицы измерения проигнорировано";
inline constexpr const char* kFreeTextMissing =
    "значение позиции свободного блока не указано, строка исключена из обработки";
inline constexpr const char* kFreeTextInvalid =
    "значение позиции свободного блока содержит недопустимые символы, строка исключена из обработки";
inline constexpr const char* kBlockCodeMissing = "значение кода блока строк не указано, строка исключена из обработки";
inline constexpr const char* kBlockCodeWrong = "значение кода блока строк указано неверно, строка исключена из обработки";
inline constexpr const char* kUnitRequired =
    "не указана единица измерения для позиции блока строк с множественной единицей измерения, строка исключена из "
    "обработки";
inline constexpr const char* kUnitNotFound =
    "единица измерения с указанным кодом не найдена, строка исключена из обработки";
inline constexpr const char* kUnitNotOfPosition =
    "указана неверная единица измерения для позиции блока строк с множественной единицей измерения, строка "
    "исключена из обработки";

}  // namespace ovidat::reports
