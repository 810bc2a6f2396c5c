#include "workflow/sync/ServerNotification.h"

#include "exchange/ReceiveService.h"
#include "platform/IniStorage.h"

namespace ovidat::workflow {

bool CheckServerNotifications(exchange::TAVRO_ReceiveServiceSrv& service, platform::TIniStorage& storage,
                              INotificationDialog& dialog)
{
    const auto notification = service.GetNotification();
    // The date travels as milliseconds of the centre's wall clock; the setting keeps whole seconds.
    const platform::DateTime date(
        std::chrono::floor<std::chrono::seconds>(notification.msgDate.time_since_epoch()));
    if (notification.msg.empty() || !(storage.LastNotificationDate() < date)) return false;
    if (dialog.Show(notification.msg)) storage.setLastNotificationDate(date);
    return true;
}

}  // namespace ovidat::workflow
