#pragma once

#include <QWidget>
#include <vector>

#include "models/ColumnFilterProxyModel.h"
#include "models/TemplateListModel.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace ovidat::ui {

class ViewState;

// The template grid with its navigator (refresh, grouping, filter row, record counter),
// the filter row, incremental search, the column menu and the withdrawn-template colours.
class TemplateGrid : public QWidget {
    Q_OBJECT
public:
    // Focused and top row (counted over the templates as shown), kept across a re-read.
    struct Position {
        int focusedRow = -1;
        int topRow = -1;
    };

    explicit TemplateGrid(QWidget* parent = nullptr);

    void setTemplates(const std::vector<reports::TemplateListItem>& items, const std::set<std::int64_t>& withdrawn);
    // The focused template's ID_FT, -1 when none is focused.
    std::int64_t focusedId() const;
    bool focusTemplate(std::int64_t idFT);
    void focusFirst();
    bool isEmpty() const { return model_->templateCount() == 0; }
    Position position() const;
    void restorePosition(const Position& position);

    bool isGrouped() const { return model_->isGrouped(); }
    void setGrouped(bool grouped);
    bool isFilterRowVisible() const;
    void setFilterRowVisible(bool visible);
    bool isAutoWidth() const { return autoWidth_; }
    void setAutoWidth(bool autoWidth);
    void fitColumnsToValues();

    void restoreState(const ViewState& state);
    void saveState(ViewState& state) const;

    QTreeView* view() const { return view_; }
    models::TemplateListModel* model() const { return model_; }
    models::ColumnFilterProxyModel* proxy() const { return proxy_; }
    QLineEdit* filterEdit(int column) const { return filters_[static_cast<std::size_t>(column)]; }
    QToolButton* groupingButton() const { return grouping_; }
    QToolButton* filterButton() const { return filterToggle_; }
    QString counterText() const;

signals:
    void refreshRequested();
    void focusedTemplateChanged(qint64 idFT);
    void deleteKeyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNavigator();
    void updateHints();
    void updateCounter();
    void placeFilters();
    void showColumnMenu(const QPoint& position);
    void emitFocused();
    std::vector<QModelIndex> shownTemplates() const;
    int shownRowOf(const QModelIndex& index) const;

    models::TemplateListModel* model_;
    models::ColumnFilterProxyModel* proxy_;
    QTreeView* view_;
    QWidget* filterRow_;
    std::vector<QLineEdit*> filters_;
    QToolButton* refresh_ = nullptr;
    QToolButton* grouping_ = nullptr;
    QToolButton* filterToggle_ = nullptr;
    QLabel* counter_ = nullptr;
    bool autoWidth_ = false;
};

}  // namespace ovidat::ui
