#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/MandatoryControl.h"
#include "reports/ReportStore.h"

namespace ovidat::workflow {

class Coordination;

inline constexpr const char* kAskForceFromForming =
    "Отчет будет переведен в состояние \"Согласован\" без согласования с ответственными лицами.\r\nХотите перевести "
    "отчет в состояние \"Согласован\" принудительно?";

// Texts of the report states (column STATE).
std::string ReportStateText(int state);

// The checks a report passes before it advances: its detailing position and reference rows
// still fit the template (raising when not) and the mandatory control passes (false when
// not, having shown its message). Given the list's report and its stored document.
using ReportChecks = std::function<bool(const reports::ReportVersionRow& report, const std::string& reportXml)>;

// The user-driven moves between the states 0 "Формирование", 1 "Согласование" and
// 2 "Согласован" of the report current in the list.
class ReportStates {
public:
    ReportStates(reports::ReportStore& store, Coordination& coordination, ReportChecks checks);

    // True when the state was written.
    bool ChangeStateCurrentReport(int newState);

private:
    enum class Outcome { Write, Stop };
    Outcome prepareTransition(const reports::ReportVersionRow& report, int newState);
    bool runChecks(const reports::ReportVersionRow& report);

    reports::ReportStore& store_;
    Coordination& coordination_;
    ReportChecks checks_;
};

// A report version as the mandatory control sees it in the database: STATUS is read and
// written in the write transaction under the version's row lock, which the caller holds.
class StoredReportVersion : public controls::ReportDocumentVersion {
public:
    StoredReportVersion(reports::ReportStore& store, const reports::ReportVersionRow& report, std::string reportXml,
                        const templates::TemplateDocument& templateDocument);
    int ReadStatus() override;
    void WriteStatus(int status) override;
    bool PassWriteErrorsOn() const override { return true; }

private:
    reports::ReportStore& store_;
    std::int64_t idRpti_;
    db::DbTimestamp version_;
};

}  // namespace ovidat::workflow
