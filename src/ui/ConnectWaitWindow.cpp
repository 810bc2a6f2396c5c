/*
 * Shows progress while a connection attempt waits. stillConnecting builds the dialog on its first
 * call, refreshes its text from db::connectWaitText on each call and shows it. It then runs
 * pending events for a short time so the dialog paints and its button answers while the caller
 * waits. connectingEnded hides the dialog and keeps it for the next attempt.
 */
#include "ui/ConnectWaitWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

ConnectWaitWindow::ConnectWaitWindow(std::function<void()> endProgram)
    : endProgram_(endProgram ? std::move(endProgram) : [] { std::_Exit(1); })
{
}

ConnectWaitWindow::~ConnectWaitWindow()
{
    // The dialog has no parent, so this object deletes it; the QPointer is null if it was already
    // destroyed, and deleting null does nothing.
    delete window_.data();
}

void ConnectWaitWindow::stillConnecting(const std::string& databaseName, std::chrono::milliseconds waited)
{
    if (!window_) {
        window_ = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint);
        window_->setObjectName(QStringLiteral("ConnectWaitWindow"));
        window_->setWindowTitle(QString::fromUtf8(kConnectWaitCaption));
        text_ = new QLabel(window_);
        text_->setWordWrap(true);
        text_->setMinimumWidth(420);
        auto* buttons = new QDialogButtonBox(window_);
        auto* end = buttons->addButton(QString::fromUtf8(kConnectWaitEndButton), QDialogButtonBox::RejectRole);
        // The end button only calls endProgram_; the dialog itself is not closed by it.
        QObject::connect(end, &QPushButton::clicked, window_, [this] { endProgram_(); });
        auto* layout = new QVBoxLayout(window_);
        layout->addWidget(text_);
        layout->addWidget(buttons);
    }
    QString text = qs(db::connectWaitText(databaseName, waited));
    // Windows line endings become plain line breaks before the text reaches the label.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setText(text);
    QDialog* window = window_.data();
    if (window != nullptr && !window->isVisible()) window->show();
    // Runs pending events for at most 50 ms, so each call returns to the waiting caller quickly.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void ConnectWaitWindow::connectingEnded()
{
    if (window_) window_->hide();
}

}  // namespace ovidat::ui
