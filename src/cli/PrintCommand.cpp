/*
 * Writes the printed copy of a report document in one of five formats. Report chars start from the
 * report defaults, and --blank and --period-name adjust them. PrintedCopy then loads the report
 * and template texts and exports to --out. Read, load and export errors are not caught here.
 */
#include "cli/PrintCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <ostream>

#include "cli/InputFile.h"
#include "printing/PrintedCopy.h"

namespace ovidat::cli {

std::string PrintCommand::description() const
{
    return "Write the printed copy of a report document as pdf, xlsx, doc, xls or html";
}

void PrintCommand::declare(CLI::App& command)
{
    command.add_option("--template", templateFile_, "Template document (XML)")->required()->check(CLI::ExistingFile);
    command.add_option("--report", reportFile_, "Report document (XML)")->required()->check(CLI::ExistingFile);
    // CLI11 rejects any other format before run() is reached.
    command.add_option("--format", format_, "pdf, xlsx, doc, xls or html")
        ->required()
        ->check(CLI::IsMember({"pdf", "xlsx", "doc", "xls", "html"}));
    command.add_option("--out", outFile_, "File to write")->required();
    command.add_flag("--blank", blank_, "Print an empty form: no unit code, period or contact data");
    // The default is the underscore line that PrintCommand.h sets for periodName_.
    command.add_option("--period-name", periodName_, "Period text of an empty form");
}

int PrintCommand::run(CliStreams& streams)
{
    printing::TRespChars chars = printing::TRespChars::forReport();
    // Both values are copied whatever the flags are, so without --period-name the default line is
    // used.
    chars.isBlank = blank_;
    chars.customPeriodName = periodName_;
    printing::PrintedCopy copy;
    // Both files are read whole; ReadInputFile throws an Error naming a file that cannot be opened
    // or read.
    copy.LoadReport(ReadInputFile(reportFile_), ReadInputFile(templateFile_), chars);
    copy.ExportAs(outFile_, format_);
    // Printed only after ExportAs returned without throwing.
    streams.out << "Печатная копия отчета записана: " << outFile_ << '\n';
    return kExitSuccess;
}

}  // namespace ovidat::cli
