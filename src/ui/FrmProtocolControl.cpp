/*
 * Builds a top-level window that shows a control protocol's HTML in a read-only browser under a
 * toolbar, and turns the toolbar buttons into protocol events, printing or saving. ShowProtocol
 * stores the page and its verdict, and enables Print and Save only for a non-empty page. ShowModal
 * runs a local event loop that closeEvent quits. Links starting with "place:" become placeChosen
 * on a double click, seen through the viewport filter, or on keyboard activation; the activation a
 * single click causes is swallowed through clickedLink_. Geometry is stored under the window's
 * name and kept inside the screen on the first show.
 */
#include "ui/FrmProtocolControl.h"

#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "platform/EventSubscriber.h"
#include "controls/ProtocolFile.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"
#include "workflow/TicketPrint.h"

namespace ovidat::ui {

namespace {
constexpr const char* kWindowName = "TfrmProtocolControl";
}

TfrmProtocolControl::TfrmProtocolControl(platform::IUserInteraction& ui, QWidget* owner, Mode mode)
    : QWidget(owner, Qt::Window),
      ui_(ui),
      mode_(mode),
      name_(QString::fromLatin1(mode == Mode::Ticket ? workflow::kTicketPrintWindowName : kWindowName))
{
    setObjectName(name_);
    setWindowTitle(mode == Mode::Ticket ? QString::fromUtf8(workflow::kTicketPrintCaption)
                                        : QStringLiteral("Протокол контроля"));
    auto* layout = new QVBoxLayout(this);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bbRefresh_ = addAction(QStringLiteral("Получить"), QStringLiteral("Получить протокол контроля заново"));
    bbPrint_ = addAction(QStringLiteral("Печать"), QStringLiteral("Печать протокола контроля"));
    bbSave_ = addAction(QStringLiteral("Сохранить"), QStringLiteral("Сохранить протокол контроля в файл"));
    bbDegree_ = addAction(QStringLiteral("Рекомендательные формулы"), QStringLiteral("Рекомендательные формулы"));
    bbDegree_->setCheckable(true);
    bbDegree_->setVisible(false);
    bbStepByStepOn_ = addAction(QStringLiteral("Пошаговый разбор"), QStringLiteral("Пошаговый разбор формул контроля"));
    bbStepByStepOn_->setCheckable(true);
    autoRefresh_ = new QCheckBox(QStringLiteral("Обновлять автоматически"), bar_);
    bar_->addWidget(autoRefresh_);
    layout->addWidget(bar_);
    browser_ = new QTextBrowser(this);
    browser_->setReadOnly(true);
    browser_->setOpenLinks(false);
    // Entries that know their place link to it; a double click or Enter on the link (Tab
    // walks the links) asks the report editor to open the table there. A single click
    // only selects, as in the rest of the page.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // std::exchange reads and clears the flag in one step, so the one activation a mouse
        // release caused is swallowed and the next keyboard activation gets through.
        const bool byMouse = std::exchange(clickedLink_, false);
        const QString link = url.toString();
        if (!byMouse && link.startsWith(QStringLiteral("place:"))) emit placeChosen(link);
    });
    // The viewport is where mouse events land, so the filter sees releases and double clicks
    // before the browser turns them into anchorClicked.
    browser_->viewport()->installEventFilter(this);
    layout->addWidget(browser_);
    // Both stay off until ShowProtocol brings a non-empty page.
    bbPrint_->setEnabled(false);
    bbSave_->setEnabled(false);
    if (mode == Mode::Ticket) {
        // A ticket is only printed and saved; the control run's commands have no meaning here.
        bbRefresh_->setVisible(false);
        bbStepByStepOn_->setVisible(false);
        bbDegree_->setVisible(false);
        // The check box was added with addWidget, so it is shown and hidden through its own
        // toolbar action, which is found by asking the toolbar which widget each action holds.
        for (QAction* action : bar_->actions()) {
            if (bar_->widgetForAction(action) == autoRefresh_) action->setVisible(false);
        }
        setWindowIcon(QIcon());
    }

    connect(bbRefresh_, &QAction::triggered, this, &TfrmProtocolControl::refresh);
    connect(bbPrint_, &QAction::triggered, this, &TfrmProtocolControl::print);
    connect(bbSave_, &QAction::triggered, this, &TfrmProtocolControl::save);
    connect(bbDegree_, &QAction::triggered, this,
            [this](bool on) { controls::FireProtocolToggle(platform::kEventRecommendedFormulas, on, this); });
    connect(bbStepByStepOn_, &QAction::triggered, this,
            [this](bool on) { controls::FireProtocolToggle(platform::kEventStepByStepAnalysis, on, this); });
    // This is only the default size; restoreGeometry overrides it when a stored geometry exists,
    // and restored_ later stops placeOnScreen from centring over the owner.
    resize(760, 560);
    const ViewState state(name_.toStdString());
    restored_ = state.hasGeometry();
    state.restoreGeometry(*this);
}

