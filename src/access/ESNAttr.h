#pragma once

#include <string>

// Rules of the reporting-unit dialog ("Организация (подразделение)").
namespace ovidat::access {

inline constexpr int kCodeESNLength = 12;
inline constexpr int kMaxESNNameLength = 255;
inline constexpr const char* kCaptionESNAttr = "Организация (подразделение)";

// "Код ОКПО должен состоять из 12 символов": the hint of the code field.
std::string CodeESNHint();
// "должен состоять из 12 символов": shown beside the code while it is incomplete.
std::string CodeESNLengthLabel();

// The code field admits zero to twelve decimal digits and nothing else.
bool IsCodeESNInputAcceptable(const std::string& text);
// A complete code: exactly twelve decimal digits (OK is enabled only then).
bool IsCodeESNComplete(const std::string& text);

// Folds the spaces around line breaks that came in with pasted text:
// "  \r\n" and "\r\n  " shrink to one space beside the break, then " \r\n ",
// " \r\n" and "\r\n " become one space.
std::string CleanESNName(std::string name);

}  // namespace ovidat::access
