#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/XmlDocument.h"

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

// The REPORT/DESCRIPTION element of a report document and the checks of what it holds.
namespace ovidat::reports {

inline constexpr const char* kReportElementMissing = "В XML представлении отчета не найден элемент <REPORT>";
inline constexpr const char* kDescriptionElementMissing = "В XML представлении отчета не найден элемент <DESCRIPTION>";
inline constexpr const char* kCommentMissing = "В отчете не заполнено поле \"Комментарий\".";

// The current name of a reporting unit by its code (empty when the unit is unknown).
using UnitNameLookup = std::function<std::string(const std::string& codeEsn)>;

// REPORT_ROOT/REPORT/DESCRIPTION; raises ReportFormatError with kReportElementMissing or
// kDescriptionElementMissing when the document lacks one of them.
common::XmlNode GetReportDescriptionNode(const common::XmlDocument& document);
// The same without raising: a null node when absent.
common::XmlNode findReportDescriptionNode(const common::XmlDocument& document);

// Appends an empty USERS element to DESCRIPTION unless it has one; nothing without DESCRIPTION.
void EnsureReportUsersNode(common::XmlDocument& document);

// Set (or create) NAME_ESN of DESCRIPTION to the unit's current name; nothing without DESCRIPTION.
void SetReportNameESN(const std::string& codeEsn, common::XmlDocument& document, const UnitNameLookup& names);
// Set (or create) HASH_FT of DESCRIPTION; nothing without DESCRIPTION.
void SetReportTemplateHash(common::XmlDocument& document, std::string_view hash);

// Parses stored report bytes into a complete DOM document (the declaration's encoding
// applies); raises XmlParseError for text that is not well-formed.
common::XmlDocument LoadReportBlobToDOM(std::string_view bytes);

// False when the trimmed comment is empty; with show, warns kCommentMissing first.
bool CheckFillCommentInReport(const std::optional<std::string>& comment, bool show, platform::IUserInteraction& ui);
// Reads the responsible persons of the document and checks every one (TUsers).
bool CheckFillUsersInReport(const common::XmlDocument& document, platform::IUserInteraction& ui);

}  // namespace ovidat::reports
