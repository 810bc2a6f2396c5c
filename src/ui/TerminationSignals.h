#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace ovidat::ui {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so that a session
// ending or `kill` closes the program the ordinary way (database detached, settings
// written) instead of being ignored or cutting it off. The database client installs
// handlers of its own when it attaches, so this is installed after the database is open.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void(int signalNumber)> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed (then the signals keep their old handlers).
    bool installed() const { return installed_; }

private:
    void readSignal();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

}  // namespace ovidat::ui
