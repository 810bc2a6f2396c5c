/*
 * Declares a read-only table over report versions whose rows, template names and personal-mode
 * flag are set together by setVersions() and read through versions(), versionAt() and the custom
 * roles.
 */
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "reports/ReportStore.h"
#include "reports/TemplateNames.h"

namespace ovidat::models {

// The versions of one report, newest first: state, time stamp ("Версия от"), detailing,
// comment and send time. Read-only.
class ReportHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { State, Version, Detailing, Comment, Sent, ColumnCount };
    // IdRole gives the row's ID_RPTI and StateRole its raw STATE, independent of the column.
    enum Role { IdRole = Qt::UserRole + 1, StateRole };

    explicit ReportHistoryModel(QObject* parent = nullptr);

    void setVersions(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names, bool personalMode);
    // The reference sees the new rows after each setVersions(), but elements taken from it earlier
    // are gone.
    const std::vector<reports::ReportVersionRow>& versions() const { return rows_; }
    const reports::ReportVersionRow* versionAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(const reports::ReportVersionRow& row, int column) const;

    std::vector<reports::ReportVersionRow> rows_;
    reports::TemplateNames names_;
    // Stays false until the first setVersions() call.
    bool personalMode_ = false;
};

}  // namespace ovidat::models
