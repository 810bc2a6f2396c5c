/*
 * Builds the report row of one CSV line from its template row and writes report rows as XML
 * attributes. createRowReport copies the template row's fields and then handles the line's block
 * code and unit code by row kind. Fixed rows ignore both codes, free-block rows take the block
 * code as free text, and reference rows resolve it to a position and, when needed, resolve the
 * unit code to one of the position's units. Notes and rejection reasons gather in one
 * comma-separated message, and a rejection returns no row.
 */
#include "reports/csv/RowReport.h"

#include "reports/csv/TextEncoding.h"
#include "reports/csv/XmlTextWriter.h"

namespace ovidat::reports {

namespace {

void appendMessage(std::string& message, std::string_view text)
{
    if (!message.empty()) message += ", ";
    message += text;
}

void noteUnitIgnored(std::string& message, std::string_view codeUom)
{
    // Only a note, and only when a unit code was actually given.
    if (!codeUom.empty()) appendMessage(message, kNoteUnitIgnored);
}

std::string_view withoutLeadingZeros(std::string_view code)
{
    while (!code.empty() && code.front() == '0') code.remove_prefix(1);
    return code;
}

// The unit of a code given without leading zeros. Templates may keep classifier codes
// with their leading zeros ("006"); such a unit is found by its code without them too.
const templates::TTAVRO_UOM* findUnit(const templates::TTAVRO_Template& built, std::string_view code)
{
    if (const templates::TTAVRO_UOM* unit = built.GetUOM(code)) return unit;
    // The fallback scans the whole unit dictionary, comparing codes stripped of their leading
    // zeros. Example: a line with "6" finds a template unit "006". The first match in the
    // dictionary's iteration order wins.
    for (const auto& [templateCode, unit] : built.fUOMDict)
        if (withoutLeadingZeros(templateCode) == code) return &unit;
    return nullptr;
}

// The position and unit of a reference-block row; false when the line is rejected.
bool takePosition(TRowReport& result, const templates::TTAVRO_Template& built, std::string_view codeRef,
                  std::string_view codeUom, bool isGraphUomPresent, std::string& message)
{
    if (codeRef.empty()) {
        appendMessage(message, kBlockCodeMissing);
        return false;
    }
    const templates::TTAVRO_ref* position = built.GetRef(result.fId_reflst, codeRef);
    if (position == nullptr) {
        appendMessage(message, kBlockCodeWrong);
        return false;
    }
    // The position's default unit and format stand unless a unit code is needed and valid.
    result.fId_ref = position->fId_ref;
    result.fId_uom = position->GetID_UOM();
    result.fFORMAT_UOM = position->FORMAT_UOM_DEFAULT();
    // When the graph has its own unit or the position has fewer than two units, the unit code is
    // not used, and a given code is only noted.
    if (isGraphUomPresent || position->UomCount() < 2) {
        noteUnitIgnored(message, codeUom);
        return true;
    }
    const char* rejection = nullptr;
    const templates::TTAVRO_UOM* unit = codeUom.empty() ? nullptr : findUnit(built, codeUom);
    const int index = unit == nullptr ? -1 : position->UomIndex(unit->fID_UOM);
    // Rejection reasons are checked in order: no unit code, unknown unit, then a unit that is not
    // one of the position's.
    if (codeUom.empty())
        rejection = kUnitRequired;
    else if (unit == nullptr)
        rejection = kUnitNotFound;
    else if (index < 0)
        rejection = kUnitNotOfPosition;
    if (rejection != nullptr) {
        appendMessage(message, rejection);
        return false;
    }
    result.fId_uom = unit->fID_UOM;
    // The format is taken at the unit's index within the position, which matches the unit chosen.
    result.fFORMAT_UOM = position->FormatAt(static_cast<std::size_t>(index));
    return true;
}

}  // namespace

std::optional<TRowReport> TRowReport::createRowReport(const templates::TTAVRO_Row& row, std::int64_t idDtable,
                                                      const templates::TTAVRO_Template& built,
                                                      std::string_view code_ref, std::string_view code_uom,
                                                      bool isGraphUomPresent, std::string& errorMessage)
{
    // Cleared so that the message carries only this line's notes.
    errorMessage.clear();
    TRowReport result;
    result.fId_uom = row.fID_UOM;
    result.fId_drow = row.fId_drow;
    result.ftype_row = row.fTYPE_ROW;
    result.fId_reflst = row.fid_reflst;
    result.fFORMAT_UOM = row.fFORMAT_UOM;
    result.fId_dtable = idDtable;
    if (result.IsFixedRow()) {
        if (!code_ref.empty()) appendMessage(errorMessage, kNoteBlockCodeIgnored);
        noteUnitIgnored(errorMessage, code_uom);
    } else if (result.IsFreeBlockRow()) {
        // The free text must be non-empty and pass isXmlText, since it is written into the
        // VALUE_FREE_ROW attribute.
        if (code_ref.empty() || !isXmlText(code_ref)) {
            appendMessage(errorMessage, code_ref.empty() ? kFreeTextMissing : kFreeTextInvalid);
            return std::nullopt;
        }
        result.fvalue_free_row = code_ref;
        noteUnitIgnored(errorMessage, code_uom);
    } else if (result.IsReferenceRow()) {
        if (!takePosition(result, built, code_ref, code_uom, isGraphUomPresent, errorMessage)) return std::nullopt;
    }
    return result;
}

void TRowReport::toXML(XmlTextWriter& node) const
{
    // Reference rows are written with type 3, whatever ftype_row holds.
    node.attribute("TYPE_ROW", IsReferenceRow() ? 3 : ftype_row);
    node.attribute("ID_DROW", fId_drow);
    node.attribute("ID_ROWRPT", fId_rowrpt);
    node.attribute("ID_DTABLE", fId_dtable);
    // A negative unit means none, so the attribute is left out.
    if (fId_uom >= 0) node.attribute("ID_UOM", fId_uom);
    if (IsFreeBlockRow()) {
        node.attribute("VALUE_FREE_ROW", fvalue_free_row);
        node.attribute("NUMBER_ROW", fNumber_row);
    } else if (IsReferenceRow()) {
        node.attribute("ID_REFLST", fId_reflst);
        node.attribute("ID_REF", fId_ref);
        node.attribute("NUMBER_ROW", fNumber_row);
    }
}

}  // namespace ovidat::reports
