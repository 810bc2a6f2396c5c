#pragma once

#include <functional>

#include "workflow/sync/ServerNotification.h"

class QDialog;
class QWidget;

namespace ovidat::ui {

// The centre's notification: "Уведомление" with the text, the check box
// "Больше не показывать это сообщение" and "ОК". Shown on the GUI thread
// whichever thread asks (the start-up run asks from its background task).
class NotificationDialog : public workflow::INotificationDialog {
public:
    explicit NotificationDialog(QWidget* owner = nullptr) : owner_(owner) {}
    bool Show(const std::string& text) override;

    // Called with the dialog before it runs (tests answer it there).
    std::function<void(QDialog&)> onShown;

private:
    bool showHere(const std::string& text);
    QWidget* owner_;
};

}  // namespace ovidat::ui
