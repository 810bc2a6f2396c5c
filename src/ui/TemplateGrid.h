#pragma once

#include <vector>

#include "models/TemplateListModel.h"
#include "ui/ListGridBase.h"

namespace ovidat::ui {

class ViewState;

// The template grid with its navigator (refresh, grouping, filter row, record counter),
// the filter row, incremental search, the column menu and the withdrawn-template colours.
class TemplateGrid : public ListGridBase {
    Q_OBJECT
public:
    explicit TemplateGrid(QWidget* parent = nullptr);

    void setTemplates(const std::vector<reports::TemplateListItem>& items, const std::set<std::int64_t>& withdrawn);
    // The focused template's ID_FT, -1 when none is focused.
    std::int64_t focusedId() const;
    bool focusTemplate(std::int64_t idFT);
    bool isEmpty() const { return model_->templateCount() == 0; }

    bool isGrouped() const { return model_->isGrouped(); }
    void setGrouped(bool grouped);

    void restoreState(const ViewState& state);
    void saveState(ViewState& state) const;

    models::TemplateListModel* model() const { return model_; }

signals:
    void focusedTemplateChanged(qint64 idFT);

protected:
    int shownRowCount() const override;
    QModelIndex shownIndex(int row) const override;
    int shownRowOf(const QModelIndex& index) const override;
    QModelIndex firstFocusIndex() const override;
    void updateCounter() override;
    void emitFocused() override;
    void toggleGrouping() override { setGrouped(!isGrouped()); }
    QString groupingHint() const override;
    std::vector<int> hideableColumns() const override;
    int nameColumn() const override { return models::TemplateListModel::NameFT; }

private:
    std::vector<QModelIndex> shownTemplates() const;

    models::TemplateListModel* model_;
};

}  // namespace ovidat::ui
