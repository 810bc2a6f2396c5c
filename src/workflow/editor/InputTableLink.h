#pragma once

#include "workflow/editor/ReportEditorSession.h"
#include "reports/input/InputTable.h"

namespace ovidat::workflow {

// The report editor's view of its input table: saving, the modified state and the
// read-only mode go to the table; the table's data changes clear the report's
// mandatory-control status.
class InputTableLink : public IEditorInputTable {
public:
    InputTableLink(reports::TInputTable& table, ReportEditorSession& session);
    ~InputTableLink() override;
    InputTableLink(const InputTableLink&) = delete;
    InputTableLink& operator=(const InputTableLink&) = delete;

    void Save(bool direct) override { table_.Save(direct); }
    bool Modified() const override { return table_.Modified(); }
    bool Saving() const override { return false; }  // the table guards its own save
    void SetReadOnly(bool readOnly) override { table_.SetReadOnly(readOnly); }

private:
    reports::TInputTable& table_;
    ReportEditorSession& session_;
};

}  // namespace ovidat::workflow
