#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Errors.h"

// The parsed form of the formula language (see docs/formulas.md).
namespace ovidat::controls::formula {

// A formula text that cannot be parsed or compiled; the message names line and column.
class FormulaSyntaxError : public Error {
public:
    using Error::Error;
};

// Where something stands in the source text.
struct SourcePlace {
    int line = 1;
    int column = 1;
};

// A template object as written: G3, R300['10.11', '168'], T2.R300['10'].G1{'01'}.
struct ObjectName {
    std::optional<std::int32_t> table;     // NUMBER_DTABLE
    std::optional<std::int32_t> row;       // CODE_DROW
    std::optional<std::int32_t> graph;     // order number of a value-holding graph
    std::optional<std::string> position;   // CODE_REF
    std::optional<std::string> unit;       // CODE_UOM
    std::optional<std::string> detailing;  // CODE_REF in the detailing list
    SourcePlace place;
};

struct Expression {
    enum class Kind { Number, Constant, Object, Binary, Negate, Not, Round };
    Kind kind = Kind::Number;
    std::string text;    // a number's text or a constant's name
    int operation = -1;  // TOperation of a binary expression
    ObjectName object;
    std::unique_ptr<Expression> left;
    std::unique_ptr<Expression> right;
    SourcePlace place;
};

// One rule of a filter: a row, position or graph to include, a branch to include, a
// position or branch to exclude.
struct FilterItem {
    bool tree = false;
    bool exclude = false;
    ObjectName object;
};

struct Constant {
    std::string name;
    std::string value;
};

struct FormulaSource {
    std::int64_t id = -1;
    std::optional<std::int32_t> order;
    std::int32_t level = 0;
    int kind = -1;  // TFormulaType
    std::optional<std::int32_t> table;
    std::optional<std::string> text;
    std::optional<std::string> comment;
    std::vector<Constant> constants;
    std::vector<FilterItem> filters;
    std::vector<std::string> detailing;
    std::unique_ptr<Expression> check;
    std::string checkText;  // the check as written, blanks collapsed
    SourcePlace place;
};

// Parses a formula source text; raises FormulaSyntaxError.
std::vector<FormulaSource> parseFormulas(const std::string& source);

}  // namespace ovidat::controls::formula
