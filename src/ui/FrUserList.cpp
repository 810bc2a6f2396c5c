/*
 * Access-management frame: the first tab shows the users, as a table or as cards over one shared
 * model and selection, above a TfrRightsList that follows the focused user; the second tab gets a
 * TfrFuncsOfRole on its first visit. The three stores own the data and open the dialogs; the frame
 * redraws from UserStore's list query after each load, edit or delete and writes table focus back
 * into that query. Layout, hidden fields and card mode are restored on construction and saved in
 * CloseDataSets.
 */
#include "ui/FrUserList.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "access/AccessRights.h"
#include "access/AccessWindowRules.h"
#include "app/DataBaseDataModule.h"
#include "models/RecordTableModel.h"
#include "ui/FrFuncsOfRole.h"
#include "ui/FrRightsList.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kStateName = "TfrUserList";
constexpr const char* kUsersSection = "Users";
constexpr int kCardWidth = 280;
constexpr int kCardPadding = 6;

// A user drawn as a card: one "field: value" line per visible field.
class UserCardDelegate : public QStyledItemDelegate {
public:
    // Holds a reference to the frame's hidden-field set, so toggling a field changes what is
    // painted with no hand-off.
    UserCardDelegate(const QSet<int>& hidden, QObject* parent) : QStyledItemDelegate(parent), hidden_(hidden) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const models::RecordTableModel*>(index.model());
        // Inset by 2 pixels each side so adjacent cards keep a gap; selected cards use the
        // highlight colours.
        const QRect card = option.rect.adjusted(2, 2, -2, -2);
        painter->save();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->fillRect(card, selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(option.palette.mid().color());
        painter->drawRect(card);
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        const int line = option.fontMetrics.height();
        int y = card.top() + kCardPadding;
        // One line per column not in the hidden set, elided at the right to the card width; the
        // order is the model's, not that of the table's moved header sections.
        for (int column = 0; column < model->columnCount(); ++column) {
            if (hidden_.contains(column)) continue;
            const QString text =
                model->header(column) + QStringLiteral(": ") + model->index(index.row(), column).data().toString();
            const QRect row(card.left() + kCardPadding, y, card.width() - 2 * kCardPadding, line);
            painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, row.width()));
            y += line;
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Height counts visible fields, at least one line, plus padding and the 4-pixel inset.
        // Example: 7 columns with 2 hidden and a 16-pixel font give 5*16+12+4 = 96 pixels by 280.
        const int lines = std::max(1, index.model()->columnCount() - static_cast<int>(hidden_.size()));
        return {kCardWidth, lines * option.fontMetrics.height() + 2 * kCardPadding + 4};
    }

private:
    const QSet<int>& hidden_;
};

QTableView* makeUserTable(models::RecordTableModel* model, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setObjectName(QStringLiteral("userTable"));
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Movable sections let columns be reordered; the saved header state keeps that order.
    table->horizontalHeader()->setSectionsMovable(true);
    return table;
}

}  // namespace

// The dialogs are declared before the stores, and users_ and roles_ before rights_, so each store
// receives references to members already constructed.
TfrUserList::TfrUserList(access::AccessContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      userDialog_(this),
      roleDialog_(this),
      selectDialog_(this),
      scopeDialog_(this),
      users_(context, userDialog_),
      roles_(context, roleDialog_, selectDialog_),
      rights_(context, users_, roles_, selectDialog_, scopeDialog_)
{
    setObjectName(QString::fromLatin1(kStateName));
    tabs_ = new QTabWidget(this);
    tabs_->addTab(buildUsersTab(), qs(access::kTabUsersAndRights));
    // The roles page starts empty with just a layout; tabChanged adds the role frame.
    auto* rolesPage = new QWidget(tabs_);
    auto* rolesLayout = new QVBoxLayout(rolesPage);
    rolesLayout->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(rolesPage, qs(access::kTabRoles));
    tabs_->tabBar()->setToolTip(qs(access::kTabSwitchHint));
    auto* hint = new QLabel(qs(access::kTabSwitchHint), this);
    hint->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_, 1);
    layout->addWidget(hint);
    // Ctrl+Tab cycles the tabs, wrapping from the last to the first, while focus is anywhere
    // inside this frame.
    auto* nextTab = new QAction(this);
    nextTab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    nextTab->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(nextTab);
    connect(nextTab, &QAction::triggered, this,
            [this] { tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % tabs_->count()); });
    connect(tabs_, &QTabWidget::currentChanged, this, &TfrUserList::tabChanged);
    setMinimumHeight(600);
    // Runs after both tabs exist because it needs the table, splitter and model columns.
    restoreViewState();
    updateCommands();
}

