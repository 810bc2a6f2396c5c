/*
 * Wires the report tool bar's "Отправить" and "Квитанция" and the history window's "Квитанция"
 * into the data module, and shows or prints stored tickets. The constructor builds the actions and
 * installs hooks in the data module's ticket and crypto services: a viewer that opens the ticket
 * window, a source for the history's focused version and a detailing test. The destructor clears
 * those hooks again. Sending refreshes the report list and sends under a busy cursor while the
 * grid keeps its position. Viewing a ticket copies the chosen version first, then re-reads the
 * list or history to find it again after a ticket is stored.
 */
#include "ui/SubmissionCommands.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QStyle>

#include "app/DataBaseDataModule.h"
#include "app/MainWindowRules.h"
#include "platform/UserInteraction.h"
#include "common/XmlDocument.h"
#include "templates/FormTemplate.h"
#include "ui/FrmHistoryReport.h"
#include "ui/FrmProtocolControl.h"
#include "ui/FrmShowTicket.h"
#include "ui/FrmTemplateList.h"
#include "workflow/TicketPrint.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::ui {
namespace {

// A busy cursor for the span of a command, restored on every path.
class BusyCursor {
public:
    // The override cursors form a stack, so each constructor's push is matched by exactly one pop
    // in the destructor, even when the command throws.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Whether the current template has a detailing reference list.
bool templateHasDetailing(app::TDataBaseDataModule& dataModule)
{
    auto& store = dataModule.reportStore();
    // No stored document for the current template counts as no detailing.
    const auto document = workflow::LoadStoredTemplate(store, store.currentTemplateId());
    if (!document) return false;
    templates::TFormTemplate form;
    form.OpenDataPacket(*document);
    // -1 is the form's value for no detailing list, so any other id means the detailing columns
    // are offered.
    return form.IdRefLstDetailing() != -1;
}

}  // namespace

void ShowTicketWindow(QWidget* parent, const std::string& ticket, bool visibleDetailing, const TicketWindowLinks& links)
{
    // The parsed ticket lives on this stack frame and the window only gets its address, so it must
    // outlive exec().
    reports::TTicket data;
    data.OpenDataPacket(common::XmlDocument::parse(ticket));
    TfrmShowTicket window(parent);
    window.setVisibleDetailing(visibleDetailing);
    window.setXMLTicket(&data);
    // Both handlers capture the window and the links by reference, which holds only because exec()
    // blocks until the window closes.
    if (links.print) window.setPrintHandler([&window, &links] { links.print(&window); });
    if (links.signature) window.setSignatureHandler([&window, &links] { links.signature(&window); });
    window.exec();
}

void PrintTicket(QWidget* owner, platform::IUserInteraction& ui, const std::string& ticket, bool visibleDetailing)
{
    std::string html;
    try {
        // A ticket that cannot be turned into HTML shows the error and opens no protocol window.
        html = workflow::GenerateTicket(ticket, visibleDetailing);
    } catch (const std::exception& error) {
        platform::showError(ui, error.what());
        return;
    }
    TfrmProtocolControl window(ui, owner, TfrmProtocolControl::Mode::Ticket);
    window.ShowProtocol(html, true);
    window.ShowModal();
}

SubmissionCommands::SubmissionCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : QObject(&window), window_(window), dataModule_(dataModule)
{
    QStyle* style = window.style();
    // The actions are parented to the main window, not to this object, so they are deleted with
    // it.
    send_ = new QAction(style->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Отправить"), &window);
    ticket_ = new QAction(style->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Квитанция"), &window);
    send_->setStatusTip(QStringLiteral("Отправка отчета на принимающий центр"));
    ticket_->setStatusTip(QStringLiteral("Квитанция о приеме отчета в обработку"));
    auto& tickets = dataModule_.tickets();
    dataModule_.crypto().setSignatureDialog(&signatureDialog_);
    tickets.setViewer([this](const std::string& ticket, bool visibleDetailing) {
        // The ticket window opens over whichever window is active, for example the history, and
        // falls back to the main window.
        QWidget* parent = QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : &window_;
        TicketWindowLinks links;
        // The ticket text and flag are captured by value because the print link may run after this
        // viewer call has returned.
        links.print = [this, ticket, visibleDetailing](QWidget* owner) {
            PrintTicket(owner, dataModule_.reportStore().context().ui, ticket, visibleDetailing);
        };
        links.signature = [this](QWidget* owner) { dataModule_.ShowDlgAboutSignTicket(owner); };
        ShowTicketWindow(parent, ticket, visibleDetailing, links);
    });
    // The signature link means the history's version while the history is open.
    tickets.setCurrentVersion([this]() -> std::optional<reports::ReportVersionRow> {
        // history_ is a QPointer, so it reads null once the history window is destroyed, and the
        // hook then gives no version.
        if (history_ == nullptr || history_->focusedVersion() == nullptr) return std::nullopt;
        return *history_->focusedVersion();
    });
    tickets.setDetailing([this] { return templateHasDetailing(dataModule_); });
    connect(send_, &QAction::triggered, this, [this] {
        // Triggering a disabled action does nothing.
        if (send_->isEnabled()) sendCurrentReport();
    });
    connect(ticket_, &QAction::triggered, this, [this] {
        const auto* report = dataModule_.reportStore().currentReport();
        if (!ticket_->isEnabled() || report == nullptr) return;
        // The row is copied before anything runs, since the refresh below can replace the store's
        // current report.
        const reports::ReportVersionRow chosen = *report;
        window_.runKeepingReportPosition([this, chosen] {
            dataModule_.tickets().LoadAndViewTicket(chosen, [this, chosen]() -> std::optional<reports::ReportVersionRow> {
                auto& store = dataModule_.reportStore();
                // After a ticket is stored the list is re-read, and the version is returned only
                // when the current report is still the same ID_RPTI; otherwise the callback gives
                // nothing.
                store.RefreshReportList(true);
                const auto* reread = store.currentReport();
                if (reread == nullptr || reread->ID_RPTI != chosen.ID_RPTI) return std::nullopt;
                return *reread;
            });
        });
    });
    window.addReportAction(app::ReportCommand::Send, send_);
    window.addReportAction(app::ReportCommand::Ticket, ticket_);
    // The history window calls this each time it is built, so each history gets its own
    // "Квитанция".
    window.extendHistoryWindow([this](TfrmHistoryReport& history) { extendHistory(history); });
}

SubmissionCommands::~SubmissionCommands()
{
    // The hooks capture this object, so they are cleared before it is gone and the data module
    // cannot call into freed memory.
    dataModule_.crypto().setSignatureDialog(nullptr);
    dataModule_.tickets().setCurrentVersion(nullptr);
    dataModule_.tickets().setViewer(nullptr);
}

void SubmissionCommands::sendCurrentReport()
{
    // NotSent stays the result when the list refresh or the send throws out of the lambda.
    workflow::SubmissionResult result = workflow::SubmissionResult::NotSent;
    window_.runKeepingReportPosition([this, &result] {
        BusyCursor busy;
        // The list is re-read first, so the send works on the stored state of the report rather
        // than on a stale row.
        dataModule_.reportStore().RefreshReportList(true);
        result = dataModule_.SendCurrentReport();
    });
    // An applied application update closes the main window.
    if (result == workflow::SubmissionResult::UpdateApplied) window_.close();
}

// The history window's "Квитанция": the version focused there; the history is re-read
// when a ticket was stored.
void SubmissionCommands::extendHistory(TfrmHistoryReport& history)
{
    history_ = &history;
    auto* action = new QAction(QStringLiteral("Квитанция"), &history);
    action->setStatusTip(QStringLiteral("Квитанция о приеме отчета в обработку"));
    // The history is the connection's context, so the slot is dropped together with the history
    // window.
    connect(action, &QAction::triggered, &history, [this, &history, action] {
        const reports::ReportVersionRow* version = history.focusedVersion();
        if (!action->isEnabled() || version == nullptr) return;
        const reports::ReportVersionRow chosen = *version;
        dataModule_.tickets().LoadAndViewTicket(chosen, [this, &history, chosen]() -> std::optional<reports::ReportVersionRow> {
            history.RefreshHistory();
            window_.RefreshReportList();
            // A history row matches only by both ID_RPTI and DATE_RPTI, since the versions of one
            // report share ID_RPTI.
            for (const auto& row : dataModule_.reportStore().history())
                if (row.ID_RPTI == chosen.ID_RPTI && row.DATE_RPTI == chosen.DATE_RPTI) return row;
            return std::nullopt;
        });
    });
    history.addAction(app::HistoryCommand::Ticket, action);
}

}  // namespace ovidat::ui
