#pragma once

#include <cstdint>
#include <string>

#include "platform/EventSubscriber.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::test {

// Gives the report being edited a comment and the one responsible person of the tests' reports.
inline void describeReport(workflow::ReportEditorSession& session, const std::string& comment)
{
    session.setComment(comment);
    session.persons().CreateEmptyDS();
    session.persons().Append();
    session.persons().buffer() = {"Иванова И. И.", "Бухгалтерия", "+375 17 200-00-00", "i@x.by"};
    session.persons().Post();
}

// The report editor of a test: a blank report of the stored template with its comment and
// person, saved.
class FillingEditor : public reports::IReportEditor {
public:
    FillingEditor(reports::ReportStore& store, std::int64_t idFT) : store_(store), idFT_(idFT) {}
    bool Execute(const reports::EditorRequest& request) override
    {
        workflow::ReportEditorSession session(store_, workflow::LoadStoredTemplate(store_, idFT_), bus_);
        session.BuildReport(request);
        describeReport(session, "Первичные данные");
        return session.SaveReport(true);
    }

private:
    reports::ReportStore& store_;
    std::int64_t idFT_;
    platform::TEventSubscriber bus_;
};

}  // namespace ovidat::test
