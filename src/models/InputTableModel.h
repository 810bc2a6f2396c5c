#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <functional>

#include "reports/input/InputTable.h"

namespace ovidat::workflow {
class LiveControlLink;
}

namespace ovidat::models {

// The data input table as a Qt model: one row per record, one column per field (the 14
// fixed fields, then the leaf graphs). Everything it answers comes from the core table,
// which caches cell properties, so painting costs no recomputation.
class InputTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // TRecordKind of the record (int)
        InvalidRole,                  // the record is invalid against the template (defective style)
        ReadOnlyCellRole,             // the cell cannot be edited (read-only style)
        DeadCellRole,                 // a cell the form never fills
        HeaderLineRole,               // a block header line
        ReferenceCellRole,            // name/code of a reference row (style of reference values)
        FormatRole,                   // number format of the cell
        EditMaskRole,                 // regular expression the typed text must match (value cells)
        IdRefRole,                    // ID_REF of a reference row, -1 when none
        MergeFirstRole,               // first record of the cell's merged group
        MergeLastRole,                // last record of the cell's merged group
        LiveFailureRole,              // a check failing while typing read the cell: LiveMark
    };
    // Marks of the control while typing; the grid draws them as the cell's background.
    enum LiveMark { NoFailure = 0, RecommendedFailure = 1, MandatoryFailure = 2 };

    explicit InputTableModel(reports::TInputTable& table, QObject* parent = nullptr);

    reports::TInputTable& table() { return table_; }
    // Rebuilds the core table for another table of the report.
    void buildTable(std::int64_t idDTable);
    // Picks up structural changes of the core table made outside the model.
    void refresh();
    // Columns that are never shown.
    QList<int> hiddenColumns() const;
    bool deleteRow(int row, bool confirm);
    void deleteInvalidRecords();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Called inside the catch block when an edit fails with an error (a database error
    // while a new row takes its identifier): the edit counts as rejected, the error never
    // reaches Qt. Without a handler the error's text is shown.
    void setErrorHandler(std::function<void()> handler) { errorHandler_ = std::move(handler); }

    // The control while typing whose failures mark the cells (background and tooltip);
    // nullptr: no marks. liveControlChanged() repaints the marks.
    void setLiveControl(const workflow::LiveControlLink* link) { live_ = link; }
    void liveControlChanged();

    // The outcome of the last setData (rejected values keep the editor open).
    reports::TEditStatus lastEditStatus() const { return lastStatus_; }

private:
    void reportError() noexcept;

    reports::TInputTable& table_;
    std::uint64_t revision_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    reports::TEditStatus lastStatus_ = reports::TEditStatus::Ignored;
    std::function<void()> errorHandler_;
    const workflow::LiveControlLink* live_ = nullptr;
};

}  // namespace ovidat::models
