/*
 * Shows the notification text in a modal dialog and returns whether the "do not show" box was
 * ticked. Show runs the dialog directly when on the GUI thread or when there is no application
 * object. From any other thread it hands the dialog to the GUI thread and blocks until it is
 * closed.
 */
#include "ui/NotificationDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

bool NotificationDialog::Show(const std::string& text)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) return showHere(text);
    bool ticked = false;
    QMetaObject::invokeMethod(
        application, [&] { ticked = showHere(text); }, Qt::BlockingQueuedConnection);
    return ticked;
}

bool NotificationDialog::showHere(const std::string& text)
{
    // Without an owner, the active window becomes the parent when there is one.
    QDialog dialog(owner_ != nullptr ? owner_ : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("NotificationDialog"));
    dialog.setWindowTitle(qs(workflow::kNotificationCaption));
    auto* body = new QPlainTextEdit(&dialog);
    body->setReadOnly(true);
    body->setPlainText(qs(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto* doNotShow = new QCheckBox(qs(workflow::kNotificationDoNotShow), &dialog);
    doNotShow->setObjectName(QStringLiteral("doNotShow"));
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(body);
    layout->addWidget(doNotShow);
    layout->addWidget(buttons);
    dialog.resize(480, 300);
    // onShown sees the fully built dialog before its event loop starts.
    if (onShown) onShown(dialog);
    dialog.exec();
    // Only the check box counts. How the dialog was closed does not change the answer.
    return doNotShow->isChecked();
}

}  // namespace ovidat::ui
