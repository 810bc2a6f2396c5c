#include "reports/csv/GraphCell.h"

#include "reports/csv/XmlTextWriter.h"

namespace ovidat::reports {

void TGraphCell::toXML(XmlTextWriter& node) const
{
    node.attribute("ID_ROWRPT", fId_rowrpt);
    node.attribute("ID_DGP", fif_dgp);
    node.attribute("ID_UOM", fId_uom);
    node.attribute("VALUE_GCELL", fvalue_gcell);
}

}  // namespace ovidat::reports
