#include "ui/SecretText.h"

#include <QByteArray>
#include <QLineEdit>

namespace ovidat::ui {

void wipe(QString& text)
{
    // Only a buffer no one else shares is overwritten; a shared one would change under its other holders.
    if (!text.isEmpty() && text.isDetached()) common::wipeBytes(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

common::SecretString secretText(const QLineEdit& field)
{
    QByteArray utf8 = field.text().toUtf8();
    common::SecretString secret(std::string(utf8.constData(), std::size_t(utf8.size())));
    if (!utf8.isEmpty()) common::wipeBytes(utf8.data(), std::size_t(utf8.size()));
    return secret;
}

void wipeText(QLineEdit& field)
{
    QString text = field.text();
    field.setText(QString());  // the field drops its reference and its typing history
    wipe(text);
}

}  // namespace ovidat::ui
