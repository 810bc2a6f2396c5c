#pragma once

#include <cstdint>

#include "controls/ControlRun.h"
#include "reports/ReportDatasets.h"

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::controls {

inline constexpr const char* kMandatoryControlFailed =
    "Выполнение операции прервано.\r\nОтчет не удовлетворяет требованиям обязательного контроля.\r\n"
    "Сведения о нарушениях в формулах контроля содержатся в протоколе контроля.";

// STATUS of a report version: 0 "Требует проверки", 1 "Проверен".
inline constexpr int kStatusNeedsCheck = 0;
inline constexpr int kStatusChecked = 1;

// The report version a mandatory control looks at: its status, its data and its header.
// The report store implements it over the database (reading STATUS, writing it under a
// row lock in the write transaction); ReportDocumentVersion keeps it in memory.
class IReportVersionAccess {
public:
    virtual ~IReportVersionAccess() = default;
    virtual int ReadStatus() = 0;
    // Loads the version's rows and cells anew (the datasets are emptied first) and adds
    // the missing fixed rows.
    virtual void LoadReportDataSets(reports::ReportDatasets& datasets) = 0;
    virtual ReportVersionInfo VersionInfo() = 0;
    // Writes the verdict into STATUS; raises when it cannot.
    virtual void WriteStatus(int status) = 0;
    // Whether a failed WriteStatus is passed on to the caller (it holds the transaction)
    // instead of being shown.
    virtual bool PassWriteErrorsOn() const { return false; }
};

// The mandatory control a state change or sending asks for: a version with STATUS 1 passes
// at once unless the status is ignored; otherwise the control runs over the version's data
// with no recommended levels, the verdict is written into STATUS, and a failed verdict is
// shown as kMandatoryControlFailed. Errors of the run are raised.
bool CheckMandatoryControl(bool ignoreStatus, IReportVersionAccess& version,
                           const templates::TemplateDocument& templateDocument, ReferenceBranchCache& branches,
                           platform::IUserInteraction& ui);

// A report version held by a report document alone, its status in memory.
class ReportDocumentVersion : public IReportVersionAccess {
public:
    ReportDocumentVersion(std::string reportText, const templates::TemplateDocument& templateDocument,
                          ReportVersionInfo info, int status = kStatusNeedsCheck);

    int ReadStatus() override { return status_; }
    void LoadReportDataSets(reports::ReportDatasets& datasets) override;
    ReportVersionInfo VersionInfo() override { return info_; }
    void WriteStatus(int status) override { status_ = status; }

private:
    std::string reportText_;
    const templates::TemplateDocument& templateDocument_;
    ReportVersionInfo info_;
    int status_;
};

// Adds the missing fixed rows of a report with identifiers above those it holds (for
// reports that have no database to draw row identifiers from).
void AddMissingFixedRows(reports::ReportDatasets& datasets, const templates::TemplateDatasets& templateData);

}  // namespace ovidat::controls
