#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "controls/LiveControl.h"

namespace ovidat::workflow {
class LiveControlLink;
}

namespace ovidat::models {

// The current failures of the control while typing, one row each: the check ("Контроль 3",
// "Автоматический контроль:"), where ("Стр. 100", "Гр. 2") and the check with its values.
// The tooltip holds the whole message; PlaceRole the place to open.
class LiveFailureModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColCheck, ColWhere, ColValues, ColumnCount };
    enum Role { PlaceRole = Qt::UserRole + 1, LevelRole };

    explicit LiveFailureModel(const workflow::LiveControlLink& link, QObject* parent = nullptr);

    // Reads the failures again (after the link's revision changed).
    void refresh();
    const controls::LiveFailure* failure(int row) const;
    // The summary shown above the list ("Нарушений: 3", "Контроль при вводе выключен", ...).
    QString summary() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const workflow::LiveControlLink& link_;
    std::vector<controls::LiveFailure> failures_;
};

}  // namespace ovidat::models
