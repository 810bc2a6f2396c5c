#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmHistoryReport;
class TfrmTemplateList;

// "Состояние", "Согласовать" and "Результаты" of the report tool bar, and "Результаты" of
// the history window. Owned by the main window, which places, shows and enables the actions
// by their rules (hidden in personal mode); the first two keep the report grid's position.
class ReportStateCommands : public QObject {
    Q_OBJECT
public:
    ReportStateCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    QAction* stateAction() const { return state_; }
    QAction* coordinateAction() const { return coordinate_; }
    QAction* resultsAction() const { return results_; }

private:
    void extendHistory(TfrmHistoryReport& history);

    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    QAction* state_ = nullptr;
    QAction* coordinate_ = nullptr;
    QAction* results_ = nullptr;
};

// The commands on the report current in the data module's report list.
// "Состояние": the state dialog preset with the report's state; with OK the move to the
// chosen state, after the report checks. True when the state was written.
bool RunChangeStateCommand(QWidget* parent, app::TDataBaseDataModule& dataModule);
// "Согласовать": the current user's decision on the version. True when it was stored.
bool RunCoordinateCommand(QWidget* parent, app::TDataBaseDataModule& dataModule);
// "Результаты": with function 6, the coordination results of the version.
void RunCoordinationResultsCommand(QWidget* parent, app::TDataBaseDataModule& dataModule);

}  // namespace ovidat::ui
