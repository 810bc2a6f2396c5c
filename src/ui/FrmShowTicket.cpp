/*
 * Draws a frameless, fixed-size ticket dialog for a report's processing result: captions and bold
 * data labels at fixed coordinates, a painted round stamp whose colour follows the result, and
 * optional print and signature links. setXMLTicket copies each ticket field into the data label
 * named after it, using an empty ticket when given null. setVisibleDetailing hides the detailing
 * row and shifts everything below it. Each label sends mouse presses through eventFilter, which
 * handles the close mark and the links and otherwise starts a window drag, since the window has no
 * title bar.
 */
#include "ui/FrmShowTicket.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ovidat::ui {
namespace {

constexpr int kWidth = 808;
constexpr int kHeight = 370;
constexpr int kStampSize = 143;
constexpr int kDetailingGap = 8;
const QColor kHeaderColour(0xE8, 0xEF, 0xF7);
const QColor kFrameColour(0x7A, 0x96, 0xB8);

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QString dateTimeText(const std::string& text, const char* separator = " ")
{
    // When no date part comes back, the raw text is shown unchanged; otherwise the date and time
    // are joined by the separator.
    const auto parts = reports::SplitTicketDateTime(text);
    return parts.date.empty() ? qs(text) : qs(parts.date + separator + parts.time);
}

// The stamp pictures of ours: a round stamp, blue for an accepted report, red otherwise.
QPixmap stampPicture(bool accepted)
{
    QPixmap picture(kStampSize, kStampSize);
    // A transparent fill leaves only the rings and the text visible.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = accepted ? QColor(0x1F, 0x4E, 0xA8) : QColor(0xB0, 0x20, 0x20);
    painter.setPen(QPen(ink, 4));
    // The outer ring is inset by 4 so the 4-pixel pen is not clipped at the picture's edge.
    painter.drawEllipse(QRectF(4, 4, kStampSize - 8, kStampSize - 8));
    painter.setPen(QPen(ink, 1.5));
    painter.drawEllipse(QRectF(14, 14, kStampSize - 28, kStampSize - 28));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, kStampSize, kStampSize), Qt::AlignCenter,
                     accepted ? QStringLiteral("ПРИНЯТ\nв обработку") : QStringLiteral("НЕ ПРИНЯТ\nв обработку"));
    return picture;
}

}  // namespace

