#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <map>

namespace ovidat::models {

// The filter row of a grid: one text per column; a row stays when every filtered
// column contains its text, compared without regard to letter case. Rows with
// children (groups) stay while one of their children does.
class ColumnFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ColumnFilterProxyModel(QObject* parent = nullptr);

    // An empty text removes the column's filter. Applies at once.
    void setColumnFilter(int column, const QString& text);
    QString columnFilter(int column) const;
    void clearFilters();
    bool hasFilters() const { return !filters_.empty(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::map<int, QString> filters_;
};

}  // namespace ovidat::models
