#pragma once

#include <QAbstractTableModel>
#include <optional>

#include "workflow/OfficeOverview.h"

namespace ovidat::models {

// The office overview as a table: one row per reporting unit ("code name" in the row
// header), one column per period; a cell shows the state of the unit's latest version
// there ("Нет отчета" when none, the number of reports in brackets when the template is
// detailed and there are several). StateRole gives the state (-1: none) for colouring,
// ReportIdRole the latest version's ID_RPTI (-1: none). Read-only.
class OfficeOverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { StateRole = Qt::UserRole + 1, ReportIdRole };

    explicit OfficeOverviewModel(QObject* parent = nullptr);

    void setOverview(workflow::OfficeOverview overview);
    const workflow::OfficeOverview* overview() const { return overview_ ? &*overview_ : nullptr; }
    // The latest version shown in a cell, null when the cell has none.
    const reports::ReportVersionRow* reportAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::optional<workflow::OfficeOverview> overview_;
};

}  // namespace ovidat::models
