#pragma once

#include <functional>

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

    // The widget's open cell editor, which the table itself does not see.
    struct OpenEditor {
        std::function<bool(bool raiseError)> post;
        std::function<bool()> modified;
    };
    void setOpenEditor(OpenEditor editor) { editor_ = std::move(editor); }

    bool PostOpenEditor(bool raiseError) override { return !editor_.post || editor_.post(raiseError); }
    void Save(bool direct) override { table_.SaveCurrentTable(direct); }
    void ClearModified() override { table_.ClearModified(); }
    bool Modified() const override { return table_.Modified() || (editor_.modified && editor_.modified()); }
    bool Saving() const override { return false; }  // the table guards its own save
    void SetReadOnly(bool readOnly) override { table_.SetReadOnly(readOnly); }

private:
    reports::TInputTable& table_;
    ReportEditorSession& session_;
    OpenEditor editor_;
};

}  // namespace ovidat::workflow
