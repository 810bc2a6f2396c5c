#pragma once

#include <QModelIndex>
#include <QWidget>
#include <vector>

#include "models/ColumnFilterProxyModel.h"

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeView;
class QVBoxLayout;

namespace ovidat::ui {

class ViewState;

// What the template grid and the report grid share: a tree view over a column-filter proxy,
// the filter row (one edit a column, kept under its column), the navigator (refresh, grouping,
// filter row, record counter), automatic and by-value column widths, the column menu,
// Ctrl+Delete, keeping the position across a re-read and the stored layout. Rows are counted
// over the data rows as the grid shows them (inside their groups when grouped).
class ListGridBase : public QWidget {
    Q_OBJECT
public:
    // Focused and top row of the grid, kept across a re-read of the list.
    struct Position {
        int focusedRow = -1;
        int topRow = -1;
    };

    Position position() const;
    void restorePosition(const Position& position);
    void focusFirst();

    bool isFilterRowVisible() const;
    void setFilterRowVisible(bool visible);
    bool isAutoWidth() const { return autoWidth_; }
    void setAutoWidth(bool autoWidth);
    void fitColumnsToValues();

    QTreeView* view() const { return view_; }
    models::ColumnFilterProxyModel* proxy() const { return proxy_; }
    QLineEdit* filterEdit(int column) const { return filters_[static_cast<std::size_t>(column)]; }
    QToolButton* groupingButton() const { return grouping_; }
    QToolButton* filterButton() const { return filterToggle_; }
    QString counterText() const;

signals:
    void refreshRequested();
    void deleteKeyPressed();

protected:
    ListGridBase(int columnCount, QWidget* parent);

    // Puts the model under the proxy and the view with the settings both grids use.
    void attachModel(QAbstractItemModel* model, const QString& viewName);
    void buildFilterRow();
    // Places the filter row, the view and the navigator (in this order, below what the grid
    // placed), connects the header and the focus and sets the hints.
    void finishGrid(const QString& namePrefix);
    QVBoxLayout* gridLayout() const;

    bool focusProxyIndex(const QModelIndex& index);
    void placeFilters();
    void updateHints();
    void setCounter(int position, int count);
    void restoreGridHeader(const ViewState& state, const char* section);
    void restoreGridFlags(const ViewState& state, const char* section);
    void saveGridState(ViewState& state, const char* section) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The data rows as the grid shows them.
    virtual int shownRowCount() const = 0;
    virtual QModelIndex shownIndex(int row) const = 0;
    virtual int shownRowOf(const QModelIndex& index) const = 0;
    virtual QModelIndex firstFocusIndex() const { return shownIndex(0); }
    virtual void updateCounter() = 0;
    virtual void emitFocused() = 0;
    virtual void toggleGrouping() = 0;
    virtual QString groupingHint() const = 0;
    virtual std::vector<int> hideableColumns() const = 0;
    // The column that takes the free width when the grid is fitted to the window.
    virtual int nameColumn() const = 0;
    virtual void filterChanged() {}

    models::ColumnFilterProxyModel* proxy_;
    QTreeView* view_;

private:
    void showColumnMenu(const QPoint& position);

    int columnCount_;
    QWidget* filterRow_;
    std::vector<QLineEdit*> filters_;
    QToolButton* refresh_ = nullptr;
    QToolButton* grouping_ = nullptr;
    QToolButton* filterToggle_ = nullptr;
    QLabel* counter_ = nullptr;
    bool autoWidth_ = false;
};

}  // namespace ovidat::ui
