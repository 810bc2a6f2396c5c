/*
 * Shows the protocol of a CSV import in a read-only dialog and passes the unchanged text to the
 * workflow's save when "Сохранить" is pressed. LoadProtocolWindow builds a fresh TLoadProtocol on
 * each call, fills it with setProtocol and runs it modally, so each dialog lives for one call
 * only.
 */
#include "ui/LoadProtocol.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovidat::ui {

TLoadProtocol::TLoadProtocol(platform::IUserInteraction& ui, QWidget* parent) : QDialog(parent), ui_(ui)
{
    setObjectName(QStringLiteral("TLoadProtocol"));
    setWindowTitle(QString::fromUtf8(workflow::kCaptionLoadProtocol));
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* buttons = new QDialogButtonBox(this);
    btnSave_ = buttons->addButton(QStringLiteral("Сохранить"), QDialogButtonBox::ActionRole);
    auto* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(workflow::kLoadProtocolLabel), this));
    layout->addWidget(memo_, 1);
    layout->addWidget(buttons);
    resize(640, 420);
    connect(btnSave_, &QPushButton::clicked, this, &TLoadProtocol::save);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void TLoadProtocol::setProtocol(const std::string& text)
{
    // The text is kept exactly as given for saving. Only the memo gets a copy with CR LF and lone
    // CR turned into LF, so "a\r\nb\rc" shows as three lines.
    protocol_ = text;
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This must come after the CR LF replacement: done first, it would turn each CR LF into two
    // line breaks.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo_->setPlainText(shown);
}

void TLoadProtocol::save()
{
    workflow::SaveLoadProtocol(ui_, protocol_);
}

void LoadProtocolWindow::ShowLoadProtocol(const std::string& text)
{
    TLoadProtocol window(ui_, parent_);
    window.setProtocol(text);
    window.exec();
}

}  // namespace ovidat::ui