// With no frame there is no title bar, so the labels handle closing and dragging.
TfrmShowTicket::TfrmShowTicket(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("TfrmShowTicket"));
    setWindowTitle(QStringLiteral("Квитанция о приеме отчета в обработку"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);
    // Fixed size; only setVisibleDetailing changes it afterwards.
    setFixedSize(kWidth, kHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    // Without auto-fill, the white window colour set above would not be painted.
    setAutoFillBackground(true);

    auto* header = new QLabel(QStringLiteral("   Квитанция о результатах приема отчета в обработку"), this);
    QFont headerFont = font;
    headerFont.setPixelSize(16);
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setGeometry(0, 0, kWidth, 32);
    header->setAutoFillBackground(true);
    QPalette headerColours = header->palette();
    headerColours.setColor(QPalette::Window, kHeaderColour);
    header->setPalette(headerColours);
    // The header gets the filter so that dragging it moves the window.
    header->installEventFilter(this);
    auto* close = new QLabel(QStringLiteral("✕"), this);
    // eventFilter recognises the close mark by this object name.
    close->setObjectName(QStringLiteral("closeImage"));
    close->setGeometry(kWidth - 28, 6, 20, 20);
    close->setAlignment(Qt::AlignCenter);
    close->setCursor(Qt::PointingHandCursor);
    close->installEventFilter(this);
    // The link stays hidden until setPrintHandler gives it a handler.
    printLink_ = link(QStringLiteral("Вывести на печать"), "printLink");
    printLink_->setGeometry(kWidth - 190, 8, 150, 18);
    printLink_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    printLink_->setAutoFillBackground(false);

    caption(QStringLiteral("Отчет по форме"), 170, 44, 170);
    data("IndexForm", 345, 44, 450);
    detailingCaption_ = caption(QStringLiteral("с детализацией"), 170, 66, 170);
    // Both the label and its caption are kept so setVisibleDetailing can hide them and use their
    // position.
    detailing_ = data("DetalizationValue", 345, 66, 450);
    caption(QStringLiteral("за период"), 170, 88, 170);
    data("PeriodName", 345, 88, 450);
    caption(QStringLiteral("по ЕСН с кодом ОКПО"), 170, 110, 170);
    data("CodeESN", 345, 110, 450);
    caption(QStringLiteral("Результат обработки"), 170, 132, 170);
    data("FinalResult", 345, 132, 450);

    stamp_ = new QLabel(this);
    stamp_->setGeometry(12, 44, kStampSize, kStampSize);
    stamp_->installEventFilter(this);
    caption(QStringLiteral("Для отметки СОО"), 12, 190, kStampSize)->setAlignment(Qt::AlignCenter);
    caption(QStringLiteral("Дата обработки"), 170, 162, 130)->setAlignment(Qt::AlignCenter);
    // The height of 40 holds the two lines that setXMLTicket writes, with date and time split by a
    // newline.
    QLabel* processDate = data("ProcessDate", 170, 184, 130);
    processDate->setAlignment(Qt::AlignCenter);
    processDate->setFixedHeight(40);
    caption(QStringLiteral("Причины отказа от приема отчета в обработку"), 315, 162, 480);
    reasons_ = data("ExtendedInfo", 315, 184, 480);
    reasons_->setWordWrap(true);
    reasons_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reasons_->setFixedHeight(62);
    caption(QStringLiteral("Отчет от респондента поступил на ПЦ"), 12, 256, 272);
    data("ReceiveDate", 288, 256, 150);
    caption(QStringLiteral("(указаны дата и время принимающего центра)"), 442, 256, 360);
    caption(QStringLiteral("Сведения об организации, принявшей отчет в обработку"), 12, 282, 783)
        ->setAlignment(Qt::AlignCenter);
    caption(QStringLiteral("Наименование"), 12, 306, 110);
    data("OrganizationName", 125, 306, 670);
    caption(QStringLiteral("Телефон"), 12, 328, 110);
    data("ContactPhone", 125, 328, 670);
    signatureLink_ = link(QStringLiteral("Квитанция подписана ЭЦП "), "signatureLink");
    signatureLink_->setGeometry(kWidth - 260, 348, 248, 18);
    signatureLink_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateStamp();
}

QLabel* TfrmShowTicket::link(const QString& text, const char* name)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = this->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QColor(0x1F, 0x4E, 0xA8));
    label->setPalette(colours);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    label->setVisible(false);
    return label;
}

void TfrmShowTicket::setPrintHandler(std::function<void()> handler)
{
    onPrint_ = std::move(handler);
    // An empty handler hides the link, and eventFilter also checks the handler before calling it.
    printLink_->setVisible(static_cast<bool>(onPrint_));
}

void TfrmShowTicket::setSignatureHandler(std::function<void()> handler)
{
    onSignature_ = std::move(handler);
    signatureLink_->setVisible(static_cast<bool>(onSignature_));
}

QLabel* TfrmShowTicket::caption(const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, this);
    label->setGeometry(x, y, width, 20);
    label->installEventFilter(this);
    return label;
}

QLabel* TfrmShowTicket::data(const char* field, int x, int y, int width)
{
    auto* label = new QLabel(this);
    // The field name becomes the object name, and setData and paintEvent find the label through
    // it.
    label->setObjectName(QString::fromLatin1(field));
    QFont bold = font();
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(x, y, width, 20);
    label->installEventFilter(this);
    dataLabels_.push_back(label);
    return label;
}

QLabel* TfrmShowTicket::dataLabel(const char* field) const
{
    // findChild searches the children recursively and returns null when no label has that name.
    return findChild<QLabel*>(QString::fromLatin1(field));
}

void TfrmShowTicket::setData(const char* field, const QString& text)
{
    QLabel* label = dataLabel(field);
    label->setText(text);
    // The whole text as the hint when it does not fit.
    const bool cut = !label->wordWrap() && label->fontMetrics().boundingRect(QRect(), 0, text).width() > label->width();
    label->setToolTip(cut ? text : QString());
}

