/*
 * Compiles control formula texts against a template with its single "compile" subcommand. The
 * template is loaded first and gives the compiler its context. The source text is compiled into a
 * FORMULA_ROOT document. That document is written to --output, or to standard output, and with
 * --into the template carrying the compiled formulas is written too.
 */
#include "cli/FormulaCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <fstream>
#include <ostream>
#include <sstream>

#include "cli/InputFile.h"
#include "controls/FormulaCompiler.h"

namespace ovidat::cli {

void FormulaCommand::declare(CLI::App& command)
{
    // Exactly one subcommand must be given; "compile" is the only one declared.
    command.require_subcommand(1, 1);
    CLI::App* compile = command.add_subcommand("compile", "Compile formula texts into FORMULA_ROOT");
    compile->add_option("--template", templateFile_, "Template document (XML)")->required()->check(CLI::ExistingFile);
    compile->add_option("--source", sourceFile_, "Formula texts")->required()->check(CLI::ExistingFile);
    compile->add_option("--output", outputFile_, "FORMULA_ROOT document to write (default: standard output)");
    compile->add_option("--into", intoFile_, "Template document to write with the compiled formulas");
}

int FormulaCommand::run(CliStreams& streams)
{
    // Template load errors are not caught here and reach the caller.
    const templates::TemplateDocument templateDocument = templates::TemplateDocument::load(templateFile_);
    const controls::FormulaCompiler compiler(templateDocument);
    common::XmlDocument formulas;
    try {
        formulas = compiler.compile(ReadInputFile(sourceFile_));
    } catch (const controls::formula::FormulaSyntaxError& error) {
        streams.err << sourceFile_ << ": " << error.what() << '\n';
        return kExitFailed;
    }
    if (!intoFile_.empty())
        controls::FormulaCompiler::withFormulas(templateDocument, formulas).saveToFile(intoFile_, true);
    // Standard output gets the formulas only when neither --output nor --into was given, so --into
    // alone prints nothing.
    if (!outputFile_.empty())
        formulas.saveToFile(outputFile_, true);
    else if (intoFile_.empty())
        streams.out << formulas.toString(true);
    return kExitSuccess;
}

}  // namespace ovidat::cli
