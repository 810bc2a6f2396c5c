#pragma once

#include <string>

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::controls {

inline constexpr const char* kProtocolSaveTitle = "Сохранение квитанции";
inline constexpr const char* kProtocolSaveFilter = "HTML|*.html";
inline constexpr const char* kProtocolSaveFailed = "Fail to save HTML source";
inline constexpr const char* kProtocolSaveFailedCaption = "Error";

// "Сохранить" of the protocol window: asks for a file and writes the page into it. False
// when the dialog was cancelled or the file could not be written ("Fail to save HTML
// source", caption "Error"; a file that was there before stays as it was).
bool SaveProtocolHtml(platform::IUserInteraction& ui, const std::string& html);

// The protocol window's toggles: event 1111 ("Рекомендательные формулы") or 1112
// ("Пошаговый разбор") with FirstParam 1 when switched on, 0 when off.
void FireProtocolToggle(int eventId, bool on, const void* sender);
// "Получить": event 1110.
void FireProtocolRefresh(const void* sender);

}  // namespace ovidat::controls