TfrmProtocolControl::~TfrmProtocolControl()
{
    // Saved here as well as in closeEvent, so a window destroyed without being closed still stores
    // its place.
    ViewState(name_.toStdString()).saveGeometry(*this);
}

void TfrmProtocolControl::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    // The loop lives on this stack frame, so modalLoop_ points at it only while exec runs and
    // closeEvent can quit it; the pointer is reset before the frame ends.
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
}

bool TfrmProtocolControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != browser_->viewport()) return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    // Returning false everywhere leaves every event to the browser as well, so selection and link
    // activation keep working.
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
    const QString link = browser_->anchorAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!link.startsWith(QStringLiteral("place:"))) return false;
    // A double click emits at once; a release only marks that the activation it triggers comes
    // from the mouse.
    if (type == QEvent::MouseButtonDblClick)
        emit placeChosen(link);
    else {
        // The activation this release causes (synchronously) is ignored; nothing later.
        clickedLink_ = true;
        // The zero-delay timer clears the flag on the next pass of the event loop, so a release
        // that caused no activation cannot swallow a later Enter.
        QTimer::singleShot(0, this, [this] { clickedLink_ = false; });
    }
    return false;
}

QAction* TfrmProtocolControl::addAction(const QString& caption, const QString& hint)
{
    QAction* action = bar_->addAction(caption);
    action->setToolTip(hint);
    return action;
}

void TfrmProtocolControl::ShowProtocol(const std::string& html, bool verdict)
{
    html_ = html;
    verdict_ = verdict;
    browser_->setHtml(qs(html));
    // An empty page leaves nothing to print or save.
    bbPrint_->setEnabled(!html.empty());
    bbSave_->setEnabled(!html.empty());
}

void TfrmProtocolControl::setStepByStep(bool on)
{
    // setChecked emits toggled but not triggered, and only triggered is connected to the protocol
    // events, so nothing is fired here.
    bbStepByStepOn_->setChecked(on);
}

void TfrmProtocolControl::setRecommended(bool on)
{
    bbDegree_->setChecked(on);
}

bool TfrmProtocolControl::stepByStep() const
{
    return bbStepByStepOn_->isChecked();
}

bool TfrmProtocolControl::recommended() const
{
    return bbDegree_->isChecked();
}

void TfrmProtocolControl::refresh()
{
    controls::FireProtocolRefresh(this);
}

void TfrmProtocolControl::print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    // Prints the browser's document, that is, the page last given to ShowProtocol.
    browser_->document()->print(&printer);
}

bool TfrmProtocolControl::save()
{
    // Saves the stored HTML string, not the browser's rendering of it, and passes the result on.
    return controls::SaveProtocolHtml(ui_, html_);
}

void TfrmProtocolControl::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc closes the window; Esc with any modifier goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmProtocolControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placement runs on the first show only, so a later show keeps the window where the user left
    // it.
    if (placed_) return;
    placed_ = true;
    placeOnScreen();
}

// Over the owner when no place was stored, and always inside the screen's free area
// (the window frame included).
void TfrmProtocolControl::placeOnScreen()
{
    QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner != nullptr ? owner->screen() : this->screen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    // Before the window manager framed the window its frame is unknown: room is kept for
    // one, and the place is checked again once the frame is there.
    QSize frame = frameGeometry().size() - size();
    // A frame of zero or less on both sides means the window is not framed yet, so a fixed guess
    // stands in, and 250 ms later the placement runs again.
    if (frame.width() <= 0 && frame.height() <= 0) {
        frame = QSize(16, 48);
        QTimer::singleShot(250, this, [this] {
            // Runs again only once a real frame exists; otherwise the guess stays.
            if (frameGeometry().size() != size()) placeOnScreen();
        });
    }
    // Shrinks the client area so that client plus frame fits the free area; for example, a
    // 1366x728 free area with the guessed frame caps the window at 1350x680.
    resize(size().boundedTo(room.size() - frame));
    QRect outer(frameGeometry().topLeft(), size() + frame);
    // Centres over the owner only when nothing was restored, an owner exists and this is the first
    // placement, so the delayed re-check never centres it again.
    if (!restored_ && owner != nullptr && !placedOnce_) outer.moveCenter(owner->frameGeometry().center());
    placedOnce_ = true;
    // When the window is wider than the free area, the max makes the upper bound equal
    // room.left(), which pins it there. Example: room 0..1365, width 800, left 900: the bound is
    // 1365-800+1=566, so the window spans 566..1365.
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() - outer.width() + 1)));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() - outer.height() + 1)));
    // For a top-level window, move positions the frame's top-left corner, which is what outer
    // holds.
    move(outer.topLeft());
}

void TfrmProtocolControl::closeEvent(QCloseEvent* event)
{
    ViewState(name_.toStdString()).saveGeometry(*this);
    QWidget::closeEvent(event);
    // The loop is quit only after the close is handled, so ShowModal returns to a closed window.
    if (modalLoop_ != nullptr) modalLoop_->quit();
}

}  // namespace ovidat::ui
