#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "reports/ComparisonNames.h"

namespace ovidat::models {

// The differences between two versions of a report: "Изменение", "Место", "Было" and
// "Стало", one row per difference in reading order. Read-only.
class ReportComparisonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { What, Where, OldValue, NewValue, ColumnCount };

    explicit ReportComparisonModel(QObject* parent = nullptr);

    void setLines(std::vector<reports::ComparisonLine> lines);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<reports::ComparisonLine> lines_;
};

}  // namespace ovidat::models
