/*
 * Checks that TerminationSignals hands SIGTERM, SIGINT and SIGHUP to its callback through the
 * event loop, one call per signal, and that destroying it puts back the handler installed before
 * it.
 */
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <vector>

#include "ui/TerminationSignals.h"

using ovidat::ui::TerminationSignals;

class TerminationSignalsTest : public QObject {
    Q_OBJECT
private slots:
    // Each signal arrives once, on the event loop, with its number.
    void signalsReachTheEventLoop()
    {
        std::vector<int> received;
        TerminationSignals watcher([&received](int number) { received.push_back(number); });
        QVERIFY(watcher.installed());
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ::raise(number);
            // QTRY_COMPARE spins the event loop until the callback has run, since delivery is not
            // immediate.
            QTRY_COMPARE(received.size(), std::size_t{1});
            QCOMPARE(received.front(), number);
            received.clear();
        }
    }

    // Once the watcher is gone the earlier handler is back.
    void previousHandlerRestored()
    {
        // A static volatile sig_atomic_t lets a captureless lambda, usable as a C handler, record
        // the call.
        static volatile std::sig_atomic_t caught = 0;
        std::signal(SIGHUP, [](int) { caught = 1; });
        {
            // Constructed and destroyed inside the block, so SIGHUP must reach the earlier
            // handler.
            TerminationSignals watcher([](int) {});
        }
        ::raise(SIGHUP);
        QCOMPARE(static_cast<int>(caught), 1);
        // The default is restored, so later code does not keep the test handler.
        std::signal(SIGHUP, SIG_DFL);
    }
};

QTEST_MAIN(TerminationSignalsTest)
#include "TerminationSignalsTest.moc"
