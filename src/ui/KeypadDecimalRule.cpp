/*
 * An application-wide event filter that turns keypad comma, period or Delete key events carrying
 * any text other than "." into a period key event with text ".". It sends the copy to the same
 * target and swallows the original.
 */
#include "ui/KeypadDecimalRule.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace ovidat::ui {

void KeypadDecimalRule::install()
{
    // Nothing is installed before an application exists; the filter is parented to the
    // application, which deletes it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(new KeypadDecimalRule(application));
}

bool KeypadDecimalRule::eventFilter(QObject* watched, QEvent* event)
{
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!keyEvent) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Delete takes part only when it carries a character; the text check below lets the
    // character-less Num Lock off case through.
    const bool decimalKey =
        key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period || key->key() == Qt::Key_Delete;
    const QString text = key->text();
    // Num Lock off: the key is Delete without a character, and stays so.
    if (!key->modifiers().testFlag(Qt::KeypadModifier) || !decimalKey || text.isEmpty() ||
        text == QStringLiteral("."))
        return QObject::eventFilter(watched, event);
    // The copy keeps the type, modifiers, native codes, auto-repeat and count; only the key and
    // the text change, so a keypad "," becomes Key_Period with ".".
    QKeyEvent replaced(key->type(), Qt::Key_Period, key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), QStringLiteral("."), key->isAutoRepeat(),
                       static_cast<quint16>(key->count()));
    QCoreApplication::sendEvent(watched, &replaced);
    // The original reports whether a widget accepted the copy, and returning true keeps the
    // original from being delivered.
    event->setAccepted(replaced.isAccepted());
    return true;
}

}  // namespace ovidat::ui
