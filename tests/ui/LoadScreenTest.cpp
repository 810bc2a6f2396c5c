/*
 * Drives TLoadScreen through a StartupLoad run built from lambda StartupLoadActions, then checks
 * the step captions, state texts, tooltips and result the screen leaves behind. Each lambda takes
 * the place of one startup step. While Execute runs, a 10 ms QTimer on the GUI thread watches
 * intermediate states and can press buttons. Atomic flags and waitFor pass signals between the GUI
 * thread and the step that runs in the background: a step can block until the GUI side has seen
 * the state the test checks.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "UiTestSupport.h"
#include "ui/LoadScreen.h"

using ovidat::ui::TLoadScreen;
using ovidat::workflow::LoadStepState;
using ovidat::workflow::StartupLoad;
using ovidat::workflow::StartupLoadActions;

namespace {

// Waits on the background task until the GUI thread has seen what it waits for.
bool waitFor(const std::atomic<bool>& flag)
{
    // Polls every 10 ms for at most 500 rounds. The wait therefore gives up after about five
    // seconds and returns false, rather than holding the run forever.
    for (int i = 0; i < 500 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag.load();
}

// Compares against the text LoadStepStateText gives, so the checks follow the workflow's own
// wording for a state.
QString stateText(LoadStepState state)
{
    return QString::fromStdString(ovidat::workflow::LoadStepStateText(state));
}

}  // namespace

class LoadScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The four steps with the template step named by the settings; a running step shows
    // "Загрузка"; each ends with the state its result gives.
    void stepsShowWhatTheyAreDoing()
    {
        std::atomic<bool> cancel{false};
        std::atomic<bool> seenLoading{false};
        StartupLoadActions actions;
        // Result 0 with this message ends the first step as not required, as the later check of
        // step 0 expects.
        actions.checkApplication = [](std::string& message) {
            message = "Обновление не требуется.";
            return std::uint8_t{0};
        };
        // Throws if it is ever called. The switches passed to StartupLoad below turn this step
        // off, so reaching it would fail the test.
        actions.checkCertificates = [](std::string&) -> std::uint8_t { throw std::logic_error("disabled step ran"); };
        // Holds the template step until the timer has seen step 2 showing the loading text, then
        // reports success. If that never happens, the step returns false once waitFor expires.
        actions.syncTemplates = [&](std::string&, const std::function<bool()>&) { return waitFor(seenLoading); };
        bool periods = false;
        actions.loadPeriodsAndTickets = [&] { return periods = true; };
        // The first two flags switch the certificate step off and the template step on. With the
        // third flag false, step 2 is captioned as loading new forms, while the next test passes
        // true and gets the synchronisation caption.
        StartupLoad run(false, true, false, cancel, actions);
        TLoadScreen screen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // Takes the screenshot once, at the moment step 2 shows the loading text. Only after
            // that does it release the template step through seenLoading.
            if (screen.stepState(2)->text() == stateText(LoadStepState::Loading) && !seenLoading) {
                ovidat::test::saveScreenshot(screen, "load-screen.png");
                seenLoading = true;
            }
        });
        watch.start(10);
        // Execute keeps the event loop running until the run ends, so the watch timer fires
        // meanwhile.
        QCOMPARE(screen.Execute(run), StartupLoad::Result::None);
        QVERIFY(seenLoading);
        QVERIFY(periods);
        QCOMPARE(screen.windowTitle(), QStringLiteral("Загрузка"));
        QCOMPARE(screen.stepName(0)->text(), QStringLiteral("Проверка обновления ПО"));
        QCOMPARE(screen.stepName(1)->text(), QStringLiteral("Обновление сертификатов"));
        QCOMPARE(screen.stepName(2)->text(), QStringLiteral("Загрузка новых форм"));
        QCOMPARE(screen.stepName(3)->text(), QStringLiteral("Загрузка периодов сбора"));
        QCOMPARE(screen.stepState(0)->text(), QStringLiteral("Не требуется"));
        QCOMPARE(screen.stepState(1)->text(), QStringLiteral("Отключено в настройках"));
        QCOMPARE(screen.stepState(2)->text(), QStringLiteral("Загружено"));
        QCOMPARE(screen.stepState(3)->text(), QStringLiteral("Загружено"));
    }

    // 255 is an error that lets the run go on; 254 stops it after the message box.
    void errorsCarryTheirMessageAndStopWhereTheResultSays()
    {
        std::atomic<bool> cancel{false};
        StartupLoadActions actions;
        actions.checkApplication = [](std::string& message) {
            message = "Нет библиотеки";
            return std::uint8_t{255};
        };
        actions.checkCertificates = [](std::string& message) {
            message = "Сервер недоступен";
            return std::uint8_t{254};
        };
        bool templatesRan = false;
        actions.syncTemplates = [&](std::string&, const std::function<bool()>&) { return templatesRan = true; };
        actions.loadPeriodsAndTickets = [] { return true; };
        std::string shown;
        actions.showError = [&](const std::string& text) { shown = text; };
        // All steps are on. The first step's 255 marks it as an error but lets the run go on. The
        // certificate step's 254 shows its message and stops the run before the template step
        // starts.
        StartupLoad run(true, true, true, cancel, actions);
        TLoadScreen screen;
        QCOMPARE(screen.Execute(run), StartupLoad::Result::None);
        QCOMPARE(screen.stepName(2)->text(), QStringLiteral("Синхронизация макетов"));
        QCOMPARE(screen.stepState(0)->text(), QStringLiteral("Ошибка"));
        // The message a step writes ends up in its state label's tooltip, while the label text
        // only names the state.
        QCOMPARE(screen.stepState(0)->toolTip(), QStringLiteral("Нет библиотеки"));
        QCOMPARE(screen.stepState(1)->text(), QStringLiteral("Ошибка"));
        QCOMPARE(screen.stepState(2)->text(), QStringLiteral("Ожидание"));
        QVERIFY(!templatesRan);
        // showError receives the step's message between a fixed lead-in line and a closing line,
        // joined with CRLF.
        QCOMPARE(shown, std::string("Произошла неожиданная ошибка:\r\nСервер недоступен\r\nСвязь с ПЦ будет прервана."));
    }

    // "Отмена" during the template step: the run stops at its next check, the window
    // closes well within 3 s with the cancel result, and later steps never start.
    void cancelEndsTheRunWithinThreeSeconds()
    {
        std::atomic<bool> cancel{false};
        StartupLoadActions actions;
        actions.checkApplication = [](std::string&) { return std::uint8_t{0}; };
        actions.checkCertificates = [](std::string&) { return std::uint8_t{0}; };
        std::atomic<int> templates{0};
        actions.syncTemplates = [&](std::string&, const std::function<bool()>& stop) {
            // One template every 20 ms, checking the cancel between them.
            for (; templates < 100000 && !stop(); ++templates) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return true;
        };
        bool periods = false;
        actions.loadPeriodsAndTickets = [&] { return periods = true; };
        // Every pause lasts ten seconds, longer than kCancelLimit. Any pause the run took after
        // the click would therefore push the measured time past the limit.
        actions.pause = [](const std::atomic<bool>&) { std::this_thread::sleep_for(std::chrono::seconds(10)); };
        StartupLoad run(true, true, true, cancel, actions);
        TLoadScreen screen;
        std::chrono::steady_clock::time_point pressed{};
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // Clicks Отмена once, after more than three templates have gone, so the template step
            // is inside its loop. The zero time point means the button has not been pressed yet.
            if (pressed == std::chrono::steady_clock::time_point{} && templates > 3) {
                pressed = std::chrono::steady_clock::now();
                QTest::mouseClick(screen.cancelButton(), Qt::LeftButton);
            }
        });
        watch.start(10);
        QCOMPARE(screen.Execute(run), StartupLoad::Result::Cancel);
        // Measured from the click to Execute's return.
        const auto took = std::chrono::steady_clock::now() - pressed;
        QVERIFY(took < TLoadScreen::kCancelLimit);
        // The button has set the cancel flag given to StartupLoad, and that flag is what the
        // template step's stop callback observes.
        QVERIFY(cancel.load());
        QVERIFY(!periods);
        QCOMPARE(screen.stepState(3)->text(), QStringLiteral("Ожидание"));
    }
};

QTEST_MAIN(LoadScreenTest)
#include "LoadScreenTest.moc"
