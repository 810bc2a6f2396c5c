/*
 * Shows the program's message boxes, questions and file dialogs with Qt widgets, turning the
 * platform's icon, button and filter values into Qt ones and back. Each box runs through
 * onGuiThread, so a call from a background thread waits while the box is shown on the application
 * thread. Both kinds of box get fixed Russian button texts, and their CR LF line breaks become
 * "\n". Dialogs are owned by the window given to setOwner, or else by whichever window is active.
 */
#include "ui/QtUserInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QThread>

namespace ovidat::ui {

namespace {

// None, and any value the switch does not list, give a box without an icon; ask turns None into
// Question before calling this.
QMessageBox::Icon boxIcon(platform::MessageIcon icon)
{
    switch (icon) {
        case platform::MessageIcon::Information:
            return QMessageBox::Information;
        case platform::MessageIcon::Warning:
            return QMessageBox::Warning;
        case platform::MessageIcon::Error:
            return QMessageBox::Critical;
        case platform::MessageIcon::Question:
            return QMessageBox::Question;
        case platform::MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Qt shows line breaks from "\n"; the program's texts use CR LF.
QString boxText(const std::string& text)
{
    return qs(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Values the switch does not list fall back to a single Ok button.
QMessageBox::StandardButtons standardButtons(platform::Buttons buttons)
{
    switch (buttons) {
        case platform::Buttons::Ok:
            return QMessageBox::Ok;
        case platform::Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case platform::Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case platform::Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Renames only the buttons the box has, because box.button returns null for the others; a box with
// just Ok gets one new text.
void russianButtonTexts(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, "ОК"}, {QMessageBox::Cancel, "Отмена"}, {QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}};
    for (const auto& [button, text] : texts) {
        if (auto* widget = box.button(button)) widget->setText(QString::fromUtf8(text));
    }
}

// exec returns the pressed standard button. Every button except Ok, Yes and No, including Cancel,
// is answered as Cancel.
platform::Answer answerOf(int button)
{
    switch (button) {
        case QMessageBox::Ok:
            return platform::Answer::Ok;
        case QMessageBox::Yes:
            return platform::Answer::Yes;
        case QMessageBox::No:
            return platform::Answer::No;
        default:
            return platform::Answer::Cancel;
    }
}

// Windows live on the GUI thread: a message asked for by a background task
// (the start-up loading run) is shown there while the task waits for it.
template <class Function>
auto onGuiThread(Function function)
{
    // The function runs directly when there is no application or the caller is already on its
    // thread. Otherwise a blocking queued call runs it on the application thread while the caller
    // waits, which is why result may be captured by reference. That call returns only while the
    // application's event loop is running, and the function's result type must be
    // default-constructible.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) return function();
    decltype(function()) result{};
    QMetaObject::invokeMethod(
        application, [&] { result = function(); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

QWidget* QtUserInteraction::owner() const
{
    // This may be null when no window is active; the box then has no parent.
    return owner_ != nullptr ? owner_ : QApplication::activeWindow();
}

void QtUserInteraction::showMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon)
{
    onGuiThread([&] {
        QMessageBox box(boxIcon(icon), qs(caption), boxText(text), QMessageBox::Ok, owner());
        russianButtonTexts(box);
        return box.exec();
    });
}

platform::Answer QtUserInteraction::ask(const std::string& text, const std::string& caption, platform::Buttons buttons,
                                   platform::MessageIcon icon)
{
    return onGuiThread([&] {
        QMessageBox box(boxIcon(icon == platform::MessageIcon::None ? platform::MessageIcon::Question : icon),
                        qs(caption), boxText(text), standardButtons(buttons), owner());
        // Questions default to the cautious answer.
        if (buttons == platform::Buttons::YesNo) box.setDefaultButton(QMessageBox::No);
        russianButtonTexts(box);
        return answerOf(box.exec());
    });
}

QString QtUserInteraction::qtFilter(const std::string& filter)
{
    const QStringList parts = qs(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs, and a trailing description with no pattern part is dropped. For
    // example, "Text|*.txt;*.csv|All|*.*" gives "Text (*.txt *.csv)" and "All (*.*)", joined by
    // ";;". A description that already has brackets but ends otherwise, such as "Data (old)" with
    // "*.dat", still gets " (*.dat)" added.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('('))) description += QStringLiteral(" (%1)").arg(patterns);
        // Qt reads the patterns from the last brackets of the description.
        if (!description.endsWith(QStringLiteral("(%1)").arg(patterns))) {
            description += QStringLiteral(" (%1)").arg(patterns);
        }
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtUserInteraction::chooseOpenFile(const platform::FileDialogRequest& request)
{
    // The start path is the initial file name inside the initial folder. An empty result means the
    // dialog was cancelled.
    const QString start = QDir(qs(request.initialFolder)).filePath(qs(request.initialFileName));
    const QString name = QFileDialog::getOpenFileName(owner(), qs(request.title), start, qtFilter(request.filter));
    if (name.isEmpty()) return std::nullopt;
    return str(name);
}

std::optional<std::string> QtUserInteraction::chooseSaveFile(const platform::FileDialogRequest& request)
{
    QFileDialog dialog(owner(), qs(request.title), qs(request.initialFolder), qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(qs(request.defaultExtension));
    // The proposed name is shown with the default extension: a name holding a dot of its
    // own ("1.1-т") would otherwise count as having an extension already.
    QString proposed = qs(request.initialFileName);
    const QString extension = QStringLiteral(".") + qs(request.defaultExtension);
    // For example, "1.1-т" with the extension "xls" is proposed as "1.1-т.xls", while "a.XLS"
    // stays as it is. Nothing is added when there is no default extension or no name.
    if (!request.defaultExtension.empty() && !proposed.isEmpty() && !proposed.endsWith(extension, Qt::CaseInsensitive))
        proposed += extension;
    dialog.selectFile(proposed);
    // Both a cancelled dialog and an accepted one without a file give no name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return str(dialog.selectedFiles().front());
}

}  // namespace ovidat::ui
