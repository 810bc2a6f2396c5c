#pragma once

#include <optional>
#include <string>

#include "common/XmlDocument.h"
#include "controls/FormulaEvaluator.h"
#include "db/DbTimestamp.h"

namespace ovidat::controls {

// Texts of the protocol document.
inline constexpr const char* kAutomaticControlTitle = "Автоматический контроль:";
inline constexpr const char* kTrue = "True";
inline constexpr const char* kFalse = "False";

// "dd.mm.yyyy" and "dd.mm.yyyy   hh:nn:ss" of a time stamp.
std::string protocolDate(const db::DbTimestamp& time);
std::string protocolDateTime(const db::DbTimestamp& time);

// The header of one violation entry (TableAndFormula).
struct ProtocolEntry {
    bool newFormula = false;
    bool delimFormula = false;
    std::string comment;
    std::int32_t controlLevel = 0;
    std::string fString;
    std::string numberFormula;
    std::optional<std::string> numberRes;
};

// Builds the control protocol document (ProtocolRoot) and its violation entries.
class ProtocolWriter {
public:
    // Clears the document and writes the root, the run information and the report element.
    ProtocolWriter(common::XmlDocument& document, const std::string& name, const std::string& runDate, bool stepByStep,
                   const std::string& controlLevels, const std::string& dateReport, const std::string& infoEsn);

    bool stepByStep() const { return stepByStep_; }
    // Appends a TableAndFormula with its NumberFormula and FormulaExec; returns FormulaExec.
    common::XmlNode addEntry(const ProtocolEntry& entry);
    // A Step of the step-by-step mode under FormulaExec.
    static void addStep(common::XmlNode exec, const std::string& formulaExpr, const std::string& delta,
                        const std::optional<std::string>& exprNumber, bool result, const std::string* formulaValue);
    static void addStepResult(common::XmlNode exec, const std::string& value);
    std::size_t entryCount() const { return entries_; }

private:
    common::XmlNode reportError_;
    bool stepByStep_;
    std::size_t entries_ = 0;
};

}  // namespace ovidat::controls
