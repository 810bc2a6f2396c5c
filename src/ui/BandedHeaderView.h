#pragma once

#include <QHeaderView>
#include <vector>

#include "ui/BandLayout.h"

namespace ovidat::ui {

// A horizontal header that draws a tree of bands over the model's columns: every
// band spans its visible columns, captions are centred and wrapped, and the column
// captions of the model form the lowest row. The bands follow resizing, moving and
// hiding of the columns.
class BandedHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit BandedHeaderView(QWidget* parent = nullptr);

    void setBands(std::vector<HeaderBand> bands);
    const std::vector<HeaderBand>& bands() const { return bands_; }

    // The height of the band rows together; 0 or less: one text line per band level.
    void setBandsHeight(int height);
    int bandsHeight() const;
    // Band rows as high as their wrapped captions need (the fixed height is then ignored).
    void setAutoHeight(bool on);
    bool autoHeight() const { return autoHeight_; }
    // The row of the model's column captions under the bands.
    void setColumnCaptionsVisible(bool visible);

    // Bands as drawn now, in viewport coordinates.
    std::vector<BandRect> bandRects() const;
    std::vector<int> levelHeights() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void geometryChanged();
    SectionPlace placeOf(int column) const;
    int captionRowHeight() const;
    int lineHeight() const;
    int wrappedHeight(const HeaderBand& band, int width) const;
    void paintBand(QPainter& painter, const BandRect& band) const;

    std::vector<HeaderBand> bands_;
    int fixedBandsHeight_ = 0;
    bool autoHeight_ = false;
    bool columnCaptions_ = true;
};

}  // namespace ovidat::ui
