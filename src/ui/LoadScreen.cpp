/*
 * Runs the start-up load on a background thread behind a modal dialog that shows the state of each
 * step. Execute starts the thread and the 50 ms timer, then blocks in exec(). On each tick, poll
 * copies the run's snapshot into the labels and closes the dialog once the thread has set
 * finished_, or once a cancel has waited kCancelLimit. reject turns Esc and "Отмена" into a cancel
 * request while the run works. Execute joins the thread before it returns result_.
 */
#include "ui/LoadScreen.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TLoadScreen::TLoadScreen(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TLoadScreen"));
    setWindowTitle(qs(workflow::kLoadScreenCaption));
    auto* header = new QLabel(qs(workflow::kLoadScreenHeader), this);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    header->setFont(bold);
    auto* group = new QGroupBox(qs(workflow::kLoadScreenGroup), this);
    auto* grid = new QGridLayout(group);
    // Four rows of name and state labels. showStates fills only as many rows as both the snapshot
    // and this list have.
    for (std::size_t i = 0; i < 4; ++i) {
        names_.push_back(new QLabel(group));
        states_.push_back(new QLabel(group));
        states_.back()->setObjectName(QStringLiteral("state%1").arg(i));
        grid->addWidget(names_.back(), static_cast<int>(i), 0);
        grid->addWidget(states_.back(), static_cast<int>(i), 1, Qt::AlignRight);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 170);
    auto* note = new QLabel(qs(workflow::kLoadScreenNote), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(cancel_, &QPushButton::clicked, this, &TLoadScreen::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(group);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TLoadScreen::poll);
}

TLoadScreen::~TLoadScreen()
{
    // A thread still joinable is joined here, so destroying the dialog never destroys a joinable
    // std::thread, which would terminate the program.
    if (task_.joinable()) task_.join();
}

workflow::StartupLoad::Result TLoadScreen::Execute(workflow::StartupLoad& run)
{
    run_ = &run;
    finished_ = false;
    cancelling_ = false;
    result_ = workflow::StartupLoad::Result::None;
    showStates();
    // The thread writes result_ and then the atomic finished_. poll only looks at finished_;
    // result_ itself is read after the join below.
    task_ = std::thread([this, &run] {
        result_ = run.run();
        finished_ = true;
    });
    timer_->start();
    exec();
    timer_->stop();
    // The run stops at its next check; it is never left working on its own.
    if (task_.joinable()) task_.join();
    showStates();
    run_ = nullptr;
    // A run cancelled before it produced a result reports Cancel rather than None. A result the
    // run did deliver is returned even after a cancel.
    if (cancelling_ && result_ == workflow::StartupLoad::Result::None) return workflow::StartupLoad::Result::Cancel;
    return result_;
}

void TLoadScreen::reject()
{
    // "Отмена" and Esc cancel the run; the window closes when it has stopped.
    if (run_ == nullptr || finished_) {
        QDialog::reject();
        return;
    }
    // A second press or Esc during a cancel is ignored, and the disabled button shows that.
    if (cancelling_) return;
    cancelling_ = true;
    cancelledAt_ = std::chrono::steady_clock::now();
    cancel_->setEnabled(false);
    run_->cancel();
}

void TLoadScreen::poll()
{
    showStates();
    if (finished_) {
        // The dialog's own result only tells whether a cancel was asked. Execute does not read it
        // and decides its return value from result_ and cancelling_.
        done(cancelling_ ? QDialog::Rejected : QDialog::Accepted);
        return;
    }
    // When the run has not stopped kCancelLimit after the cancel, the window closes anyway.
    // Execute's join still waits for the thread to end.
    if (cancelling_ && std::chrono::steady_clock::now() - cancelledAt_ >= kCancelLimit) done(QDialog::Rejected);
}

void TLoadScreen::showStates()
{
    if (run_ == nullptr) return;
    const auto steps = run_->snapshot();
    for (std::size_t i = 0; i < steps.size() && i < names_.size(); ++i) {
        names_[i]->setText(qs(steps[i].name));
        states_[i]->setText(qs(workflow::LoadStepStateText(steps[i].state)));
        QString hint = qs(steps[i].hint);
        hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        states_[i]->setToolTip(hint);
        // Failed steps are drawn in red. Every other state clears the style, so a step that leaves
        // Failed loses the colour.
        states_[i]->setStyleSheet(steps[i].state == workflow::LoadStepState::Failed ? QStringLiteral("color: #b00020;")
                                                                                   : QString());
    }
}

}  // namespace ovidat::ui