TfrUserList::~TfrUserList() = default;

QWidget* TfrUserList::buildUsersTab()
{
    auto* page = new QWidget(tabs_);
    auto* bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildCommands(bar);
    // An empty table first gives the model its columns before any user is loaded, which
    // restoreViewState and the field menu rely on.
    userModel_ = new models::RecordTableModel(this);
    userModel_->setTable(access::UserListTable({}));
    table_ = makeUserTable(userModel_, page);
    cards_ = new QListView(page);
    cards_->setObjectName(QStringLiteral("userCards"));
    cards_->setModel(userModel_);
    // Sharing the table's selection model makes selection and current row one state for both
    // views, so the currentChanged connection below covers either.
    cards_->setSelectionModel(table_->selectionModel());
    cards_->setFlow(QListView::LeftToRight);
    cards_->setWrapping(true);
    cards_->setResizeMode(QListView::Adjust);
    cards_->setSpacing(4);
    cards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cards_->setItemDelegate(new UserCardDelegate(hiddenFields_, cards_));
    stack_ = new QStackedWidget(page);
    stack_->addWidget(table_);
    stack_->addWidget(cards_);
    rightsList_ = new TfrRightsList(rights_, context_, page);
    splitter_ = new QSplitter(Qt::Vertical, page);
    splitter_->addWidget(stack_);
    splitter_->addWidget(rightsList_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(splitter_, 1);
    // Enter goes through eventFilter and a double-click triggers edit, but only while edit is
    // enabled.
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{table_, cards_}) {
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            if (edit_->isEnabled()) edit_->trigger();
        });
    }
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { userFocusChanged(current); });
    return page;
}

void TfrUserList::buildCommands(QToolBar* toolBar)
{
    add_ = toolBar->addAction(QStringLiteral("Добавить"));
    edit_ = toolBar->addAction(QStringLiteral("Редактировать"));
    delete_ = toolBar->addAction(QStringLiteral("Удалить"));
    toolBar->addSeparator();
    view_ = toolBar->addAction(QStringLiteral("Вид"));
    view_->setCheckable(true);
    fields_ = new QToolButton(toolBar);
    fields_->setText(QStringLiteral("Поля"));
    fields_->setPopupMode(QToolButton::InstantPopup);
    fields_->setMenu(new QMenu(fields_));
    toolBar->addWidget(fields_);
    toolBar->addSeparator();
    refresh_ = toolBar->addAction(QStringLiteral("Обновить"));
    connect(add_, &QAction::triggered, this, [this] { editUser(-1); });
    connect(edit_, &QAction::triggered, this, [this] { editUser(focusedUserId()); });
    connect(delete_, &QAction::triggered, this, [this] { deleteUser(); });
    connect(view_, &QAction::toggled, this, [this](bool cards) { setCardView(cards); });
    // Rebuilt on each opening so the checks reflect the current hidden set.
    connect(fields_->menu(), &QMenu::aboutToShow, this, [this] { fillFieldsMenu(); });
    connect(refresh_, &QAction::triggered, this, [this] { RefreshUsers(); });
}

