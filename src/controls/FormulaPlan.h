#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "controls/FormulaArgument.h"
#include "controls/FormulaList.h"

namespace ovidat::controls {

// One formula read from the formula datasets for evaluation.
struct FormulaPlan {
    struct Argument {
        TFormulaArgumentRecord record;
        std::int32_t displayItem = -1;  // the map key of a template object
    };
    struct Step {
        std::int32_t exprNumber = 0;
        std::int16_t operation = opUnknown;
        Argument left;
        Argument right;
        std::exception_ptr readError;  // raised when the evaluation reaches the step
    };

    std::int64_t idFl = -1;
    std::int32_t orderNum = -1;
    std::int32_t controlLevel = 0;
    std::int32_t formulaType = -1;
    std::string formulaText;
    std::string formulaComment;
    std::string parsedText;
    std::int64_t idTable = -1;  // the table of the first object, -1 for a cell formula without objects
    std::vector<Step> steps;
    std::vector<std::pair<std::int32_t, std::string>> constants;  // ORDER_NUM, VALUE_VARLST
    std::vector<std::int64_t> detailing;                          // ID_REF of FormulaDetailing
    std::vector<FormulaFilterRecord> filters;

    // Reads the current formula of a list opened with details.
    static FormulaPlan read(TFormulaList& list);
};

}  // namespace ovidat::controls
