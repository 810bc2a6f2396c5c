#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "workflow/editor/PartsAndTablesNavigator.h"
#include "workflow/editor/ReportEditorSession.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QSplitter;
class QModelIndex;
class QTabWidget;
class QTableView;
class QToolBar;

namespace ovidat::models {
class InputTableModel;
class LiveFailureModel;
}
namespace ovidat::controls {
struct CheckPlace;
}
namespace ovidat::reports {
class TInputTable;
}  // namespace ovidat::reports

namespace ovidat::workflow {
class InputTableLink;
class LiveControlLink;
}  // namespace ovidat::workflow

namespace ovidat::ui {

class FrReportPersons;
class TfrDI_InputTable;
class TfrDI_NavPartsAndTables;
class TfrmProtocolControl;

// The report editor ("Редактирование отчета" / "Просмотр отчета"): the navigator of parts
// and tables with the input table, the responsible person and the comment; saving,
// autosave, the closing question and the control run with its protocol window. It draws
// a ReportEditorSession and forwards the user's commands to it.
class TfrmEditReport : public QDialog {
    Q_OBJECT

public:
    TfrmEditReport(workflow::ReportEditorSession& session, platform::TEventSubscriber& bus, QWidget* parent = nullptr);
    ~TfrmEditReport() override;

    // Focuses the first table of the first part (the input table builds it).
    void showFirstTable();

    workflow::ReportEditorSession& session() { return session_; }
    workflow::PartsAndTablesNavigator& navigator() { return navigator_; }
    TfrDI_NavPartsAndTables* navigatorView() const { return navigatorView_; }
    QTabWidget* tabs() const { return tabs_; }
    QPlainTextEdit* commentEdit() const { return comment_; }
    FrReportPersons* personsFrame() const { return persons_; }
    QListWidget* cbControlLevel() const { return cbControlLevel_; }
    QCheckBox* cbOptionalExpr() const { return cbOptionalExpr_; }
    QCheckBox* cbStepByStepFormula() const { return cbStepByStepFormula_; }
    QCheckBox* autosaveBox() const { return autosave_; }
    QSpinBox* autosaveInterval() const { return autosaveMinutes_; }
    QSlider* fontSize() const { return fontSize_; }
    const QTimer& autosaveTimer() const { return timer_; }
    TfrmProtocolControl* protocolWindow() const { return protocol_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* editModeLabel() const { return editMode_; }
    QWidget* dataPage() const { return dataPage_; }
    TfrDI_InputTable* inputFrame() const { return inputFrame_; }
    reports::TInputTable& inputTable() { return *inputTable_; }
    models::InputTableModel* inputModel() const { return inputModel_; }
    // "Удалить некорректные строки отчета...": every table in navigator order.
    void deleteInvalidRowsInAllTables();

    // Opens the table of a place on the data tab and focuses its cell (or its row, or the
    // graph's column); false when the table cannot be left or the place is in no table.
    // The protocol window and the panel of the control while typing use it.
    bool openPlace(const controls::CheckPlace& place);
    // The control while typing (FrmEditReportLive.cpp): the option, the panel of failures.
    QCheckBox* cbLiveControl() const { return cbLiveControl_; }
    workflow::LiveControlLink& liveLink() { return *liveLink_; }
    models::LiveFailureModel* liveModel() const { return liveModel_; }
    QTableView* liveList() const { return liveList_; }
    QLabel* liveSummary() const { return liveSummary_; }
    // Builds the control again now when the report's rows changed (the window does it
    // after every change of the grid, once the change is over).
    void refreshLiveControl();

    QAction* actSaveReport = nullptr;
    QAction* actPriorTable = nullptr;
    QAction* actNextTable = nullptr;
    QAction* actFixedStub = nullptr;
    QAction* actClose = nullptr;
    QAction* actControlReport = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExport = nullptr;
    QAction* actShowingTableNav = nullptr;
    QAction* actWordWrapCells = nullptr;
    QAction* actAutoHeightHeader = nullptr;
    QAction* actDecreaseFont = nullptr;
    QAction* actIncreaseFont = nullptr;
    QAction* actRefViewType = nullptr;
    // "Автоподбор по ширине окна" of the status bar.
    QAction* actAutoWidthTable = nullptr;

public slots:
    bool saveReport();
    void runControl();
    // "Просмотр": the printed copy in the preview window, or the external viewer
    // (FrmEditReportPrinting.cpp).
    void printCopy();
    // "Экспорт": the printed copy straight into an xlsx or doc file.
    bool exportCopy();
    void updateActions();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The hint of "Просмотр" after the external print module's settings.
    std::string PrintActionHint();
    QAction* makeAction(const QString& caption, const QString& hint, bool checkable = false);
    void buildToolBar();
    QWidget* buildDataPage();
    QWidget* buildCommentPage();
    QWidget* buildControlBox();
    void buildStatusBar(QWidget* host);
    void applyButtonCaptions();
    void fitNavigatorWidth();
    void connectSession();
    void showTab(workflow::EditorTab tab);
    void restartAutosave();
    void applyFontSize(int position);
    void restoreView();
    void saveView();
    QWidget* buildInputTable(QWidget* parent);
    void connectInputTable();
    QWidget* buildLivePanel(QWidget* parent);
    void connectLiveControl();
    void liveControlChanged();
    std::optional<std::vector<std::int32_t>> liveLevels() const;
    void openLiveFailure(const QModelIndex& index);
    void openProtocolPlace(const QString& link);
    void tabChosen(int index);
    bool mayLeaveTab(int index);
    void moveTable(bool forward);
    // Runs the work of a slot; an error is shown through the error handler and never
    // reaches Qt (the window stays open with its data).
    template <class Work>
    void guarded(Work&& work)
    {
        try {
            work();
        } catch (...) {
            session_.ShowCurrentError();
        }
    }

    workflow::ReportEditorSession& session_;
    platform::TEventSubscriber& bus_;
    workflow::PartsAndTablesNavigator navigator_;
    QToolBar* bar_ = nullptr;
    QLabel* title_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QSplitter* splitter_ = nullptr;
    TfrDI_NavPartsAndTables* navigatorView_ = nullptr;
    QWidget* dataPage_ = nullptr;
    std::unique_ptr<reports::TInputTable> inputTable_;
    std::unique_ptr<workflow::InputTableLink> inputLink_;
    std::unique_ptr<workflow::LiveControlLink> liveLink_;  // goes before the table it follows
    models::LiveFailureModel* liveModel_ = nullptr;
    QTableView* liveList_ = nullptr;
    QLabel* liveSummary_ = nullptr;
    QCheckBox* cbLiveControl_ = nullptr;
    QTimer liveTimer_;
    models::InputTableModel* inputModel_ = nullptr;
    TfrDI_InputTable* inputFrame_ = nullptr;
    QLabel* tableCaption_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    FrReportPersons* persons_ = nullptr;
    QListWidget* cbControlLevel_ = nullptr;
    QCheckBox* cbOptionalExpr_ = nullptr;
    QCheckBox* cbStepByStepFormula_ = nullptr;
    QCheckBox* autosave_ = nullptr;
    QSpinBox* autosaveMinutes_ = nullptr;
    QSlider* fontSize_ = nullptr;
    QLabel* editMode_ = nullptr;
    TfrmProtocolControl* protocol_ = nullptr;
    QTimer timer_;
    bool loadingComment_ = false;
    int storedNavigatorWidth_ = 0;  // the list width the person chose; 0: fit the captions
    int shownTab_ = 0;
};

}  // namespace ovidat::ui