void TfrUserList::fillFieldsMenu()
{
    QMenu* menu = fields_->menu();
    menu->clear();
    menu->addSection(qs(access::UserListFieldsCaption(isCardView())));
    for (int field = 0; field < userModel_->columnCount(); ++field) {
        QAction* action = menu->addAction(userModel_->header(field));
        action->setCheckable(true);
        action->setChecked(!hiddenFields_.contains(field));
        connect(action, &QAction::toggled, this, [this, field](bool visible) { setFieldVisible(field, visible); });
    }
}

bool TfrUserList::isCardView() const
{
    return stack_->currentWidget() == cards_;
}

void TfrUserList::setCardView(bool cards)
{
    stack_->setCurrentWidget(cards ? static_cast<QWidget*>(cards_) : table_);
    // Keeps the toggle in step when called from restoreViewState; from the toggled signal it
    // already matches, so no second toggle follows.
    if (view_->isChecked() != cards) view_->setChecked(cards);
    const QString hint = qs(access::UserListViewHint(cards));
    view_->setToolTip(hint);
    view_->setStatusTip(hint);
    stack_->currentWidget()->setFocus();
}

void TfrUserList::setFieldVisible(int field, bool visible)
{
    if (field < 0 || field >= userModel_->columnCount()) return;
    if (visible) {
        hiddenFields_.remove(field);
    } else {
        hiddenFields_.insert(field);
    }
    table_->setColumnHidden(field, !visible);
    // Cards are relaid out because their size hint depends on how many fields are hidden.
    cards_->doItemsLayout();
    cards_->viewport()->update();
}

void TfrUserList::OnShowFrame()
{
    // Loads only on the first showing; later showings keep the current list.
    if (loaded_) return;
    loaded_ = true;
    try {
        // A load failure is reported through the context, and the list is still drawn from
        // whatever the store holds.
        users_.RefreshUserList(-1);
    } catch (...) {
        context_.showCurrentError();
    }
    showUsers();
}

void TfrUserList::CloseDataSets()
{
    saveViewState();
    users_.CloseUserList();
    roles_.CloseRoleList();
}

void TfrUserList::RefreshUsers()
{
    try {
        // Passes the focused id so the store can keep focus on the same user after reloading.
        users_.RefreshUserList(focusedUserId());
    } catch (...) {
        context_.showCurrentError();
    }
    showUsers();
}

// Draws the store's user list and focus; the rights follow the focused user.
void TfrUserList::showUsers()
{
    // While set, userFocusChanged ignores the current-row changes caused by replacing the table,
    // so focus comes from the store instead of being written back to it.
    showing_ = true;
    const auto& list = users_.UserListQuery();
    userModel_->setTable(access::UserListTable(list.rows()));
    for (int field = 0; field < userModel_->columnCount(); ++field) {
        // Reapplied after each replacement so the table's hidden columns match hiddenFields_.
        table_->setColumnHidden(field, hiddenFields_.contains(field));
    }
    if (list.focusedIndex() >= 0) table_->setCurrentIndex(userModel_->index(list.focusedIndex(), 0));
    showing_ = false;
    // The rights list is updated once, after the redraw, with the store's focused user.
    rightsList_->setUser(focusedUserId());
    updateCommands();
}

void TfrUserList::updateCommands()
{
    // Add, edit and delete follow the connection and the focused user; refresh needs only the
    // connection.
    const auto state = access::UserListCommandState(context_.connected(), users_.UserListQuery().focused());
    add_->setEnabled(state.add);
    edit_->setEnabled(state.edit);
    delete_->setEnabled(state.remove);
    refresh_->setEnabled(context_.connected());
}

void TfrUserList::userFocusChanged(const QModelIndex& current)
{
    if (showing_) return;
    // Focus goes into the store first, so focusedUserId and the commands read the new user.
    users_.UserListQuery().focus(current.row());
    rightsList_->setUser(focusedUserId());
    updateCommands();
}

