/*
 * Forwards SIGTERM, SIGINT and SIGHUP from the signal handler to the GUI thread through a
 * process-wide non-blocking socket pair. The handler writes the signal number as one byte to one
 * end. A socket notifier on the other end wakes readSignal on the event loop, and readSignal
 * passes each byte to the callback. The handlers that were there before are saved at install and
 * put back by the destructor.
 */
#include "ui/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovidat::ui {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
// One pair for the process: [0] written by the handler, [1] read on the GUI thread.
std::array<int, 2> signalPipe{-1, -1};
// The handlers that were in place before, indexed like kSignals; they are global because the pair
// is shared by the process.
std::array<struct sigaction, kSignals.size()> previousActions{};

extern "C" void writeSignalNumber(int signalNumber)
{
    // errno is saved and restored because the interrupted code may be reading it when the write
    // changes it.
    const int savedErrno = errno;
    // Signal numbers are small, so one byte holds them.
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

bool openPipe()
{
    // A pair already open is reused by later instances.
    if (signalPipe[0] >= 0) return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe.data()) != 0) {
        signalPipe = {-1, -1};
        return false;
    }
    return true;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    // Without the pair nothing is installed and installed() stays false.
    if (!openPipe()) return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // installed_ ends false if any of the three installs fails.
        if (::sigaction(kSignals[i], &action, &previousActions[i]) != 0) installed_ = false;
    }
}

TerminationSignals::~TerminationSignals()
{
    // With no notifier nothing was installed, so there is nothing to put back.
    if (notifier_ == nullptr) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &previousActions[i], nullptr);
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    // The socket is non-blocking, so the loop drains every queued signal and stops once the read
    // reports no data.
    while (::read(signalPipe[1], &byte, 1) == 1) {
        if (onSignal_) onSignal_(byte);
    }
}

}  // namespace ovidat::ui
