/*
 * Runs one control of a report version and writes its protocol. The writer is made with the header
 * texts, the index is prepared over the rows and cells, and the automatic checks run. Formula
 * control then runs over a context built on the same index. The verdict requires both to pass. The
 * header helpers take the form index, the period name and the detailing position's name from the
 * template datasets.
 */
#include "controls/ControlRun.h"

#include <ctime>

#include "controls/AutomaticControl.h"
#include "controls/ControlContext.h"
#include "controls/ControlTexts.h"
#include "controls/FormulaControl.h"
#include "controls/ProtocolWriter.h"
#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

std::string controlLevelsText(const std::optional<TControlLevelList>& levels)
{
    // Level 0 is always listed first, then each active level in list order; levels {2, 3} give "…:
    // 0, 2, 3".
    std::string text = "Степень обязательности: 0";
    if (levels)
        for (std::int32_t level : *levels) text += ", " + std::to_string(level);
    return text;
}

}  // namespace

ControlRun::ControlRun(const templates::TemplateDocument& templateDocument, const reports::RowsTable& rows,
                       const reports::GraphCellTable& cells, reports::GraphCellIndex& index,
                       ReferenceBranchCache& branches, ReportVersionInfo report)
    : templateDocument_(templateDocument),
      rows_(rows),
      cells_(cells),
      index_(index),
      branches_(branches),
      report_(std::move(report)),
      clock_(&ControlRun::localNow)
{
}

db::DbTimestamp ControlRun::localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant POSIX form; tm_year counts from 1900 and tm_mon from 0, hence
    // the additions, and the fraction is 0.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

std::string ControlRun::protocolName() const
{
    const auto& data = *templateDocument_.datasets();
    // A missing form template or an unmatched period leaves its part of the name empty instead of
    // failing.
    const std::string index =
        data.formTemplate.empty() ? std::string() : std::string(data.formTemplate.front().INDEX_FT);
    std::string period;
    for (const auto& p : data.period) {
        // The first period whose id equals the report's wins.
        if (templates::idOrNone(p.ID_P) != report_.ID_P) continue;
        period = std::string(p.NAME_P);
        break;
    }
    return "Протокол контроля по форме «" + index + "» за " + period;
}

std::string ControlRun::infoEsn() const
{
    std::string text = report_.CODE_ESN.empty() ? std::string() : "Код ОКПО: " + report_.CODE_ESN;
    const auto& data = *templateDocument_.datasets();
    const std::int64_t list = data.formTemplate.empty() ? -1 : templates::idOrNone(data.formTemplate.front().ID_REFLST);
    if (list != -1 && report_.ID_REF != -1) {
        // Walks every reference record with the report's id and takes the first from the form's
        // list, so at most one detailing name is added.
        for (auto i = data.referenceById.first(report_.ID_REF); i != templates::IdIndex::kNone;
             i = data.referenceById.next(i)) {
            if (data.reference[i].ID_REFLST != list) continue;
            if (!text.empty()) text += ";";
            text += "   Детализация: " + std::string(data.reference[i].NAME_REF);
            break;
        }
    }
    // Trimming drops the leading spaces of the detailing part when no code precedes it.
    return trimmed(text);
}

bool ControlRun::SaveProtocolToXML(common::XmlDocument& document, const std::optional<TControlLevelList>& activeLevels,
                                   bool stepByStep)
{
    ProtocolWriter writer(document, protocolName(), protocolDateTime(clock_()), stepByStep,
                          controlLevelsText(activeLevels), protocolDate(report_.DATE_RPTI), infoEsn());
    // The index is prepared before any check reads it; the automatic checks and the formula
    // context both read this same index.
    index_.GraphCellDictPrepare(rows_, cells_, templateDocument_, pump_);

    AutomaticControl automatic(index_, writer);
    const bool automaticPassed = automatic.run();

    TFormulaList formulas(true);
    // Formulas the caller projected take precedence over projecting them from the template.
    if (formulas_ != nullptr)
        formulas.OpenDataPacket(formulas_);
    else
        formulas.OpenDataPacket(templateDocument_);
    if (activeLevels) formulas.SetActiveControlLevelList(*activeLevels);
    ControlContext context(templateDocument_, rows_, index_, branches_, report_.ID_REF);
    // The last flag tells formula control whether the automatic checks have already written
    // entries.
    FormulaControl formulaControl(context, writer, writer.entryCount() > 0, pump_);
    const bool mandatoryPassed = formulaControl.run(formulas);
    // Both parts always run; an automatic failure does not skip the formulas.
    return automaticPassed && mandatoryPassed;
}

}  // namespace ovidat::controls
