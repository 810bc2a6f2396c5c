/*
 * Runs the units subcommand: it checks the code and name from the command line, opens an
 * administrator session, and hands the unit to access::ESNList through a dialog that answers with
 * the command-line values instead of asking anyone. Adding goes through EditESNListByCodeESN,
 * removing through DeleteESNListById, and listing refreshes the list and prints each row as code,
 * tab, name. Both checks return before the session is opened, so a bad code or an over-long name
 * never reaches the database.
 */
#include "cli/UnitsCommand.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "access/AccessDialogs.h"
#include "access/AccessSql.h"
#include "access/ESNAttr.h"
#include "access/ESNList.h"

namespace ovidat::cli {

namespace {

// The unit dialog, filled from the command line.
class GivenUnit : public access::IESNAttrDialog {
public:
    explicit GivenUnit(access::ESNRecord unit) : unit_(std::move(unit)) {}
    // Ignores the record it is handed and overwrites it with the unit from the command line,
    // always reporting acceptance, so the list's edit path goes on without a prompt.
    bool Execute(access::ESNRecord& record) override
    {
        record = unit_;
        return true;
    }

private:
    access::ESNRecord unit_;
};

void printUnits(const access::ESNList& units, std::ostream& out)
{
    // Reads the rows of the list's current query; run refreshes the list before calling this.
    for (const auto& unit : units.ESNListQuery().rows()) out << unit.CODE_ESN << '\t' << unit.NAME << '\n';
}

}  // namespace

void UnitsCommand::declare(CLI::App& command)
{
    command.add_option("action", action_, "list | add | remove")
        ->required()
        ->check(CLI::IsMember({"list", "add", "remove"}));
    command.add_option("code", code_, "OKPO code of the unit (12 digits)");
    command.add_option("--name", unitName_, "name of a new unit");
    options_.declare(command);
}

int UnitsCommand::run(CliStreams& streams)
{
    // Only list may leave the code out; add and remove need a complete code, and the hint for its
    // form goes to the error stream.
    if (action_ != "list" && !access::IsCodeESNComplete(code_)) {
        streams.err << access::CodeESNHint() << "\n";
        return kExitUsage;
    }
    // The name is checked with characterCount against kMaxESNNameLength for every action, not only
    // for add.
    if (access::characterCount(unitName_) > static_cast<std::size_t>(access::kMaxESNNameLength)) {
        streams.err << "The name is longer than " << access::kMaxESNNameLength << " characters\n";
        return kExitUsage;
    }
    AdminSession session(streams, input_);
    if (!session.open(options_)) return kExitFailed;
    // The dialog carries both the code and the name; ESNList asks it for the unit's attributes.
    GivenUnit dialog(access::ESNRecord{code_, unitName_});
    access::ESNList units(session.context(), session.rights(), dialog);
    // For add, EditESNListByCodeESN gets an empty code argument and the unit's fields come from
    // the dialog.
    if (action_ == "add") return units.EditESNListByCodeESN({}) ? kExitSuccess : kExitFailed;
    if (action_ == "remove") return units.DeleteESNListById(code_) ? kExitSuccess : kExitFailed;
    // Only the list refresh is wrapped here: any exception is reported through the session's
    // current error and gives kExitFailed.
    try {
        units.RefreshESNList();
    } catch (...) {
        session.showCurrentError();
        return kExitFailed;
    }
    printUnits(units, streams.out);
    return kExitSuccess;
}

}  // namespace ovidat::cli
