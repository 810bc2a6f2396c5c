#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "reports/ComparisonNames.h"

class QLabel;
class QTreeView;

namespace ovidat::models {
class ReportComparisonModel;
}  // namespace ovidat::models

namespace ovidat::ui {

// "Сравнение версий отчета": what changed from the older version to the newer one, one
// row per difference ("Изменение", "Место", "Было", "Стало"), with a line saying how many
// there are. Read-only; Esc or "Закрыть" closes it.
class TfrmCompareVersions : public QDialog {
    Q_OBJECT
public:
    TfrmCompareVersions(const QString& olderVersion, const QString& newerVersion,
                        std::vector<reports::ComparisonLine> lines, QWidget* parent = nullptr);
    ~TfrmCompareVersions() override;

    QTreeView* view() const { return view_; }
    QLabel* summary() const { return summary_; }

private:
    models::ReportComparisonModel* model_;
    QTreeView* view_;
    QLabel* summary_;
};

}  // namespace ovidat::ui
