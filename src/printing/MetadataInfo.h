#pragma once

#include <string>
#include <vector>

#include "common/XmlDocument.h"

namespace ovidat::printing {

// One submission record of a form: who submits, to whom, by when.
struct SubmissionRecord {
    std::string respondents;
    std::string addressees;
    std::string deadline;
};

// The template facts of the title sheet (`TMetadataInfo`), read from the template's
// `TEMPLATE_GSN/DESCRIPTION`: the attributes `NAME_DOC`, `IS_PRIVATE`, `NAME_FT`,
// `INDEX_TEMPLATE`, `OKUD_FT`, `REPEAT_TYPE`, `IS_HAVE_DETAIL`, `CODE_DET`, the period type
// `TEMPLATE_GSN/PERIOD_TYPE` and the submission records `FORM_EXTATTR/row` (attributes
// `RESPONDENTS`, `ADDRESSEES`, `DEADLINE`).
class TMetadataInfo {
public:
    // Raises ovidat::Error "Структура XML-файла макета некорректна. ..." for a missing fact.
    static TMetadataInfo read(const common::XmlDocument& templateDocument);

    std::string NAME_DOC;
    bool IS_PRIVATE = false;
    std::string NAME_FT;
    std::string PERIOD_TYPE;
    std::string INDEX_TEMPLATE;
    std::string INDEX_FT;
    std::string OKUD_FT;
    std::string REPEAT_TYPE;
    bool IS_HAVE_DETAIL = false;
    std::string CODE_DET;
    std::vector<SubmissionRecord> FORM_EXTATTR;
};

// The report facts (`TReportMeta`) from the report's `DESCRIPTION`.
class TReportMeta {
public:
    // Raises ovidat::Error "Структура XML-файла отчета некорректна. ..." for a missing fact.
    static TReportMeta read(const common::XmlDocument& reportDocument);

    std::string CODE_ESN;
    long long ID_P = -1;
    long long ID_REF = -1;
    std::string NAME;
    std::string PHONE;
    std::string EMAIL;
};

}  // namespace ovidat::printing
