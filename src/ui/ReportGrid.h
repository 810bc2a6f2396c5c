#pragma once

#include <vector>

#include "models/ReportListModel.h"
#include "ui/ListGridBase.h"

class QComboBox;

namespace ovidat::ui {

class ViewState;

// The report grid with its navigator (refresh, grouping area, filter row, record counter),
// the grouping area, the filter row, incremental search and a column menu through which
// the user hides or shows the unit code and name columns.
class ReportGrid : public ListGridBase {
    Q_OBJECT
public:
    explicit ReportGrid(QWidget* parent = nullptr);

    void setReports(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names, bool personalMode);
    void clear();
    void setDetailingVisible(bool visible);
    bool isDetailingVisible() const;

    // The focused report (nullptr when none or a group row is focused).
    const reports::ReportVersionRow* focusedReport() const;
    std::int64_t focusedId() const;
    bool focusReport(std::int64_t idRpti);
    bool isEmpty() const { return model_->reportCount() == 0; }

    bool isGroupingAreaVisible() const;
    void setGroupingAreaVisible(bool visible);
    void setGroupColumn(int column);

    void restoreState(const ViewState& state);
    void saveState(ViewState& state) const;

    models::ReportListModel* model() const { return model_; }
    QComboBox* groupColumnBox() const { return groupColumn_; }

signals:
    void focusedReportChanged(qint64 idRpti);
    // A double click on a report; ctrl when Ctrl was held.
    void reportDoubleClicked(bool ctrl);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int shownRowCount() const override;
    QModelIndex shownIndex(int row) const override;
    int shownRowOf(const QModelIndex& index) const override;
    void updateCounter() override;
    void emitFocused() override;
    void toggleGrouping() override { setGroupingAreaVisible(!isGroupingAreaVisible()); }
    QString groupingHint() const override;
    std::vector<int> hideableColumns() const override;
    int nameColumn() const override { return models::ReportListModel::Name; }
    void filterChanged() override;

private:
    void buildGroupingArea();

    models::ReportListModel* model_;
    QWidget* groupingArea_;
    QComboBox* groupColumn_ = nullptr;
    bool detailingVisible_ = false;
};

}  // namespace ovidat::ui
