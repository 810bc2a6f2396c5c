/*
 * Maps the TYPE_ROW of a block template row to the record kind of its data rows.
 */
#include "reports/input/InputRecord.h"

namespace ovidat::reports {

TRecordKind BlockRowKind(std::int16_t typeRow)
{
    switch (typeRow) {
        case 2:
            return TRecordKind::FreeRow;
        case 3:
            return TRecordKind::Block1Row;
        case 4:
            return TRecordKind::Block2Row;
        // TYPE_ROW 1 and any unknown value give Other.
        default:
            return TRecordKind::Other;
    }
}

}  // namespace ovidat::reports
