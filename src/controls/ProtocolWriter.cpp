/*
 * Writes the control protocol XML. The constructor replaces the given document with a ProtocolRoot
 * holding the run information and one ReportError element, and keeps that element. Each addEntry
 * appends a TableAndFormula under it and returns the entry's FormulaExec node. The static addStep
 * and addStepResult then attach Step and StepRes children to that node. Entries therefore come
 * after construction, and steps go to the node their entry returned. The date helpers format time
 * stamps for the protocol's date attributes.
 */
#include "controls/ProtocolWriter.h"

#include <cstdio>

namespace ovidat::controls {

namespace {

const char* flagText(bool value)
{
    // Flags appear in the protocol as the texts True and False.
    return value ? kTrue : kFalse;
}

}  // namespace

std::string protocolDate(const db::DbTimestamp& time)
{
    char text[32];
    // Zero-padded day and month, four-digit year; for example, day 5 and month 3 begin the text as
    // 05.03.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", time.day, time.month, time.year);
    return text;
}

std::string protocolDateTime(const db::DbTimestamp& time)
{
    char text[32];
    // Three spaces separate the time from the date, for example 09:07:05 after the date.
    std::snprintf(text, sizeof text, "   %02d:%02d:%02d", time.hours, time.minutes, time.seconds);
    return protocolDate(time) + text;
}

ProtocolWriter::ProtocolWriter(common::XmlDocument& document, const std::string& name, const std::string& runDate,
                               bool stepByStep, const std::string& controlLevels, const std::string& dateReport,
                               const std::string& infoEsn)
    : stepByStep_(stepByStep)
{
    document = common::XmlDocument::createWithRoot("ProtocolRoot");
    common::XmlNode root = document.root();
    root.setAttribute("Name", name);
    common::XmlNode info = root.appendChild("ProtocolInfo");
    info.setAttribute("Date", runDate);
    info.setAttribute("Detailed", flagText(stepByStep));
    info.setAttribute("ControlLevels", controlLevels);
    // Every later entry is appended under this one ReportError element.
    reportError_ = root.appendChild("ReportErrorList").appendChild("ReportError");
    reportError_.setAttribute("DateReport", dateReport);
    reportError_.appendChild("InfoESN", infoEsn);
}

common::XmlNode ProtocolWriter::addEntry(const ProtocolEntry& entry)
{
    common::XmlNode node = reportError_.appendChild("TableAndFormula");
    node.setAttribute("NewFormula", flagText(entry.newFormula));
    node.setAttribute("DelimFormula", flagText(entry.delimFormula));
    node.setAttribute("FComment", entry.comment);
    node.setAttribute("ControlLevel", std::to_string(entry.controlLevel));
    node.setAttribute("FString", entry.fString);
    node.appendChild("NumberFormula", entry.numberFormula);
    common::XmlNode exec = node.appendChild("FormulaExec");
    // NumberRes is left out when the entry has none, as for a cell formula.
    if (entry.numberRes) exec.setAttribute("NumberRes", *entry.numberRes);
    // Counts entries for entryCount.
    ++entries_;
    return exec;
}

void ProtocolWriter::addStep(common::XmlNode exec, const std::string& formulaExpr, const std::string& delta,
                             const std::optional<std::string>& exprNumber, bool result, const std::string* formulaValue)
{
    common::XmlNode step = exec.appendChild("Step");
    step.setAttribute("FormulaExpr", formulaExpr);
    step.setAttribute("Delta", delta);
    // A step with an expression number also gets an empty FormulaString attribute.
    if (exprNumber) {
        step.setAttribute("ExprNumber", *exprNumber);
        step.setAttribute("FormulaString", "");
    }
    // FormulaValue is written only when a value is passed.
    if (formulaValue != nullptr) step.setAttribute("FormulaValue", *formulaValue);
    step.setAttribute("Result", flagText(result));
}

void ProtocolWriter::addStepResult(common::XmlNode exec, const std::string& value)
{
    exec.appendChild("StepRes").setAttribute("FValue", value);
}

}  // namespace ovidat::controls
