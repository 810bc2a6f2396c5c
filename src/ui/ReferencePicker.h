#pragma once

#include <QComboBox>
#include <cstdint>
#include <vector>

#include "reports/input/InputTable.h"

class QStandardItemModel;
class QTreeView;

namespace ovidat::ui {

// The editor of the name and code cells of reference rows: the positions of the block's
// reference list as a flat list (by name or by code) or as the list's tree, where full
// totals that the row may not take are greyed out. The chosen position is answered as
// its ID_REF; a typed text that names no item is answered as typed.
class ReferencePicker : public QComboBox {
    Q_OBJECT

public:
    enum class Mode { FlatList = 1, Tree = 2 };

    ReferencePicker(Mode mode, bool byCode, QWidget* parent = nullptr);

    // Flat mode shows the choices in their order; tree mode uses their Parent links.
    void setChoices(const std::vector<reports::TReferenceChoice>& choices);
    // Selects the position with this id (-1: nothing).
    void setCurrentPosition(std::int64_t idRef);
    // The chosen position, or the one whose label is typed exactly; -1 for any other text.
    std::int64_t currentPosition() const;
    Mode mode() const { return mode_; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fillFlat(const std::vector<reports::TReferenceChoice>& choices);
    void fillTree(const std::vector<reports::TReferenceChoice>& choices);
    void chooseTreeItem(const QModelIndex& index);
    QString labelOf(const reports::TReferenceChoice& choice) const;

    Mode mode_;
    bool byCode_;
    std::int64_t chosen_ = -1;
    QStandardItemModel* items_ = nullptr;
    QTreeView* tree_ = nullptr;
};

}  // namespace ovidat::ui
