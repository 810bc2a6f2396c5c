#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <cstdint>
#include <vector>

#include "reports/ReportStore.h"
#include "reports/TemplateNames.h"

namespace ovidat::models {

// The report grid: the latest version of each report of the selected template, one row
// per report; optionally grouped by the text of one column (the grid's grouping area).
// Period and detailing are shown by name, the state by its text (in personal mode the
// coordination states are not listed). Read-only.
class ReportListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { CodeEsn, Name, Period, Detailing, Changed, Sent, State, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,  // ID_RPTI, 0 for a group row
        StateRole,                  // STATE, -1 for a group row
        GroupRole,                  // true on a group row
        SortRole,                   // the value the grid sorts by (time stamps in order)
        RowRole,                    // position of the report in reports()
    };

    explicit ReportListModel(QObject* parent = nullptr);

    void setReports(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names, bool personalMode);
    void clear();
    const std::vector<reports::ReportVersionRow>& reports() const { return rows_; }
    int reportCount() const { return static_cast<int>(rows_.size()); }
    const reports::ReportVersionRow* reportAt(const QModelIndex& index) const;
    const reports::TemplateNames& names() const { return names_; }

    // Grouping by one column (-1: none).
    void setGroupColumn(int column);
    int groupColumn() const { return groupColumn_; }

    // The index of a report (column 0); invalid when not listed.
    QModelIndex indexOfReport(std::int64_t idRpti) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of a time stamp as the grid shows it ("dd.MM.yyyy hh:mm:ss").
    static QString timestampText(const db::DbTimestamp& stamp);

private:
    struct Group {
        QString label;
        std::vector<int> members;
    };
    QString cellText(const reports::ReportVersionRow& row, int column) const;
    QVariant sortValue(const reports::ReportVersionRow& row, int column) const;
    QVariant groupData(const Group& group, int column, int role) const;
    void buildGroups();

    std::vector<reports::ReportVersionRow> rows_;
    reports::TemplateNames names_;
    bool personalMode_ = false;
    int groupColumn_ = -1;
    std::vector<Group> groups_;
    std::vector<int> groupOfRow_;
    std::vector<int> rowInGroup_;
};

}  // namespace ovidat::models
