/*
 * Ties a TInputTable to a ReportEditorSession while the link lives: table edits notify the
 * session, which holds the link until the destructor detaches both.
 */
#include "reports/editor/InputTableLink.h"

namespace ovidat::reports {

InputTableLink::InputTableLink(TInputTable& table, ReportEditorSession& session) : table_(table), session_(session)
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

}  // namespace ovidat::reports
