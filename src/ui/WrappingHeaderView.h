#pragma once

#include <QHeaderView>

namespace ovidat::ui {

// A horizontal header whose captions break between words onto further lines
// when their section is narrower than the caption: a column that takes the
// width the others leave (a stretched one) never shows a cut caption; the
// header grows by the lines the longest such caption needs.
class WrappingHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit WrappingHeaderView(QWidget* parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    void refitHeight();

    bool refitting_ = false;
};

}  // namespace ovidat::ui
