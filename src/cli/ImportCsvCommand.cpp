/*
 * Imports a CSV report for a template. The converter streams the report document into an
 * OutputFileWriter and fills a protocol text. The report file replaces the old one only when the
 * import succeeded. The protocol is written either way. On success, the protocol's last summary is
 * echoed to the output stream. A file that cannot be written gives kExitFailed, and a bad --okpo
 * is rejected by CLI11 before run().
 */
#include "cli/ImportCsvCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <fstream>
#include <ostream>
#include <sstream>

#include "Version.h"
#include "cli/OutputFile.h"
#include "common/Errors.h"
#include "reports/csv/ARMReportConverter.h"

namespace ovidat::cli {

namespace {

// Reads the file whole through rdbuf; a stream left failed, including one that never opened,
// raises an Error naming the file.
std::string readTextFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw Error("Не удалось прочитать файл \"" + name + "\"");
    return text.str();
}

// A reporting unit code is twelve digits.
std::string checkOkpo(const std::string& code)
{
    // Serves as a CLI11 validator: an empty result accepts the value, and any text rejects it with
    // that message. For example, "123456789012" passes, while "12345" or "1234567890AB" fails.
    if (code.size() == 12 && code.find_first_not_of("0123456789") == std::string::npos) return {};
    return "Код ОКПО должен состоять из 12 цифр";
}

}  // namespace

std::string ImportCsvCommand::description() const
{
    return "Import a CSV report file for a template: write the report document and the load protocol";
}

void ImportCsvCommand::declare(CLI::App& command)
{
    command.add_option("--template", templateFile_, "Template document (XML)")->required()->check(CLI::ExistingFile);
    command.add_option("--csv", csvFile_, "CSV report file")->required()->check(CLI::ExistingFile);
    command.add_option("--okpo", okpo_, "Reporting unit code (OKPO, 12 digits)")->required()->check(checkOkpo);
    command.add_option("--period", period_, "Period (ID_P)")->required();
    command.add_option("--detail", detail_, "Detailing position (ID_REF); -1 or absent: none");
    command.add_option("--app-version", appVersion_, "APP_VER of the report (default: program version + \".CSV\")");
    command.add_option("--report", reportFile_, "Report document to write")->required();
    command.add_option("--protocol", protocolFile_, "Load protocol to write (UTF-8)")->required();
}

int ImportCsvCommand::run(CliStreams& streams)
{
    // Without --app-version the report's APP_VER is the program version with ".CSV" appended.
    const std::string appVersion = appVersion_.empty() ? std::string(kVersionSoftware) + ".CSV" : appVersion_;
    const std::string templateText = readTextFile(templateFile_);
    std::string protocol;
    try {
        // The document goes to the file as it is written and takes the file's name only
        // when the import succeeded; a failure leaves the file that was there before.
        OutputFileWriter report(reportFile_);
        bool built = false;
        {
            reports::TARMReportConverter converter;
            built = converter.BuildReport(
                templateText, csvFile_, okpo_, detail_, period_, appVersion,
                [&report](std::string_view piece) { report.write(piece); }, protocol);
        }
        // Without a commit the writer is dropped at the end of the try, and the earlier report
        // file stays as it was.
        if (built) report.commit();
        // The protocol is written whether or not the import succeeded, so a failed import leaves
        // its error text there.
        WriteOutputFile(protocolFile_, protocol);
        if (!built) {
            streams.err << protocol << '\n';
            return kExitFailed;
        }
    } catch (const FileCreateError& error) {
        streams.err << error.what() << '\n';
        return kExitFailed;
    }
    // Takes the last occurrence of the summary marker up to the protocol's end. Only the first
    // CRLF in that tail loses its '\r'. For example, "...A\r\nB\r\n" becomes "A\nB\r\n".
    const std::size_t summary = protocol.rfind("Итого обработано ");
    if (summary != std::string::npos) {
        std::string text = protocol.substr(summary);
        if (const auto crlf = text.find("\r\n"); crlf != std::string::npos) text.erase(crlf, 1);
        streams.out << text << '\n';
    }
    return kExitSuccess;
}

}  // namespace ovidat::cli
