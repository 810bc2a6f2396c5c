#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "access/AccessRecords.h"

namespace ovidat::models {

// The reporting-unit grid: "Код ОКПО" and "Наименование организации (подразделения)",
// one row per unit, keyed by the code. Read-only.
class UnitListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CodeESN, Name, ColumnCount };
    enum Role { CodeRole = Qt::UserRole + 1 };

    explicit UnitListModel(QObject* parent = nullptr);

    void setUnits(const std::vector<access::ESNRecord>& units);
    // The row of a unit (column 0); invalid when not listed.
    QModelIndex indexOfCode(const std::string& codeEsn) const;
    std::string codeAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<access::ESNRecord> units_;
};

}  // namespace ovidat::models
