/*
 * Copies the failures out of the control behind a LiveControlLink into a flat three-column table
 * and turns the link's state into a one-line summary. The model keeps a reference to the link, so
 * the link must outlive it. data() reads only the copy in failures_, so refresh() must be called
 * whenever the control's failures change. Besides text, data() gives views the failure's place as
 * five ids, its control level and, under InputTableModel's role, a mandatory or recommended
 * marker.
 */
#include "models/LiveFailureModel.h"

#include "models/InputTableModel.h"
#include "workflow/editor/LiveControlLink.h"

namespace ovidat::models {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

LiveFailureModel::LiveFailureModel(const workflow::LiveControlLink& link, QObject* parent)
    : QAbstractTableModel(parent), link_(link)
{
    // Filling the list in the constructor lets a model built over a link that already has a
    // control show its failures at once.
    refresh();
}

void LiveFailureModel::refresh()
{
    // The whole list is replaced, so this is a reset rather than row inserts, and views drop their
    // indexes and selections.
    beginResetModel();
    const controls::LiveControl* control = link_.Control();
    // A link with no control yet gives an empty list, which summary() reports as still preparing
    // rather than as no failures.
    failures_ = control != nullptr ? control->Failures() : std::vector<controls::LiveFailure>{};
    endResetModel();
}

const controls::LiveFailure* LiveFailureModel::failure(int row) const
{
    // A negative row or one past the end gives null. The pointer stays valid only until the next
    // refresh() replaces the vector.
    return row >= 0 && row < static_cast<int>(failures_.size()) ? &failures_[static_cast<std::size_t>(row)] : nullptr;
}

QString LiveFailureModel::summary() const
{
    // Order matters: the disabled state beats a stored error, which beats a missing control. Only
    // when all three pass is the copied list counted, e.g. 3 failures give "Нарушений: 3".
    if (!link_.Enabled()) return QStringLiteral("Контроль при вводе выключен");
    if (!link_.Error().empty()) return QStringLiteral("Контроль при вводе невозможен: ") + qt(link_.Error());
    if (link_.Control() == nullptr) return QStringLiteral("Контроль при вводе готовится...");
    if (failures_.empty()) return QStringLiteral("Нарушений нет");
    return QStringLiteral("Нарушений: %1").arg(failures_.size());
}

int LiveFailureModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(failures_.size());
}

int LiveFailureModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LiveFailureModel::data(const QModelIndex& index, int role) const
{
    const controls::LiveFailure* f = index.isValid() ? failure(index.row()) : nullptr;
    if (f == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case ColCheck:
                    // Level 0 marks a mandatory check, but the suffix is added only when idFl is
                    // also not -1, so a level-0 failure with idFl -1 shows the bare number.
                    return qt(f->numberFormula) +
                           (f->controlLevel == 0 && f->idFl != -1 ? QStringLiteral(" \"Обязательный\"") : QString());
                case ColWhere:
                    return qt(f->numberRes);
                default:
                    // ColValues and any column past it fall to this branch.
                    return qt(f->fValue);
            }
        case Qt::ToolTipRole:
            return qt(f->message());
        case PlaceRole:
            // The order is idDTable, idDRow, idRowRpt, idRef, idDGP, and readers take the ids by
            // position.
            return QVariantList{QVariant::fromValue<qlonglong>(f->place.idDTable),
                                QVariant::fromValue<qlonglong>(f->place.idDRow),
                                QVariant::fromValue<qlonglong>(f->place.idRowRpt),
                                QVariant::fromValue<qlonglong>(f->place.idRef),
                                QVariant::fromValue<qlonglong>(f->place.idDGP)};
        case LevelRole:
            return f->controlLevel;
        case InputTableModel::LiveFailureRole:
            // Any level other than 0 counts as recommended.
            return f->controlLevel == 0 ? InputTableModel::MandatoryFailure : InputTableModel::RecommendedFailure;
        default:
            return {};
    }
}

QVariant LiveFailureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColCheck:
            return QStringLiteral("Контроль");
        case ColWhere:
            return QStringLiteral("Место");
        case ColValues:
            return QStringLiteral("Значения");
        default:
            return {};
    }
}

}  // namespace ovidat::models
