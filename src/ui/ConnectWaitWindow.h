#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "db/FirebirdConnection.h"

class QDialog;
class QLabel;

namespace ovidat::ui {

// The window that appears when the database engine does not answer a
// connection attempt within a few seconds: it says what the program waits for
// and for how long, and offers to end the program ("Завершить работу"), since
// an attempt inside the engine cannot be cancelled. It closes by itself when
// the engine answers.
class ConnectWaitWindow : public db::IConnectWaitObserver {
public:
    // endProgram: what "Завершить работу" does (default: end the process at once).
    explicit ConnectWaitWindow(std::function<void()> endProgram = {});
    ~ConnectWaitWindow() override;

    void stillConnecting(const std::string& databaseName, std::chrono::milliseconds waited) override;
    void connectingEnded() override;

    QDialog* window() const { return window_.data(); }

private:
    std::function<void()> endProgram_;
    QPointer<QDialog> window_;
    QLabel* text_ = nullptr;
};

inline constexpr const char* kConnectWaitCaption = "Подключение к базе данных";
inline constexpr const char* kConnectWaitEndButton = "Завершить работу";

}  // namespace ovidat::ui
