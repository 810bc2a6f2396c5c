#pragma once

#include <QTableView>

namespace ovidat::ui {

// The grid of the input table: a table view that lets its frame open, post and close
// the cell editor by program.
class InputGridView : public QTableView {
public:
    explicit InputGridView(QWidget* parent = nullptr);

    QWidget* openEditor() const;
    // Posts the open editor's value into the model and closes the editor.
    void postEditor();
    // Closes the open editor without posting.
    void cancelEditor();
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // The width the view asks for (0: the usual one); it may still be given less.
    void setPreferredWidth(int width);
    QSize sizeHint() const override;
    // The record whose editor is being posted into the model, -1 outside a post.
    int committingRecord() const { return committingRecord_; }

protected slots:
    void commitData(QWidget* editor) override;

private:
    int preferredWidth_ = 0;
    int committingRecord_ = -1;
};

}  // namespace ovidat::ui