void TfrUserList::tabChanged(int index)
{
    // Roles renamed or deleted on the other tab change the rights shown here.
    if (index == 0) rightsList_->rebuild();
    // The role frame is created and filled only on the first visit to the second tab.
    if (index != 1 || rolesFrame_ != nullptr) return;
    QWidget* page = tabs_->widget(1);
    rolesFrame_ = new TfrFuncsOfRole(roles_, context_, page);
    page->layout()->addWidget(rolesFrame_);
    rolesFrame_->refresh();
}

std::int64_t TfrUserList::focusedUserId() const
{
    const auto* user = users_.UserListQuery().focused();
    return user != nullptr ? user->ID_USER : -1;
}

void TfrUserList::editUser(std::int64_t userId)
{
    // The store handles the edit; the list is then redrawn and focus returned to the visible view.
    users_.EditUserListById(userId);
    showUsers();
    stack_->currentWidget()->setFocus();
}

void TfrUserList::deleteUser()
{
    const std::int64_t userId = focusedUserId();
    if (userId == -1) return;
    users_.DeleteUserListById(userId);
    showUsers();
}

bool TfrUserList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter and Return are consumed even while edit is disabled, so the views never receive
        // them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (edit_->isEnabled()) edit_->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrUserList::restoreViewState()
{
    const ViewState state(kStateName);
    // Empty data means nothing was saved, so the default layout stays.
    const QByteArray header = state.readBytes(kUsersSection, "Header");
    if (!header.isEmpty()) table_->horizontalHeader()->restoreState(header);
    const QByteArray split = state.readBytes(kUsersSection, "Splitter");
    if (!split.isEmpty()) splitter_->restoreState(split);
    // One bit per field, bit n meaning field n hidden. Example: a stored 5 hides fields 0 and 2;
    // saveViewState builds the same mask.
    const int hidden = state.readNumber(kUsersSection, "HiddenFields", 0);
    for (int field = 0; field < userModel_->columnCount(); ++field) {
        if ((hidden & (1 << field)) != 0) setFieldVisible(field, false);
    }
    // Called even for false so the toggle's tooltip and the focus get set.
    setCardView(state.readFlag(kUsersSection, "CardView", false));
}

void TfrUserList::saveViewState()
{
    ViewState state(kStateName);
    state.writeBytes(kUsersSection, "Header", table_->horizontalHeader()->saveState());
    state.writeBytes(kUsersSection, "Splitter", splitter_->saveState());
    int hidden = 0;
    for (const int field : hiddenFields_) hidden |= 1 << field;
    state.writeNumber(kUsersSection, "HiddenFields", hidden);
    state.writeFlag(kUsersSection, "CardView", isCardView());
}

std::unique_ptr<TfrmCommon> CreateUserListWindow(app::TDataBaseDataModule& dataModule, QWidget* parent)
{
    // Without the administer-rights function no window is built and the caller gets nullptr.
    if (!dataModule.accessRights().IsAccessExist(access::kFuncAdministerRights, "", true)) return nullptr;
    TfrmCommon::Options options;
    options.sizeable = true;
    options.AVisibleBar = false;
    options.AIsClosedDSBeforeCloseFrame = true;
    options.ACaption = qs(access::kCaptionUserList);
    options.ANameForm = QString::fromLatin1(access::kNameUserList);
    auto& context = dataModule.accessContext();
    auto host = std::make_unique<TfrmCommon>(parent, options,
                                             [&context](QWidget* owner) { return new TfrUserList(context, owner); });
    host->setVisibleEditModeIndicator(true);
    return host;
}

bool ShowUserListWindow(app::TDataBaseDataModule& dataModule, QWidget* parent)
{
    auto host = CreateUserListWindow(dataModule, parent);
    if (!host) return false;
    host->exec();
    // After the modal run the user list is closed, whatever the dialog result.
    static_cast<TfrUserList*>(host->frame())->userStore().CloseUserList();
    return true;
}

}  // namespace ovidat::ui
