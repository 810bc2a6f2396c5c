#pragma once

#include <QObject>

namespace ovidat::ui {

// The application's keyboard rule for the numeric keypad: its decimal key types the
// decimal separator "." whatever the keyboard layout makes of it (the Russian layout
// gives ","). Installed once on the application; every widget then receives ".".
class KeypadDecimalRule : public QObject {
public:
    explicit KeypadDecimalRule(QObject* parent = nullptr) : QObject(parent) {}

    // Installs the rule on the running application (owned by it).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ovidat::ui
