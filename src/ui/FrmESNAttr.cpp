/*
 * Edits one organisation record: a numeric code of at most access::kCodeESNLength digits and a
 * multi-line name capped at access::kMaxESNNameLength characters. Execute loads the record into
 * the fields and runs the dialog modally. Only on acceptance does it overwrite the record with
 * edited(), which converts line ends and passes the name through access::CleanESNName. updateOk
 * keeps OK disabled, and the red length label visible, until access::IsCodeESNComplete accepts the
 * code. The event filter makes Enter move focus in both fields instead of accepting the dialog or
 * breaking a line.
 */
#include "ui/FrmESNAttr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QVBoxLayout>

#include "access/ESNAttr.h"

namespace ovidat::ui {

namespace {

QString fromUtf8(const std::string& text)
{
    // The byte count is passed explicitly, so the conversion does not depend on a terminator.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TfrmESNAttr::TfrmESNAttr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmESNAttr"));
    setWindowTitle(QString::fromUtf8(access::kCaptionESNAttr));

    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("edCodeESN"));
    code_->setMaxLength(access::kCodeESNLength);
    // The pattern accepts 0 up to the full count of digits, so partial codes can be typed; with a
    // length of 12 it is \d{0,12}, and "123" passes the validator while OK stays disabled until
    // updateOk sees a complete code.
    code_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(access::kCodeESNLength)), code_));
    code_->setToolTip(fromUtf8(access::CodeESNHint()));
    lengthLabel_ = new QLabel(fromUtf8(access::CodeESNLengthLabel()), this);
    lengthLabel_->setStyleSheet(QStringLiteral("color: red;"));
    name_ = new QPlainTextEdit(this);
    name_->setObjectName(QStringLiteral("mmName"));
    // Tab leaves the memo instead of inserting a tab character.
    name_->setTabChangesFocus(true);
    name_->setMinimumSize(360, 80);

    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    ok_->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Код ОКПО*"), this), 0, 0);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(code_);
    codeRow->addWidget(lengthLabel_);
    codeRow->addStretch();
    fields->addLayout(codeRow, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Наименование"), this), 1, 0, Qt::AlignTop);
    fields->addWidget(name_, 1, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(ok_);
    bar->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(bar);

    // Both fields are filtered so that Enter never reaches them or the default OK button.
    code_->installEventFilter(this);
    name_->installEventFilter(this);
    connect(code_, &QLineEdit::textChanged, this, &TfrmESNAttr::updateOk);
    connect(name_, &QPlainTextEdit::textChanged, this, &TfrmESNAttr::limitName);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // With the initial empty code this disables OK and shows the length label.
    updateOk();
}

bool TfrmESNAttr::Execute(access::ESNRecord& record)
{
    load(record);
    if (exec() != QDialog::Accepted) return false;
    record = edited();
    return true;
}

void TfrmESNAttr::load(const access::ESNRecord& record)
{
    code_->setText(fromUtf8(record.CODE_ESN));
    name_->setPlainText(fromUtf8(record.NAME));
    code_->setFocus();
    // Called directly rather than relying on textChanged, so OK always matches the loaded code.
    updateOk();
}

access::ESNRecord TfrmESNAttr::edited() const
{
    // The memo keeps pasted line breaks as LF; the stored name uses CR LF like every other text.
    QString name = name_->toPlainText();
    // Existing CR LF pairs are first collapsed so they are not doubled; "a\r\nb\nc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc".
    name.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\n'), QStringLiteral("\r\n"));
    // The code is stored as typed; the validator has already limited it to digits.
    return {code_->text().toStdString(), access::CleanESNName(name.toStdString())};
}

void TfrmESNAttr::updateOk()
{
    const bool complete = access::IsCodeESNComplete(code_->text().toStdString());
    ok_->setEnabled(complete);
    lengthLabel_->setVisible(!complete);
}

void TfrmESNAttr::limitName()
{
    const QString text = name_->toPlainText();
    // Lengths are counted in UTF-16 units, as QString counts them.
    if (text.size() <= access::kMaxESNNameLength) return;
    // Blocks textChanged so that replacing the text does not call limitName again.
    QSignalBlocker block(name_);
    name_->setPlainText(text.left(access::kMaxESNNameLength));
    // setPlainText puts the cursor at the start, so it is moved back to the end where typing
    // continues.
    name_->moveCursor(QTextCursor::End);
}

bool TfrmESNAttr::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the two edits are handled here; everything else goes to the base filter.
    if (event->type() != QEvent::KeyPress || (watched != code_ && watched != name_))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (isEnterKey(key->key())) {
        // Enter moves on (Shift+Enter back); the memo takes no line breaks.
        focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    // Ctrl+J is consumed as well, so neither field receives that line-feed key.
    const bool lineFeed = key->key() == Qt::Key_J && (key->modifiers() & Qt::ControlModifier);
    return lineFeed || QDialog::eventFilter(watched, event);
}

}  // namespace ovidat::ui
