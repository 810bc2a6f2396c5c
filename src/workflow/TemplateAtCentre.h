#pragma once

#include <cstdint>

namespace ovidat::exchange {
class CentreConnection;
}  // namespace ovidat::exchange
namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform
namespace ovidat::reports {
class TemplateList;
}  // namespace ovidat::reports

namespace ovidat::workflow {

inline constexpr const char* kMsgNewTemplateVersion =
    "На принимающем центре доступна новая версия формы.\r\nЗагрузите ее (\"Связь с ПЦ\") и повторите отправку.";

// Before a report is sent: the centre's description of its template must match the local
// template (identifier and version). The centre's refusal to describe it (a withdrawn
// template) raises its error; a newer version at the centre is reported and answers false.
bool CheckTemplateAtCentre(exchange::CentreConnection& centre, const reports::TemplateList& templates,
                           platform::IUserInteraction& ui, std::int64_t idFT);

}  // namespace ovidat::workflow
