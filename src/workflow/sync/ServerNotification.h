#pragma once

#include <string>

namespace ovidat::exchange {
class TAVRO_ReceiveServiceSrv;
}
namespace ovidat::platform {
class TIniStorage;
}

namespace ovidat::workflow {

// The modal dialog "Уведомление": the text, the check box "Больше не
// показывать это сообщение" and "ОК". Answers whether the box was ticked.
class INotificationDialog {
public:
    virtual ~INotificationDialog() = default;
    virtual bool Show(const std::string& text) = 0;
};

inline constexpr const char* kNotificationCaption = "Уведомление";
inline constexpr const char* kNotificationDoNotShow = "Больше не показывать это сообщение";

// Shows the centre's notification when its date is later than the stored
// LastNotificationDate; a ticked box stores its date, so it is not shown again.
// True when it was shown.
bool CheckServerNotifications(exchange::TAVRO_ReceiveServiceSrv& service, platform::TIniStorage& storage,
                              INotificationDialog& dialog);

}  // namespace ovidat::workflow
