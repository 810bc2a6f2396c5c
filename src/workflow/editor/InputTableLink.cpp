/*
 * Binds an input table to the editor session for the link's lifetime: construction hooks the
 * table's modified callback and registers the link, and destruction undoes both.
 */
#include "workflow/editor/InputTableLink.h"

namespace ovidat::workflow {

InputTableLink::InputTableLink(reports::TInputTable& table, ReportEditorSession& session) : table_(table), session_(session)
{
    table_.FOnDataModified = [this] { session_.DataModified(); };
    table_.SetReadOnly(session_.readOnly());
    session_.setInputTable(this);
}

InputTableLink::~InputTableLink()
{
    session_.setInputTable(nullptr);
    table_.FOnDataModified = nullptr;
}

}  // namespace ovidat::workflow
