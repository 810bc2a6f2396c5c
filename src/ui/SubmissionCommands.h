#pragma once

#include <QObject>
#include <string>

class QAction;
class QWidget;

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmHistoryReport;
class TfrmTemplateList;

// "Отправить" and "Квитанция" of the report tool bar, and "Квитанция" of the history
// window. Owned by the main window, which places and enables the actions by their rules.
class SubmissionCommands : public QObject {
    Q_OBJECT
public:
    SubmissionCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    QAction* sendAction() const { return send_; }
    QAction* ticketAction() const { return ticket_; }

private:
    void sendCurrentReport();
    void extendHistory(TfrmHistoryReport& history);

    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    QAction* send_ = nullptr;
    QAction* ticket_ = nullptr;
};

// Shows a stored ticket in the ticket window, modally.
void ShowTicketWindow(QWidget* parent, const std::string& ticket, bool visibleDetailing);

}  // namespace ovidat::ui
