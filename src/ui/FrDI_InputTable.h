#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/EventSubscriber.h"
#include "models/InputTableModel.h"
#include "reports/input/InputTable.h"
#include "reports/input/InputTableNavigation.h"
#include "reports/input/InputTablePaste.h"
#include "ui/InputGridView.h"
#include "ui/MergedSpans.h"

class QAction;
class QLabel;
class QMenu;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::ui {

class BandedHeaderView;
class InputCellDelegate;

// The data input table of the report editor: one table of one report under a banded
// header, with the stub frozen at the left when asked, the per-cell editors, the
// reference pickers, merged cells and the keyboard movement of the input table.
class TfrDI_InputTable : public QWidget, public platform::IUserEventHandler {
    Q_OBJECT

public:
    // The model over the core table outlives the frame; the frame subscribes to events
    // 1094 and 1095 of the bus (the core table itself is then not subscribed).
    TfrDI_InputTable(models::InputTableModel& model, platform::IUserInteraction& ui, platform::TEventSubscriber& events,
                     QWidget* parent = nullptr);
    ~TfrDI_InputTable() override;

    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& finished) override;

    // Rebuilds the grid for a table and focuses its first editable cell.
    void BuildTable(std::int64_t idDTable);
    void SetPartCaption(const QString& caption);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return table_.ReadOnly(); }
    // An open editor holds no modified value, or its value passes validation (with
    // raiseError the validation message is shown).
    bool CanChangeCurrentTable(bool raiseError);
    bool Modified() const;
    // Posts a modified open cell editor (the commands of the editor window and the
    // autosave do so first). False, with the editor focused and kept, when its value
    // cannot be posted; with raiseError the reason is shown.
    bool PostOpenEditor(bool raiseError);
    // Gives the keyboard focus to the grid (the open editor, else the focused cell, else
    // the first editable cell).
    void focusGrid();
    // Focuses a cell of the table shown (record, grid column) and gives the grid the
    // keyboard focus; an open cell editor is closed without posting.
    void FocusCell(int record, int column);
    void DeleteRowFromTable(int record, bool confirm);

    // View switches.
    void setFixedStub(bool fixed);
    bool fixedStub() const { return fixedStub_; }
    void setAutoHeightHeader(bool on);
    bool autoHeightHeader() const { return autoHeightHeader_; }
    void setAutoWidthTable(bool on);
    bool autoWidthTable() const { return autoWidth_; }
    void setWordWrap(bool on);
    bool wordWrap() const { return wordWrap_; }
    // 1 flat list, 2 tree.
    void setReferenceMode(int mode);
    int referenceMode() const;
    // The fonts of the cells and of the header; value columns and rows follow them.
    void setFonts(const QFont& content, const QFont& header);

    // The view switches as actions, shared by the context menu and the owner's tool bar:
    // "Боковик", "Высота заголовка таблицы", "Автоподбор по ширине окна", "Перенос строк",
    // "Справочник". The frame makes its own; an owner may give its actions instead, and
    // their checked state then is the one state of the switch.
    struct ViewActions {
        QAction* fixedStub = nullptr;
        QAction* autoHeightHeader = nullptr;
        QAction* autoWidthTable = nullptr;
        QAction* wordWrap = nullptr;
        QAction* referenceTree = nullptr;
    };
    void setViewActions(const ViewActions& actions);
    const ViewActions& viewActions() const { return actions_; }

    // Called inside the catch block of an error that a slot or event of the table met (the
    // editor shows it through its error handler); without it the error's text is shown.
    std::function<void()> FOnError;
    // Run by "Удалить некорректные строки отчета..." (the editor cleans every table).
    std::function<void()> FOnDeleteInvalidRecords;
    // Answers of the editor's navigator: the table shown is the first / last of all.
    std::function<bool()> FIsFirstTable;
    std::function<bool()> FIsLastTable;

    InputGridView* grid() const { return grid_; }
    InputGridView* frozenGrid() const { return frozen_; }
    BandedHeaderView* header() const { return header_; }
    QLabel* partLabel() const { return partLabel_; }
    QLabel* tableLabel() const { return tableLabel_; }
    QLabel* unitLabel() const { return unitLabel_; }
    // The context menu as it would open on the focused cell.
    QMenu* contextMenu();
    // Handles a key of the grid or its editor as the input table moves; true when used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

signals:
    // The text of an open cell editor changed.
    void editorChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class NavigationGrid;

    void handleTableEvent(int eventId, const platform::TUserEvent& event);
    void reportError() noexcept;
    void createLabels();
    void createViews();
    void connectViews();
    void buildHeader();
    void applyWidths();
    void fitValueColumns();
    int valueColumnWidth(int column, int width);
    void fitRows();
    void scrollToFirstColumn();
    void followOpeningLayout();
    void makeViewActions();
    static void showChecked(QAction* action, bool checked);
    void applyColumns();
    void applySpans();
    bool mergesColumn(int column) const;
    void modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void unmergeFocusedColumn(int column);
    void updateLabels();
    void refreshAfterChange();
    void focusCell(int record, int column);
    reports::GridCell currentCell() const;
    bool postOpenEditor();
    void applyNavigation(const reports::NavigationResult& result);
    void leaveTable(std::int64_t moveKey);
    void pageTable(std::int64_t moveKey);
    bool clearFocusedCell();
    void focusOpenEditor();
    bool handleClipboardKey(int key, Qt::KeyboardModifiers modifiers);
    void pasteClipboard();
    void undoPaste();
    void currentChanged(const QModelIndex& current, const QModelIndex& previous);
    void updateFrozenGeometry();
    void updateFrozenWidth();
    void syncFrozenColumns();
    int stubWidth() const;
    bool roomBesideStub() const;
    void columnResized(int column, int size);
    void fitColumns();
    void showContextMenu(const QPoint& position);
    void populateMenu(QMenu& menu);

    models::InputTableModel& model_;
    reports::TInputTable& table_;
    platform::IUserInteraction& ui_;
    platform::TEventSubscriber& events_;
    std::unique_ptr<NavigationGrid> navigationGrid_;
    std::unique_ptr<reports::InputTableNavigation> navigation_;
    std::unique_ptr<reports::TInputTablePaste> paste_;

    QLabel* partLabel_ = nullptr;
    QLabel* tableLabel_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    InputGridView* grid_ = nullptr;
    InputGridView* frozen_ = nullptr;
    BandedHeaderView* header_ = nullptr;
    BandedHeaderView* frozenHeader_ = nullptr;
    InputCellDelegate* delegate_ = nullptr;
    InputCellDelegate* frozenDelegate_ = nullptr;
    QMenu* menu_ = nullptr;
    std::unique_ptr<MergedSpans> spans_;

    int unmergedColumn_ = -1;
    int postingRecord_ = -1;
    bool fixedStub_ = false;
    bool autoHeightHeader_ = false;
    bool autoWidth_ = false;
    bool wordWrap_ = false;
    bool focusLastOnBuild_ = false;
    bool building_ = false;
    // A table just built follows its window's first layout back to the first column,
    // until the person scrolls, clicks or types in it.
    bool openingView_ = false;
    bool sizing_ = false;
    ViewActions actions_;
};

}  // namespace ovidat::ui
