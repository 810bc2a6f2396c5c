#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "access/AccessWindowRules.h"

namespace ovidat::models {

// A read-only list of records: one row per record with its identifier and
// texts, the columns named by the table's headers.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit RecordTableModel(QObject* parent = nullptr);

    void setTable(const access::TextTable& table);
    std::int64_t idAt(int row) const;
    // The row of a record; -1 when not listed.
    int rowOf(std::int64_t id) const;
    QString header(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        std::int64_t id = -1;
        QStringList cells;
    };
    QStringList headers_;
    std::vector<Row> rows_;
};

}  // namespace ovidat::models
