#pragma once

#include <exception>
#include <functional>

#include "common/Errors.h"
#include "templates/PeriodType.h"
#include "templates/Reference.h"
#include "templates/ReportRowSource.h"
#include "templates/TemplateDocument.h"

namespace ovidat::templates {

// Raised by the checks when a report no longer fits the references of its template.
class TemplateChangedError : public Error {
public:
    using Error::Error;
};

inline constexpr const char* kReportReferencesChanged =
    "В справочниках макета произошли изменения,\r\nзатрагивающие данные сформированного отчета.\r\n"
    "Необходимо внести соответствующие корректировки в отчет.\r\n"
    "За дополнительной информацией обратитесь к руководству пользователя.";
inline constexpr const char* kDetailingPositionChanged =
    "В справочниках макета произошли изменения, в связи с чем\r\nуказанная позиция детализации отчета стала "
    "недействительной.\r\nДля изменения позиции детализации перейдите к редактированию отчета.";

// The reference holders of the current template: the detailing positions and the periods.
class TemplateReferences {
public:
    using ErrorHandler = std::function<void(const std::exception&)>;

    // Re-opens both holders over a loaded template document (closes them for none).
    // An error goes to `onError` and leaves the holders closed.
    void LoadTemplateReferences(const TemplateDocument* document, const ErrorHandler& onError);
    void close();

    // True when the template has no detailing list, or when the position is in it and is
    // not a position of complete total. Otherwise false, or TemplateChangedError with `raise`.
    bool CheckDetailingPosition(bool raise, std::int64_t idRef);

    TReference& FDetailingReference() { return detailingReference_; }
    TPeriodType& FPeriodType() { return periodType_; }

private:
    TReference detailingReference_;
    TPeriodType periodType_;
};

// True when every reference-block row of the report (TYPE_ROW 3 or 5, of an existing template
// row) still has its position in the row's list and, in a priority-row table with a graph
// without unit, a unit allowed for the position. Otherwise false, or TemplateChangedError
// with `raise`.
bool CheckReportReferencePositions(bool raise, const TemplateDocument& document, const IReportRowSource& rows);

}  // namespace ovidat::templates
