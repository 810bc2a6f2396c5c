/*
 * Adapts the core input table to Qt's table model. Cell values and properties are read from
 * TInputTable on each request. The model keeps a snapshot of the table's structure revision,
 * record count and column count, so views see consistent sizes between updates. Every change made
 * through the model, whether an edit, a row deletion or a rebuild, ends in refresh. refresh
 * compares the snapshot with the table and chooses between a repaint and a full reset. A live
 * control link, when set, marks value cells and fills their tooltips with the messages of failing
 * checks.
 */
#include "models/InputTableModel.h"

#include <QSize>
#include <QStringList>

#include "platform/UserInteraction.h"
#include "reports/input/NumberFormat.h"
#include "workflow/editor/LiveControlLink.h"

namespace ovidat::models {

using reports::kFirstValueField;

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

InputTableModel::InputTableModel(reports::TInputTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table)
{
    // The snapshot starts equal to the table, so the first refresh only repaints unless the table
    // has changed since construction.
    revision_ = table_.StructureRevision();
    rows_ = table_.RecordCount();
    columns_ = table_.ColumnCount();
}

void InputTableModel::buildTable(std::int64_t idDTable)
{
    beginResetModel();
    table_.BuildTable(idDTable);
    revision_ = table_.StructureRevision();
    rows_ = table_.RecordCount();
    columns_ = table_.ColumnCount();
    endResetModel();
}

void InputTableModel::refresh()
{
    // An unchanged revision and size means only values may differ, so one dataChanged over the
    // whole range is enough: with 10 records and 20 columns it spans (0,0) to (9,19). Any
    // difference resets the model.
    if (revision_ == table_.StructureRevision() && rows_ == table_.RecordCount() && columns_ == table_.ColumnCount()) {
        if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
        return;
    }
    beginResetModel();
    revision_ = table_.StructureRevision();
    rows_ = table_.RecordCount();
    columns_ = table_.ColumnCount();
    endResetModel();
}

void InputTableModel::liveControlChanged()
{
    // Only value cells from kFirstValueField onward carry marks, and only the tooltip and mark
    // roles are announced, so views need not re-read other roles.
    if (rows_ > 0 && columns_ > kFirstValueField)
        emit dataChanged(index(0, kFirstValueField), index(rows_ - 1, columns_ - 1),
                         {Qt::ToolTipRole, LiveFailureRole});
}

QList<int> InputTableModel::hiddenColumns() const
{
    QList<int> hidden;
    for (int column : table_.HiddenColumns()) hidden.append(column);
    return hidden;
}

bool InputTableModel::deleteRow(int row, bool confirm)
{
    const bool deleted = table_.DeleteRowFromTable(row, confirm);
    refresh();
    return deleted;
}

void InputTableModel::deleteInvalidRecords()
{
    table_.DeleteInvalidRecords();
    refresh();
}

int InputTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int InputTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant InputTableModel::data(const QModelIndex& index, int role) const
{
    // Bounds come from the snapshot rather than the live table, so a view is never served cells
    // beyond the counts it was last told about.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) return {};
    const int row = index.row();
    const int column = index.column();
    const reports::TInputRecord& record = table_.Record(row);
    switch (role) {
        case Qt::DisplayRole:
            return qt(table_.DisplayText(row, column));
        case Qt::EditRole:
            // A reference cell edits as the numeric ID_REF of the referenced row; setData
            // recognises this form because the value is not a string.
            if (table_.IsReferenceCell(row, column)) return QVariant::fromValue<qlonglong>(record.IdRef);
            return qt(table_.EditText(row, column));
        case Qt::TextAlignmentRole:
            return column >= kFirstValueField ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        case KindRole:
            return static_cast<int>(record.Kind);
        case InvalidRole:
            return record.Invalid;
        case ReadOnlyCellRole:
            return !table_.IsCellEditable(row, column);
        case DeadCellRole:
            return table_.IsDeadCell(row, column);
        case HeaderLineRole:
            return record.isBlockHeader();
        case ReferenceCellRole:
            return table_.IsReferenceCell(row, column);
        case FormatRole:
            return qt(table_.CellFormat(row, column));
        case EditMaskRole:
            return column >= kFirstValueField ? qt(reports::EditMask(table_.CellFormat(row, column))) : QVariant();
        case IdRefRole:
            return QVariant::fromValue<qlonglong>(record.IdRef);
        case MergeFirstRole:
            return table_.MergedGroup(row, column).first;
        case MergeLastRole:
            return table_.MergedGroup(row, column).second;
        case LiveFailureRole:
        case Qt::ToolTipRole: {
            // Without a link, or on a fixed field, the mark role reads 0 (NoFailure) and the
            // tooltip is empty.
            if (live_ == nullptr || column < kFirstValueField) return role == LiveFailureRole ? QVariant(0) : QVariant();
            const auto failures = live_->FailuresAtCell(row, column);
            if (role == LiveFailureRole)
                return failures.empty()                       ? NoFailure
                       : failures.front()->controlLevel == 0 ? MandatoryFailure
                                                              : RecommendedFailure;
            if (failures.empty()) return {};
            QStringList messages;
            for (const auto* failure : failures) messages.append(qt(failure->message()));
            // When several checks fail, their messages are separated by a blank line.
            return messages.join(QStringLiteral("\n\n"));
        }
        default:
            return {};
    }
}

bool InputTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_) return false;
    const int row = index.row();
    const int column = index.column();
    // A non-string value in a reference cell is a chosen position and goes through
    // SetCellReference. Typed text goes through SetCellText, even in a reference cell.
    const bool chosenPosition = table_.IsReferenceCell(row, column) && value.typeId() != QMetaType::QString;
    try {
        lastStatus_ = chosenPosition ? table_.SetCellReference(row, value.toLongLong())
                                     : table_.SetCellText(row, column, value.toString().toStdString());
    } catch (...) {
        lastStatus_ = reports::TEditStatus::Rejected;
        reportError();
    }
    // The model refreshes whatever the outcome. The method returns true only for Posted, so Qt
    // treats both Ignored and Rejected as not applied.
    refresh();
    return lastStatus_ == reports::TEditStatus::Posted;
}

void InputTableModel::reportError() noexcept
{
    try {
        if (errorHandler_) {
            errorHandler_();
            return;
        }
        // Without a handler, the exception being handled is rethrown so that its type can be told
        // apart. Exceptions thrown by the handler itself land in the same catch clauses.
        throw;
    } catch (const std::exception& error) {
        try {
            // Showing the error can itself throw; that exception is swallowed, because noexcept
            // forbids letting it out.
            platform::showError(table_.UserInteraction(), error.what());
        } catch (...) {
            // Nothing is left to tell the person with.
        }
    } catch (...) {
        // As above.
    }
}

Qt::ItemFlags InputTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (table_.IsCellEditable(index.row(), index.column())) result |= Qt::ItemIsEditable;
    return result;
}

QVariant InputTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    const auto& column = table_.columns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return qt(column.Caption);
    if (role == Qt::ToolTipRole) return qt(column.BandCaption);
    // Only the width of the column carries information here; the height is 0.
    if (role == Qt::SizeHintRole) return QSize(column.Width, 0);
    return {};
}

}  // namespace ovidat::models
