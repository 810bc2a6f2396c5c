/*
 * Builds the documents for the printed copy and export of the open report, under the same guards
 * as a control run. It first posts the open cell and checks the view right. It then writes the
 * table shown into the datasets and serialises them. The result pairs the report XML with the
 * template XML, the template's id and version, and the stored version's id and compact date.
 */
#include <cstdio>

#include "access/AccessRights.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::workflow {

namespace {

// Formats as day, month, four-digit year, hours, minutes and seconds, each zero-padded, with no
// separators; for example day 5 and month 3 come out as "0503" before the year.
std::string compactDate(const db::DbTimestamp& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", t.day, t.month, t.year, t.hours, t.minutes, t.seconds);
    return text;
}

}  // namespace

std::optional<printing::PrintedCopySource> ReportEditorSession::PrintedCopySource()
{
    // Nothing is produced while a control run holds the session (controlled_) or when the open
    // cell's value cannot be posted; the reason is shown in that case.
    if (controlled_ || !postOpenEditor(true)) return std::nullopt;
    if (!store_.rights().IsAccessExist(access::kFuncViewReport, codeEsn_, true, -1, idFT())) return std::nullopt;
    try {
        // Only an editable table is written back, so the document reflects values typed since the
        // last save.
        if (inputTable_ && !FReadOnly) inputTable_->Save(true);
        data_.SaveDataSetToReportXMLDoc(writerHeader(), persons_, writeContext_);
        printing::PrintedCopySource source;
        source.reportXml = data_.document().toString();
        source.templateXml = template_->xml().toString();
        source.idFT = idFT();
        source.ftVersion = writeContext_.FT_VER;
        // A new report without a header leaves idRpti and dateRpti at their defaults.
        if (const auto& header = store_.currentHeader()) {
            source.idRpti = header->ID_RPTI;
            source.dateRpti = compactDate(header->DATE_RPTI);
        }
        return source;
    } catch (...) {
        store_.context().showCurrentError();
        return std::nullopt;
    }
}

}  // namespace ovidat::workflow
