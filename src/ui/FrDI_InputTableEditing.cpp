// The input table's open cell editor: posting it for the editor window's commands, the
// checks before leaving the table, clearing and deleting, and the focus moves around it.
#include <QClipboard>
#include <QGuiApplication>
#include <QModelIndex>

#include "ui/FrDI_InputTable.h"
#include "platform/UserInteraction.h"
#include "ui/InputCellDelegate.h"

namespace ovidat::ui {

namespace {
constexpr int kLastStubField = reports::fldUom;
}  // namespace

// PgUp / PgDn: the previous / next table at once, from the grid or an open editor, unless
// the open editor holds a value that cannot be posted (its message is shown).
void TfrDI_InputTable::pageTable(std::int64_t moveKey)
{
    if (!CanChangeCurrentTable(true)) {
        focusOpenEditor();
        return;
    }
    platform::TUserEvent event;
    event.FirstParam = moveKey;
    event.Sender = this;
    events_.FireEvent(platform::kEventMoveTable, event);
}

// Delete or Backspace on a selected value cell empties it (stored as zero).
bool TfrDI_InputTable::clearFocusedCell()
{
    const QModelIndex index = grid_->currentIndex();
    if (!index.isValid() || index.column() < reports::kFirstValueField || table_.ReadOnly() ||
        !table_.IsCellEditable(index.row(), index.column()))
        return false;
    postingRecord_ = index.row();
    model_.setData(index, QString(), Qt::EditRole);
    postingRecord_ = -1;
    return true;
}

void TfrDI_InputTable::focusOpenEditor()
{
    InputGridView* view = grid_->editing() ? grid_ : (frozen_->editing() ? frozen_ : nullptr);
    if (view == nullptr) return;
    if (QWidget* editor = view->openEditor()) editor->setFocus();
}

bool TfrDI_InputTable::PostOpenEditor(bool raiseError)
{
    InputGridView* view = grid_->editing() ? grid_ : (frozen_->editing() ? frozen_ : nullptr);
    if (view == nullptr || !InputCellDelegate::editorModified(view->openEditor())) return true;
    if (!CanChangeCurrentTable(raiseError) || !postOpenEditor()) {
        focusOpenEditor();
        return false;
    }
    return true;
}

bool TfrDI_InputTable::postOpenEditor()
{
    InputGridView* view = grid_->editing() ? grid_ : (frozen_->editing() ? frozen_ : nullptr);
    if (view == nullptr) return true;
    QWidget* editor = view->openEditor();
    const QModelIndex index = view->currentIndex();
    if (!InputCellDelegate::editorModified(editor)) {
        view->cancelEditor();
        return true;
    }
    const QString typed = InputCellDelegate::editorText(editor);
    postingRecord_ = index.row();
    model_.setData(index, InputCellDelegate::editorValue(editor), Qt::EditRole);
    postingRecord_ = -1;
    const reports::TEditStatus status = model_.lastEditStatus();
    if (status == reports::TEditStatus::Rejected) {
        // The model's refresh put the stored value back into the editor: the person keeps
        // what was typed.
        if (QWidget* open = view->openEditor()) InputCellDelegate::setEditorText(open, typed);
        return false;
    }
    view->cancelEditor();
    return status != reports::TEditStatus::Closed;
}

bool TfrDI_InputTable::CanChangeCurrentTable(bool raiseError)
{
    InputGridView* view = grid_->editing() ? grid_ : (frozen_->editing() ? frozen_ : nullptr);
    if (view == nullptr) return true;
    QWidget* editor = view->openEditor();
    if (!InputCellDelegate::editorModified(editor)) return true;
    const QModelIndex index = view->currentIndex();
    return table_.CanPostActiveEdit(index.row(), index.column(), InputCellDelegate::editorText(editor).toStdString(),
                                    raiseError);
}

bool TfrDI_InputTable::Modified() const
{
    const QWidget* editor = grid_->editing() ? grid_->openEditor() : frozen_->openEditor();
    return table_.Modified() || InputCellDelegate::editorModified(editor);
}

void TfrDI_InputTable::DeleteRowFromTable(int record, bool confirm)
{
    grid_->cancelEditor();
    frozen_->cancelEditor();
    const int target = record >= 0 ? record : grid_->currentIndex().row();
    if (target < 0 || table_.ReadOnly() || !table_.CanDeleteRow(target)) return;
    table_.SetFocusedCell(target, std::max(0, grid_->currentIndex().column()));
    if (!model_.deleteRow(target, confirm)) return;
    const auto [row, column] = table_.FocusedCell();
    focusCell(row, column);
}

void TfrDI_InputTable::SetReadOnly(bool readOnly)
{
    table_.SetReadOnly(readOnly);
    const auto triggers = readOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed;
    grid_->setEditTriggers(triggers);
    frozen_->setEditTriggers(triggers);
    grid_->viewport()->update();
}

// Ctrl+V or Shift+Insert on the grid pastes the clipboard's block from the focused cell;
// Ctrl+Z then undoes the whole paste. An open cell editor keeps these keys for its text.
bool TfrDI_InputTable::handleClipboardKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (grid_->editing() || frozen_->editing()) return false;
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    if ((key == Qt::Key_V && plain == Qt::ControlModifier) || (key == Qt::Key_Insert && plain == Qt::ShiftModifier)) {
        pasteClipboard();
        return true;
    }
    if (key == Qt::Key_Z && plain == Qt::ControlModifier && paste_->CanUndo()) {
        undoPaste();
        return true;
    }
    return false;
}

// The summary is shown when some value did not land; a paste that filled everything shows
// itself in the cells.
void TfrDI_InputTable::pasteClipboard()
{
    const auto [record, column] = table_.FocusedCell();
    const QString text = QGuiApplication::clipboard()->text();
    if (record < 0 || column < 0 || text.isEmpty()) return;
    reports::PasteSummary summary;
    try {
        summary = paste_->Paste(record, column, text.toStdString());
    } catch (...) {
        reportError();
    }
    model_.refresh();
    refreshAfterChange();
    if (!summary.complete()) platform::showInformation(ui_, summary.text());
}

void TfrDI_InputTable::undoPaste()
{
    try {
        paste_->Undo();
    } catch (...) {
        reportError();
    }
    model_.refresh();
    refreshAfterChange();
}

}  // namespace ovidat::ui
