#pragma once

#include <QTreeView>
#include <functional>

#include "workflow/editor/PartsAndTablesNavigator.h"

class QStandardItemModel;

namespace ovidat::ui {

// The parts-and-tables tree of the report editor over the core navigator: parts at the
// top, their tables below. Choosing a table focuses it through the navigator (which
// saves the table shown and shows the new one); a part hands the focus to its first
// table. Up / Down move to the previous / next table, Left / Right collapse and expand
// the part, keypad "+" / "-" expand and collapse all.
class TfrDI_NavPartsAndTables : public QTreeView {
    Q_OBJECT

public:
    TfrDI_NavPartsAndTables(workflow::PartsAndTablesNavigator& navigator, QWidget* parent = nullptr);
    ~TfrDI_NavPartsAndTables() override;

    // Rebuilds the tree from the navigator's parts.
    void Rebuild();
    // The width that shows every caption whole.
    int contentWidth() const;
    workflow::PartsAndTablesNavigator& navigator() { return navigator_; }
    // Called after the navigator focused another table.
    std::function<void()> onTableChanged;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onCurrentChanged(const QModelIndex& current);
    void followNavigator(const workflow::NavigatorPosition& position);
    void showContextMenu(const QPoint& point);

    workflow::PartsAndTablesNavigator& navigator_;
    QStandardItemModel* model_ = nullptr;
    bool following_ = false;
};

}  // namespace ovidat::ui
