#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "workflow/Coordination.h"

namespace ovidat::models {

// The coordination results of a report version: "Логин", "Пользователь" and
// "Результат согласования", one row per coordinator, keyed by ID_USER; the comment
// is read through AnnotationRole. Read-only.
class CoordinationResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Login, UserName, Coordinated, ColumnCount };
    enum Role { IdUserRole = Qt::UserRole + 1, AnnotationRole };

    explicit CoordinationResultModel(QObject* parent = nullptr);

    void setResults(const std::vector<workflow::CoordinationResult>& results);
    void clear() { setResults({}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Display widths of the columns in characters (LOGIN 15, NAME 250, COORDINATED 17).
    static int columnCharacters(int column);

private:
    std::vector<workflow::CoordinationResult> results_;
};

}  // namespace ovidat::models
