#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <set>
#include <vector>

#include "reports/TemplateList.h"

namespace ovidat::models {

// The template grid: one row per template, or, with grouping by form index, one
// group row per form index holding its templates. Read-only.
class TemplateListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { IndexTemplate, IndexFT, NameFT, PeriodName, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,  // ID_FT of a template row, 0 for a group row
        WithdrawnRole,              // the receiving centre no longer offers the template
        GroupRole,                  // true on a group row
    };

    explicit TemplateListModel(QObject* parent = nullptr);

    // Replaces the rows (the current template list and the withdrawn templates).
    void setTemplates(const std::vector<reports::TemplateListItem>& items, const std::set<std::int64_t>& withdrawn);
    void setGrouped(bool grouped);
    bool isGrouped() const { return grouped_; }

    // The index of a template (column 0); invalid when not listed.
    QModelIndex indexOfTemplate(std::int64_t idFT) const;
    int templateCount() const { return static_cast<int>(items_.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        std::int64_t id = 0;
        QString cells[ColumnCount];
        bool withdrawn = false;
    };
    struct Group {
        QString indexTemplate;
        std::vector<int> members;  // positions in items_
    };

    void buildGroups();
    const Row* rowAt(const QModelIndex& index) const;
    QVariant groupData(const Group& group, int column, int role) const;

    std::vector<Row> items_;
    std::vector<Group> groups_;
    std::vector<int> groupOfItem_;  // group of each item
    std::vector<int> rowInGroup_;   // row of each item inside its group
    bool grouped_ = false;
};

}  // namespace ovidat::models
