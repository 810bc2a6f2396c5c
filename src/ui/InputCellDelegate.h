#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <string>

class QLineEdit;

#include "reports/input/InputTable.h"

namespace ovidat::ui {

// Looks of the input table's cells.
struct InputCellColours {
    QColor invalid{0xFF, 0xD9, 0xD9};     // records whose position or unit left the template
    QColor readOnly{0xF0, 0xF0, 0xF0};    // cells that cannot be edited
    QColor reference{0xFF, 0xFB, 0xE6};   // name and code taken from a reference list
    QColor headerLine{0xE4, 0xEC, 0xF7};  // block header lines
    QColor mandatoryFailure{0xFF, 0xB8, 0x80};    // read by a failing check of level 0 (while typing)
    QColor recommendedFailure{0xFF, 0xEE, 0x99};  // read by a failing recommended check
};

// The per-cell editors of the input table: row numbers take digits only, value cells
// the format's edit mask, free-block names plain text, and the name and code cells of
// reference rows a picker over the block's list (flat or tree). Rows of the model are
// the table's records, columns its grid columns.
class InputCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    InputCellDelegate(reports::TInputTable& table, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The text an editor would post, and whether it differs from what it started with.
    static QString editorText(const QWidget* editor);
    static bool editorModified(const QWidget* editor);
    // The value editor holds a text its cell's format does not allow (drawn as refused).
    static bool editorRefused(const QWidget* editor);
    // The value to post: the position chosen in a reference picker as a number, else the text.
    static QVariant editorValue(const QWidget* editor);
    // Puts a text back into an editor (it then counts as modified).
    static void setEditorText(QWidget* editor, const QString& text);

    // Keys of an open editor go to the frame first; true: the frame used the key.
    using KeyHook = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    void setKeyHook(KeyHook hook) { keyHook_ = std::move(hook); }

    // Reference picker mode: 1 flat list, 2 tree.
    void setReferenceMode(int mode) { referenceMode_ = mode; }
    int referenceMode() const { return referenceMode_; }
    const InputCellColours& colours() const { return colours_; }
    // A number wider than its cell is drawn as "#" marks.
    static void markNumberTooWide(QStyleOptionViewItem& option);

signals:
    // The text of an open editor changed (the editor's modified state may have changed).
    void editorEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QWidget* createPicker(QWidget* parent, int record, int column) const;
    QWidget* createLineEditor(QWidget* parent, int record, int column) const;
    void showValueRefusal(QLineEdit* editor, const std::string& format) const;

    reports::TInputTable& table_;
    KeyHook keyHook_;
    int referenceMode_ = 1;
    InputCellColours colours_;
};

}  // namespace ovidat::ui
