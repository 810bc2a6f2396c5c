/*
 * Loads the detailing-position and period holders of a template and checks whether a report's
 * detailing position and reference-block rows still match the template's reference lists. Loading
 * closes both holders first. It then opens the detailing reference, reads the detailing list id
 * from a temporary form description and narrows the reference to that list, and opens the periods.
 * Any exception during loading closes everything again and goes to the handler. The report check
 * builds one row checker per document and stops at the first row that no longer fits.
 */
#include "templates/TemplateReferences.h"

#include "templates/DescriptionTable.h"
#include "templates/FormTemplate.h"
#include "templates/UOMPositionRef.h"

namespace ovidat::templates {

void TemplateReferences::close()
{
    periodType_.close();
    // The list id is reset to -1, which CheckDetailingPosition reads as "no detailing list" and so
    // accepts any position.
    detailingReference_.SetIdRefLst(-1);
    detailingReference_.close();
}

void TemplateReferences::LoadTemplateReferences(const TemplateDocument* document, const ErrorHandler& onError)
{
    // Closing first means a null or unloaded document leaves both holders closed with the list id
    // at -1.
    close();
    if (document == nullptr || !document->loaded()) return;
    try {
        detailingReference_.OpenDataPacket(*document);
        TFormTemplate form;
        form.OpenDataPacket(*document);
        // The reference is already open here, so narrowing it to the form's detailing list takes
        // effect on loaded data.
        detailingReference_.SetIdRefLst(form.IdRefLstDetailing());
        periodType_.OpenDataPacket(*document);
    } catch (const std::exception& error) {
        // Undoes whatever part of the load succeeded, so a failed load looks the same as no
        // document.
        close();
        if (onError) onError(error);
    }
}

bool TemplateReferences::CheckDetailingPosition(bool raise, std::int64_t idRef)
{
    // Without a detailing list, every position passes, even 0 or a negative id.
    if (detailingReference_.IdRefLst() == -1) return true;
    detailingReference_.SetCurrentIdRef(idRef);
    // Moving to the id does not prove it exists, so the cursor's id is compared back; a position
    // of complete total is rejected too.
    const bool valid =
        idRef > 0 && detailingReference_.CurrentIdRef() == idRef && !detailingReference_.CurrentIsFullResult();
    if (!valid && raise) throw TemplateChangedError(kDetailingPositionChanged);
    return valid;
}

namespace {

class ReferenceRowCheck {
public:
    explicit ReferenceRowCheck(const TemplateDocument& document) : data_(document.datasets())
    {
        reference_.OpenDataPacket(document);
        units_.OpenDataPacket(document);
        tables_.OpenDataPacket(document);
    }

    // False when a reference-block row no longer fits the template.
    bool fits(const ReportRowInfo& row)
    {
        // Only rows of kind 3 or 5 carry reference positions; every other row passes.
        if (row.TYPE_ROW != 3 && row.TYPE_ROW != 5) return true;
        const std::uint32_t templateRow = data_->rowById.first(row.ID_DROW);
        // A report row whose template row is absent, or that has no row id, is not checked.
        if (row.ID_DROW <= 0 || templateRow == IdIndex::kNone) return true;
        const std::int64_t list = idOrNone(data_->descriptionRow[templateRow].ID_REFLST);

        reference_.SetIdRefLst(list);
        reference_.SetCurrentIdRef(row.ID_REF);
        // The position counts only when the cursor landed on exactly that id and the record
        // belongs to the row's own list.
        const bool exists = row.ID_REF > 0 && reference_.CurrentIdRef() == row.ID_REF && reference_.ID_REFLST() == list;

        units_.SetIdRefLst(list);
        units_.SetIdHRC(row.ID_REF);
        units_.SetIdUOM(row.ID_UOM);
        // The unit fits when locating the row's unit left the cursor on that same unit.
        const bool unitFits = units_.ID_UOM() == idOrNone(row.ID_UOM);

        tables_.SetIdTable(row.ID_DTABLE);
        // Outside priority-row tables the unit is never checked.
        if (!tables_.PriorityRow()) return exists;
        // In a priority-row table, the unit is required only when the table has a graph without a
        // unit.
        return exists && (!tables_.DescriptionGraphP().HaveGraphPrographWithoutUOM() || unitFits);
    }

private:
    std::shared_ptr<const TemplateDatasets> data_;
    TReference reference_;
    TUOMPositionRef units_;
    TDescriptionTable tables_;
};

}  // namespace

// Rows are checked in source order, and the first misfit decides the result.
bool CheckReportReferencePositions(bool raise, const TemplateDocument& document, const IReportRowSource& rows)
{
    ReferenceRowCheck check(document);
    for (std::size_t i = 0; i < rows.rowCount(); ++i) {
        if (check.fits(rows.row(i))) continue;
        if (raise) throw TemplateChangedError(kReportReferencesChanged);
        return false;
    }
    return true;
}

}  // namespace ovidat::templates
