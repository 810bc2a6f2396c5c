#include "ui/WrappingHeaderView.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionHeader>

namespace ovidat::ui {

WrappingHeaderView::WrappingHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    setTextElideMode(Qt::ElideNone);  // a caption is broken onto lines, never cut with an ellipsis
    connect(this, &QHeaderView::sectionResized, this, &WrappingHeaderView::refitHeight);
}

// The width is that of the caption on one line (what a column sized to its contents takes);
// the height that of the caption broken to fit the section's present width.
QSize WrappingHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (model() == nullptr) return size;
    const QString caption = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const int oneLineWidth = fontMetrics().horizontalAdvance(caption);
    const int margins = size.width() - oneLineWidth;  // the style's margins and any sort arrow
    const int textWidth = sectionSize(logicalIndex) - std::max(margins, 0);
    if (caption.isEmpty() || textWidth <= 0 || oneLineWidth <= textWidth) return size;
    const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, caption);
    size.setHeight(size.height() + wrapped.height() - fontMetrics().height());
    return size;
}

// The header's height follows the widths: a cached height would keep a caption cut after a resize.
void WrappingHeaderView::refitHeight()
{
    if (refitting_ || count() == 0) return;
    refitting_ = true;
    const int before = sizeHint().height();
    headerDataChanged(orientation(), 0, count() - 1);
    if (sizeHint().height() != before) updateGeometry();
    refitting_ = false;
}

}  // namespace ovidat::ui
