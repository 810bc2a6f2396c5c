#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "ui/DlgSignatureInfo.h"

class QAction;
class QWidget;

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app
namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::ui {

class TfrmHistoryReport;
class TfrmTemplateList;

// "Отправить" and "Квитанция" of the report tool bar, and "Квитанция" of the history
// window. Owned by the main window, which places and enables the actions by their rules.
class SubmissionCommands : public QObject {
    Q_OBJECT
public:
    SubmissionCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);
    ~SubmissionCommands() override;

    QAction* sendAction() const { return send_; }
    QAction* ticketAction() const { return ticket_; }

private:
    void sendCurrentReport();
    void extendHistory(TfrmHistoryReport& history);

    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    QAction* send_ = nullptr;
    QAction* ticket_ = nullptr;
    QPointer<TfrmHistoryReport> history_;
    SignatureDialog signatureDialog_;
};

// What the ticket window's two links do: "Вывести на печать" and "Квитанция подписана ЭЦП ".
struct TicketWindowLinks {
    std::function<void(QWidget* window)> print;
    std::function<void(QWidget* window)> signature;
};

// Shows a stored ticket in the ticket window, modally.
void ShowTicketWindow(QWidget* parent, const std::string& ticket, bool visibleDetailing,
                      const TicketWindowLinks& links = {});
// "Вывести на печать": the protocol window in ticket mode with the ticket's printed form,
// modal over the ticket window.
void PrintTicket(QWidget* owner, platform::IUserInteraction& ui, const std::string& ticket, bool visibleDetailing);

}  // namespace ovidat::ui
