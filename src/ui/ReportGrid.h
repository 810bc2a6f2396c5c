#pragma once

#include <QWidget>
#include <vector>

#include "models/ColumnFilterProxyModel.h"
#include "models/ReportListModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;

namespace ovidat::ui {

class ViewState;

// The report grid with its navigator (refresh, grouping area, filter row, record counter),
// the grouping area, the filter row, incremental search and a column menu through which
// the user hides or shows the unit code and name columns.
class ReportGrid : public QWidget {
    Q_OBJECT
public:
    // Focused and top row of the grid, kept across a re-read of the list.
    struct Position {
        int focusedRow = -1;
        int topRow = -1;
    };

    explicit ReportGrid(QWidget* parent = nullptr);

    void setReports(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names, bool personalMode);
    void clear();
    void setDetailingVisible(bool visible);
    bool isDetailingVisible() const;

    // The focused report (nullptr when none or a group row is focused).
    const reports::ReportVersionRow* focusedReport() const;
    std::int64_t focusedId() const;
    bool focusReport(std::int64_t idRpti);
    void focusFirst();
    bool isEmpty() const { return model_->reportCount() == 0; }

    Position position() const;
    void restorePosition(const Position& position);

    bool isGroupingAreaVisible() const;
    void setGroupingAreaVisible(bool visible);
    void setGroupColumn(int column);
    bool isFilterRowVisible() const;
    void setFilterRowVisible(bool visible);
    bool isAutoWidth() const { return autoWidth_; }
    void setAutoWidth(bool autoWidth);
    void fitColumnsToValues();

    void restoreState(const ViewState& state);
    void saveState(ViewState& state) const;

    QTreeView* view() const { return view_; }
    models::ReportListModel* model() const { return model_; }
    models::ColumnFilterProxyModel* proxy() const { return proxy_; }
    QLineEdit* filterEdit(int column) const { return filters_[static_cast<std::size_t>(column)]; }
    QToolButton* groupingButton() const { return grouping_; }
    QToolButton* filterButton() const { return filterToggle_; }
    QComboBox* groupColumnBox() const { return groupColumn_; }
    QString counterText() const;

signals:
    void refreshRequested();
    void focusedReportChanged(qint64 idRpti);
    void deleteKeyPressed();
    // A double click on a report; ctrl when Ctrl was held.
    void reportDoubleClicked(bool ctrl);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilterRow();
    void buildGroupingArea();
    void buildNavigator();
    void updateHints();
    void updateCounter();
    void placeFilters();
    void showColumnMenu(const QPoint& position);
    void emitFocused();
    QModelIndex firstReportIndex() const;
    QModelIndex flatIndex(int row) const;
    int flatRowOf(const QModelIndex& index) const;
    int flatRowCount() const;

    models::ReportListModel* model_;
    models::ColumnFilterProxyModel* proxy_;
    QTreeView* view_;
    QWidget* groupingArea_;
    QComboBox* groupColumn_ = nullptr;
    QWidget* filterRow_;
    std::vector<QLineEdit*> filters_;
    QToolButton* refresh_ = nullptr;
    QToolButton* grouping_ = nullptr;
    QToolButton* filterToggle_ = nullptr;
    QLabel* counter_ = nullptr;
    bool autoWidth_ = false;
    bool detailingVisible_ = false;
};

}  // namespace ovidat::ui
