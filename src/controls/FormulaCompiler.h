#pragma once

#include <string>

#include "common/XmlDocument.h"
#include "controls/FormulaSource.h"
#include "templates/TemplateDocument.h"

namespace ovidat::controls {

// Compiles formula texts (docs/formulas.md) over a template into the FORMULA_ROOT form the
// template document carries: steps with their arguments, the object list, filters,
// detailing positions, constants and PARSED_TEXT. Raises formula::FormulaSyntaxError with
// the line and column of the fault, also for names the template does not have.
class FormulaCompiler {
public:
    explicit FormulaCompiler(const templates::TemplateDocument& templateDocument);
    ~FormulaCompiler();
    FormulaCompiler(const FormulaCompiler&) = delete;
    FormulaCompiler& operator=(const FormulaCompiler&) = delete;

    // A document whose root is FORMULA_ROOT.
    common::XmlDocument compile(const std::string& source) const;

    // The template with its FORMULA_ROOT replaced by the compiled one (appended when absent).
    static common::XmlDocument withFormulas(const templates::TemplateDocument& templateDocument,
                                            const common::XmlDocument& formulaRoot);

private:
    struct Names;
    const templates::TemplateDocument& templateDocument_;
    std::unique_ptr<Names> names_;
};

}  // namespace ovidat::controls