void TfrmShowTicket::setXMLTicket(const reports::TTicket* ticket)
{
    // The pointer is kept as given.
    ticket_ = ticket;
    const reports::TTicket empty;
    // A null ticket fills every field from a default ticket instead.
    const reports::TTicket& t = ticket != nullptr ? *ticket : empty;
    setData("IndexForm", qs(t.IndexForm()));
    setData("DetalizationValue", qs(t.DetalizationValue()));
    setData("PeriodName", qs(t.PeriodName()));
    setData("CodeESN", qs(t.CodeESN()));
    setData("FinalResult", qs(t.FinalResult()));
    setData("ProcessDate", dateTimeText(t.ProcessDate(), "\n"));
    setData("ExtendedInfo", qs(t.ExtendedInfo()));
    setData("ReceiveDate", dateTimeText(t.ReceiveDate()));
    setData("OrganizationName", qs(t.OrganizationName()));
    setData("ContactPhone", qs(t.ContactPhone()));
    // The reasons label shows only when ResultProcessing() is false.
    reasons_->setVisible(!ResultProcessing());
    // The stamp is redrawn after ticket_ has changed.
    updateStamp();
}

void TfrmShowTicket::setVisibleDetailing(bool visible)
{
    // Repeating the current value does nothing, so the shift is never applied twice.
    if (visible == visibleDetailing_) return;
    visibleDetailing_ = visible;
    // Example: with the 20-pixel row, the shift is 20+8=28, so hiding moves the lower controls up
    // 28 and the dialog goes from 370 to 342 high.
    const int shift = detailing_->height() + kDetailingGap;
    detailingCaption_->setVisible(visible);
    detailing_->setVisible(visible);
    if (!visible) {
        // The controls at or below the detailing row move up; the same ones move back.
        movedWithDetailing_.clear();
        // Only direct children are collected, and only on hiding; showing moves back exactly that
        // list.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Controls above the detailing row, such as the stamp at y 44, stay where they are.
            if (child == detailing_ || child == detailingCaption_ || child->y() < detailing_->y()) continue;
            movedWithDetailing_.push_back(child);
        }
    }
    for (QWidget* child : movedWithDetailing_) child->move(child->x(), child->y() + (visible ? shift : -shift));
    setFixedSize(width(), height() + (visible ? shift : -shift));
    update();
}

void TfrmShowTicket::updateStamp()
{
    stamp_->setPixmap(stampPicture(ResultProcessing()));
}

void TfrmShowTicket::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmShowTicket::eventFilter(QObject* watched, QEvent* event)
{
    // Non-mouse events give null and go to the base filter.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse != nullptr && event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        // The close mark rejects the dialog, as Esc does.
        if (watched->objectName() == QLatin1String("closeImage")) {
            reject();
            return true;
        }
        if (watched == printLink_ && onPrint_) {
            onPrint_();
            return true;
        }
        if (watched == signatureLink_ && onSignature_) {
            onSignature_();
            return true;
        }
        // A press anywhere else on a label starts a drag: the offset between the pointer and the
        // window corner is kept for the moves that follow.
        dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        return true;
    }
    if (mouse != nullptr && event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
        // Moving by the kept offset makes the window follow the pointer.
        move(mouse->globalPosition().toPoint() - dragOffset_);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmShowTicket::mousePressEvent(QMouseEvent* event)
{
    // Presses on the dialog's own background start a drag as well.
    if (event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmShowTicket::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
}

// The rounded frames of the processing date and the reasons, and the rules around the
// organisation's heading.
void TfrmShowTicket::paintEvent(QPaintEvent* event)
{
    // The base paint runs first, so the frames and rules are drawn on top of it.
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kFrameColour, 1.5));
    const QLabel* processDate = dataLabel("ProcessDate");
    // The frame is drawn a little outside the label so it does not touch the text.
    painter.drawRoundedRect(processDate->geometry().adjusted(-2, -3, 2, 3), 6, 6);
    const QRect reasons(reasons_->x(), reasons_->y(), reasons_->width(), reasons_->height());
    painter.drawRoundedRect(reasons.adjusted(-3, -3, 3, 3), 6, 6);
    // Read from the label's current position, so the rules follow the detailing shift: 306-14=292
    // with detailing shown, and 264 with it hidden.
    const int ruleY = dataLabel("OrganizationName")->y() - 14;
    painter.setPen(QPen(QColor(0xE0, 0x8A, 0x1E), 2));
    painter.drawLine(12, ruleY, 160, ruleY);
    painter.drawLine(kWidth - 160, ruleY, kWidth - 12, ruleY);
}

}  // namespace ovidat::ui
