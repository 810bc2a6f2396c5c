#pragma once

#include <cstdint>
#include <string>

#include "common/XmlNode.h"
#include "controls/ControlContext.h"

namespace ovidat::controls {

// The place of the report a violation speaks of: a cell (report row or reference position,
// graph), a whole row (graph -1) or a graph of a table (row -1). -1 where unknown.
struct CheckPlace {
    std::int64_t idDTable = -1;
    std::int64_t idDRow = -1;    // template row (the block's row for block rows)
    std::int64_t idRowRpt = -1;  // report row
    std::int64_t idRef = -1;     // reference position, -1 for other rows
    std::int64_t idDGP = -1;     // graph

    bool known() const { return idDTable != -1; }
    bool operator==(const CheckPlace&) const = default;
};

struct FormulaPlan;

// Fills what the place leaves open from the report: the table of its template row, and the
// report row of its position (or the first report row of its template row).
CheckPlace CompletePlace(const ControlContext& context, CheckPlace place);
// Fills what the place leaves open from the formula's first template object in step order
// (the object its evaluation reads first): table, row, position, graph.
CheckPlace PlanPlace(const FormulaPlan& plan, CheckPlace place);

// The place as attributes of a protocol entry's FormulaExec (ID_DTABLE, ID_DROW, ID_ROWRPT,
// ID_REF, ID_DGP; those that are -1 are left out), and read back.
void WritePlace(common::XmlNode exec, const CheckPlace& place);
CheckPlace ReadPlace(const common::XmlNode& exec);

// The place as a link target of the protocol page ("place:T/R/RR/REF/G", -1 written as an
// empty field), and read back; nothing known when the text is not such a link.
std::string PlaceLink(const CheckPlace& place);
CheckPlace PlaceFromLink(const std::string& link);

}  // namespace ovidat::controls
