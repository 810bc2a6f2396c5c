#pragma once

#include <string>

#include "printing/MetadataInfo.h"
#include "printing/RespChars.h"
#include "printing/SpreadSheetReport.h"

namespace ovidat::printing {

// What the title and signature sheets show of the report itself.
struct TitleFacts {
    std::string periodName;
    std::string detailingPosition;
};

// The title sheet "Титульный" in the layout of a state statistical form.
Sheet titleSheet(const TMetadataInfo& info, const TReportMeta& meta, const TRespChars& chars, const TitleFacts& facts);
// The signature sheet "Подпись".
Sheet signatureSheet(const TReportMeta& meta, const TRespChars& chars);

}  // namespace ovidat::printing
