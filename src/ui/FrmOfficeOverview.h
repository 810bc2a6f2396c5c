#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "reports/ReportStore.h"

class QComboBox;
class QLabel;
class QTableView;

namespace ovidat::app {
class OfficeOverviewSource;
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::models {
class OfficeOverviewModel;
}  // namespace ovidat::models

namespace ovidat::ui {

// "Сводка по отчетам": the reports of one template over the office, reporting units by
// periods, each cell coloured by the state of the unit's latest version there, with the
// number of cells in each state below. "Форма" and "Периодичность" choose what is shown;
// a double click or Enter on a cell with a report opens it (openReport). Esc closes it.
class TfrmOfficeOverview : public QDialog {
    Q_OBJECT
public:
    TfrmOfficeOverview(app::TDataBaseDataModule& dataModule, std::int64_t idFt, QWidget* parent = nullptr);
    ~TfrmOfficeOverview() override;

    // Called with the template and the latest version of the cell chosen.
    std::function<void(std::int64_t idFt, const reports::ReportVersionRow&)> openReport;

    QComboBox* templateBox() const { return templates_; }
    QComboBox* periodTypeBox() const { return periodTypes_; }
    QTableView* view() const { return view_; }
    QLabel* counts() const { return counts_; }
    models::OfficeOverviewModel* model() const { return model_; }

    void reload();
    void openCell(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillPeriodTypes();
    std::int64_t chosenTemplate() const;

    app::TDataBaseDataModule& dataModule_;
    std::unique_ptr<app::OfficeOverviewSource> source_;
    QComboBox* templates_;
    QComboBox* periodTypes_;
    models::OfficeOverviewModel* model_;
    QTableView* view_;
    QLabel* counts_;
};

}  // namespace ovidat::ui
