/*
 * Draws a horizontal header whose upper rows are bands laid out over the columns and whose lowest
 * row holds the model's column captions. Every setter stores its value and calls geometryChanged,
 * which asks for a new size hint and repaints. The column signals wired in the constructor do the
 * same, so the bands follow column size, order and count. levelHeights gives each band row its
 * height, either by splitting a fixed total or from the wrapped captions. LayoutBands turns those
 * heights and each column's viewport place into rectangles; paintSection draws the column captions
 * below the band rows and paintEvent paints the bands over them.
 */
#include "ui/BandedHeaderView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>
#include <numeric>

namespace ovidat::ui {

namespace {

constexpr int kTextMargin = 3;

QString captionOf(const HeaderBand& band)
{
    return QString::fromStdString(band.caption);
}

}  // namespace

BandedHeaderView::BandedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setSectionsClickable(false);
    setHighlightSections(false);
    // Resizing, moving or adding columns changes band widths and wrapped heights, so each of these
    // recomputes the header height and repaints.
    connect(this, &QHeaderView::sectionResized, this, &BandedHeaderView::geometryChanged);
    connect(this, &QHeaderView::sectionMoved, this, &BandedHeaderView::geometryChanged);
    connect(this, &QHeaderView::sectionCountChanged, this, &BandedHeaderView::geometryChanged);
}

void BandedHeaderView::setBands(std::vector<HeaderBand> bands)
{
    bands_ = std::move(bands);
    geometryChanged();
}

void BandedHeaderView::setBandsHeight(int height)
{
    fixedBandsHeight_ = height;
    geometryChanged();
}

void BandedHeaderView::setAutoHeight(bool on)
{
    autoHeight_ = on;
    geometryChanged();
}

void BandedHeaderView::setColumnCaptionsVisible(bool visible)
{
    columnCaptions_ = visible;
    geometryChanged();
}

void BandedHeaderView::geometryChanged()
{
    // updateGeometry makes the layout ask sizeHint again, so the header height follows the band
    // rows; the viewport update repaints bands whose columns moved.
    updateGeometry();
    emit geometriesChanged();
    viewport()->update();
}

SectionPlace BandedHeaderView::placeOf(int column) const
{
    // A column outside the model gives a value-initialised SectionPlace.
    if (column < 0 || column >= count()) return {};
    // sectionViewportPosition is in viewport coordinates, so band rectangles follow horizontal
    // scrolling.
    return {!isSectionHidden(column), sectionViewportPosition(column), sectionSize(column)};
}

int BandedHeaderView::lineHeight() const
{
    // One text line with kTextMargin above and below; a font height of 16 gives 22.
    return fontMetrics().height() + 2 * kTextMargin;
}

int BandedHeaderView::captionRowHeight() const
{
    return columnCaptions_ ? lineHeight() : 0;
}

int BandedHeaderView::wrappedHeight(const HeaderBand& band, int width) const
{
    // The 10000 height leaves the caption free to wrap as far as it needs, so only the width
    // limits it; max(1, ...) keeps the width positive for a band narrower than both margins.
    const QRect bounds(0, 0, std::max(1, width - 2 * kTextMargin), 10000);
    const QRect needed = fontMetrics().boundingRect(bounds, Qt::AlignCenter | Qt::TextWordWrap, captionOf(band));
    return needed.height() + 2 * kTextMargin;
}

std::vector<int> BandedHeaderView::levelHeights() const
{
    const int depth = BandDepth(bands_);
    if (!autoHeight_) {
        // A positive set height is split over the levels by SplitHeight; otherwise each level gets
        // one line, so 3 levels with a 22 line give 66.
        const int total = fixedBandsHeight_ > 0 ? fixedBandsHeight_ : depth * lineHeight();
        return SplitHeight(total, depth);
    }
    // Each level as high as the highest wrapped caption that starts on it.
    std::vector<int> heights(static_cast<std::size_t>(depth), lineHeight());
    // Laid out first with one line per level, only to learn each band's width before the heights
    // grow.
    const std::vector<BandRect> rects = LayoutBands(
        bands_, [this](int column) { return placeOf(column); }, heights);
    for (const BandRect& rect : rects) {
        const bool columnBand = rect.band->children.empty();
        // A band without children is charged to the lowest level, minus one line for each level
        // from its own down to just above the lowest: depth 3, a childless band on level 1 needing
        // 60 with a 22 line asks 38 of the lowest level.
        const int level = columnBand ? depth - 1 : rect.level;
        int& height = heights[static_cast<std::size_t>(level)];
        const int above = columnBand ? (depth - 1 - rect.level) * lineHeight() : 0;
        height = std::max(height, wrappedHeight(*rect.band, rect.width) - above);
    }
    return heights;
}

int BandedHeaderView::bandsHeight() const
{
    const std::vector<int> heights = levelHeights();
    return std::accumulate(heights.begin(), heights.end(), 0);
}

std::vector<BandRect> BandedHeaderView::bandRects() const
{
    // Lays the bands out again with the final heights; paintEvent calls this on every paint, so
    // levelHeights is recomputed each time.
    return LayoutBands(
        bands_, [this](int column) { return placeOf(column); }, levelHeights());
}

QSize BandedHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // Keeps the base width and replaces the height with the band rows plus the caption row, which
    // is 0 when the captions are hidden.
    size.setHeight(bandsHeight() + captionRowHeight());
    return size;
}

void BandedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The band rows are drawn over the columns afterwards; the column keeps the lowest row.
    const int top = bands_.empty() ? 0 : bandsHeight();
    // With bands and hidden captions a section paints nothing; with no bands the captions are
    // drawn from the top even when hidden.
    if (!columnCaptions_ && !bands_.empty()) return;
    QRect captionRect = rect;
    // The caption row starts below the band rows, so the painted section is only its lowest part.
    captionRect.setTop(rect.top() + top);
    QHeaderView::paintSection(painter, captionRect, logicalIndex);
}

void BandedHeaderView::paintBand(QPainter& painter, const BandRect& band) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(band.left, band.top, band.width, band.height);
    // Every band is styled as an inner section of the header, whatever its place among the
    // columns.
    option.section = 0;
    option.position = QStyleOptionHeader::Middle;
    option.textAlignment = Qt::AlignCenter;
    style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The section background is drawn first, then the caption is wrapped inside the margins on top
    // of it.
    painter.drawText(option.rect.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, captionOf(*band.band));
}

void BandedHeaderView::paintEvent(QPaintEvent* event)
{
    // The base class paints the column sections first; the bands are then drawn over them, only
    // those that meet the update rectangle.
    QHeaderView::paintEvent(event);
    if (bands_.empty()) return;
    QPainter painter(viewport());
    for (const BandRect& band : bandRects()) {
        if (QRect(band.left, band.top, band.width, band.height).intersects(event->rect())) paintBand(painter, band);
    }
}

}  // namespace ovidat::ui
