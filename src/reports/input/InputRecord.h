#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of the data input table and the names of its fields.
namespace ovidat::reports {

// Field 7 of a record: the template row kinds 1-4 and the data rows of blocks 5-7.
enum class TRecordKind : std::int16_t {
    FixedRow = 1,   // a fixed template row (its values are typed into it)
    FreeBlock = 2,  // header line of a free block
    Block1 = 3,     // header line of a block of rows of the 1st kind
    Block2 = 4,     // header line of a block of rows of the 2nd kind
    FreeRow = 5,    // a row of a free block
    Block1Row = 6,  // a row of a block of the 1st kind (one reference position)
    Block2Row = 7,  // a row of a block of the 2nd kind (one reference position)
    Other = 255,    // a template row of an unknown TYPE_ROW: a read-only line
};

// Grid column index of each fixed field; value columns start at kFirstValueField.
enum TInputField : int {
    fldNumber = 0,           // "№ строки": number inside the block, 0 = empty
    fldName = 1,             // row name / free-row name / ID_REF shown as NAME_REF
    fldCode = 2,             // CODE_DROW / ID_REF shown as CODE_REF
    fldUom = 3,              // ID_UOM shown as NAME_UOM
    fldIdDRow = 4,           // ID_DROW of the template row (of the block for block rows)
    fldIdRow = 5,            // ID_ROWRPT, -1 until saved or loaded
    fldNumberDRow = 6,       // NUMBER_DROW
    fldTypeRow = 7,          // TRecordKind
    fldRefList = 8,          // ID_REFLST of the block
    fldRefListType = 9,      // TYPE_REFLST (255 when the list is not found)
    fldFullResult = 10,      // IS_FULL_RESULT of the chosen position
    fldFillFullResult = 11,  // IS_FILL_FULL_RESULT of the template row
    fldInvalid = 12,         // the record is invalid against the template
    fldFormat = 13,          // number format of the record
    kFixedFieldCount = 14,
    kFirstValueField = 14,
};

// One record of the grid: 14 fixed fields and one value text per leaf graph. Reference
// rows keep the chosen position in IdRef (fields 1 and 2 both show it); other records
// keep their texts in Name and Code.
struct TInputRecord {
    std::int32_t Number = 0;  // field 0; 0 = empty
    std::string Name;         // field 1 (texts)
    std::string Code;         // field 2 (texts)
    std::int64_t IdRef = -1;  // fields 1 and 2 of reference rows; -1 = none chosen
    std::int64_t IdUOM = -1;  // field 3; -1 = empty
    std::int64_t IdDRow = -1;
    std::int64_t IdRow = -1;  // field 5: ID_ROWRPT
    std::int32_t NumberDRow = 0;
    TRecordKind Kind = TRecordKind::FixedRow;
    std::int64_t IdRefList = -1;
    std::int16_t RefListType = 255;
    bool FullResult = false;
    bool FillFullResult = false;
    bool Invalid = false;
    std::string Format;
    std::vector<std::string> Values;  // fields 14..: value texts ("" = empty)
    std::uint64_t Uid = 0;            // identity of the record while the table is shown

    bool isBlockHeader() const
    {
        return Kind == TRecordKind::FreeBlock || Kind == TRecordKind::Block1 || Kind == TRecordKind::Block2;
    }
    bool isBlockRow() const
    {
        return Kind == TRecordKind::FreeRow || Kind == TRecordKind::Block1Row || Kind == TRecordKind::Block2Row;
    }
    bool isReferenceRow() const { return Kind == TRecordKind::Block1Row || Kind == TRecordKind::Block2Row; }
};

// Kind of the data rows of a block with this TYPE_ROW (2 -> 5, 3 -> 6, 4 -> 7).
TRecordKind BlockRowKind(std::int16_t typeRow);

}  // namespace ovidat::reports
