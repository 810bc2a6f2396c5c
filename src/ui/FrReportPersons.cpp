/*
 * Edits a report's TUsers records in a QTableWidget, one row per stored record plus one for the
 * store's buffer while a new record is open. Cell edits flow from cellChanged into the store's
 * buffer and are posted as soon as the required fields are filled; Enter on the grid or focus
 * moving to another control posts through PostPending. Reload rebuilds every cell with loading_
 * raised so the cellChanged signals it causes are ignored. Adding and deleting go through the
 * store's Append, Cancel and Delete, then Reload, and tell the host through onModified.
 */
#include "ui/FrReportPersons.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/UserInteraction.h"
#include "reports/Users.h"
#include "workflow/editor/ReportEditorSession.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

namespace {
// Shown above the grid; its CRLF is turned into a plain newline before it reaches the label.
constexpr const char* kNotice =
    "Укажите лицо, ответственное за составление и представление первичных статистических данных.  \r\n"
    "Информацию об иных контактных лицах Вы можете заполнить во вкладке \"Комментарий\"";
constexpr const char* kAskDelete = "Удалить текущую запись";
}  // namespace

FrReportPersons::FrReportPersons(reports::TUsers& persons, platform::IUserInteraction& ui, QWidget* parent)
    : QWidget(parent), persons_(persons), ui_(ui)
{
    auto* layout = new QVBoxLayout(this);
    auto* notice = new QLabel(qs(kNotice).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    // Four columns, one per TUsers field; captions come from the field labels except the first,
    // which is replaced.
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("tvUsers"));
    QStringList captions;
    for (const auto& field : reports::TUsers::Fields()) captions << qs(field.label);
    captions[0] = QStringLiteral("ФИО");
    grid_->setHorizontalHeaderLabels(captions);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter watches keys and focus loss on the grid itself to decide when the open row is
    // posted.
    grid_->installEventFilter(this);
    layout->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("Добавить"), this);
    delete_ = new QPushButton(QStringLiteral("Удалить"), this);
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &FrReportPersons::addPerson);
    connect(delete_, &QPushButton::clicked, this, &FrReportPersons::deletePerson);
    connect(grid_, &QTableWidget::cellChanged, this, &FrReportPersons::cellEdited);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Автоподбор по ширине окна"), this, [this] { fitColumns(false); });
        menu.addAction(QStringLiteral("Ширина по значению"), this, [this] { fitColumns(true); });
        menu.exec(grid_->viewport()->mapToGlobal(point));
    });
    Reload();
}

void FrReportPersons::Reload()
{
    loading_ = true;
    const auto& records = persons_.records();
    // A buffer positioned past the stored records is a new, unposted record and gets an extra last
    // row; e.g. no records and an Append give one row drawn from buffer().
    const bool pending = persons_.editing() && persons_.current() >= records.size();
    grid_->setRowCount(static_cast<int>(records.size() + (pending ? 1 : 0)));
    const auto fields = reports::TUsers::Fields();
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const bool isPending = static_cast<std::size_t>(row) >= records.size();
        const reports::ResponsiblePerson& person =
            isPending ? persons_.buffer() : records[static_cast<std::size_t>(row)];
        for (int column = 0; column < static_cast<int>(fields.size()); ++column)
            grid_->setItem(row, column,
                           new QTableWidgetItem(qs(person.*fields[static_cast<std::size_t>(column)].member)));
    }
    loading_ = false;
}

void FrReportPersons::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // AllEditTriggers lets typing start an edit at once, which the new row from addPerson depends
    // on.
    grid_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    add_->setEnabled(!readOnly);
    delete_->setEnabled(!readOnly);
}

void FrReportPersons::addPerson()
{
    if (readOnly_) return;
    // Counts stored records plus an open one, so any existing or pending person blocks another;
    // e.g. one record and no edit gives 1 and the warning.
    if (persons_.size() + (persons_.editing() ? 1 : 0) >= 1) {
        platform::showWarning(ui_, workflow::kMsgOnePersonOnly);
        return;
    }
    persons_.Append();
    Reload();
    // The new row takes the keyboard: typing goes into its first field.
    grid_->setCurrentCell(grid_->rowCount() - 1, 0);
    grid_->setFocus();
    if (onModified) onModified();
}

bool FrReportPersons::PostPending(bool evenEmpty)
{
    // Read-only mode or no open record means nothing to post, which counts as success.
    if (readOnly_ || !persons_.editing()) return true;
    const reports::ResponsiblePerson& pending = persons_.buffer();
    const auto fields = reports::TUsers::Fields();
    // A row counts as empty when every field of the buffer is an empty string.
    const bool empty = std::all_of(fields.begin(), fields.end(),
                                   [&pending](const auto& field) { return (pending.*field.member).empty(); });
    if (empty && !evenEmpty) return true;  // a row added and left untouched waits for its values
    try {
        persons_.Post();
    } catch (const reports::RequiredFieldError& error) {
        platform::showWarning(ui_, error.what());
        grid_->setFocus();
        return false;
    }
    Reload();
    return true;
}

bool FrReportPersons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in an open cell editor only finishes the cell (its value is committed after
            // this event); a row is posted by an Enter on the grid itself.
            const QWidget* focus = QApplication::focusWidget();
            if (focus != nullptr && focus != grid_ && grid_->isAncestorOf(focus)) return QWidget::eventFilter(watched, event);
            // Returning true consumes the Enter, so the grid does not act on it further.
            PostPending(true);
            return true;
        }
    }
    if (watched == grid_ && event->type() == QEvent::FocusOut) {
        // Leaving the grid for another control of the window posts the row; another window
        // taking the focus (a message box) does not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* next = QApplication::focusWidget();
        const bool inside = next != nullptr && (next == grid_ || grid_->isAncestorOf(next));
        // Passes evenEmpty false, so a freshly added blank row survives the focus loss.
        if (!inside && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) PostPending(false);
    }
    return QWidget::eventFilter(watched, event);
}

void FrReportPersons::deletePerson()
{
    if (readOnly_ || grid_->rowCount() == 0) return;
    if (!platform::confirm(ui_, kAskDelete)) return;
    // A pending new row is only dropped; a stored row is reached by cancelling any open edit,
    // moving to the grid's current row (row 0 when none is current) and deleting it.
    if (persons_.editing() && persons_.current() >= persons_.records().size()) {
        persons_.Cancel();
    } else {
        persons_.Cancel();
        persons_.setCurrent(static_cast<std::size_t>(std::max(grid_->currentRow(), 0)));
        persons_.Delete();
    }
    Reload();
    if (onModified) onModified();
}

void FrReportPersons::cellEdited(int row, int column)
{
    if (loading_ || readOnly_) return;
    const auto fields = reports::TUsers::Fields();
    if (!persons_.editing()) {
        // The first change to a stored row opens it for edit at that row; later changes go into
        // the same buffer.
        persons_.setCurrent(static_cast<std::size_t>(row));
        persons_.Edit();
    }
    persons_.buffer().*fields[static_cast<std::size_t>(column)].member = str(grid_->item(row, column)->text());
    // Posts as soon as the required-field check passes; otherwise the record stays open in the
    // buffer.
    if (persons_.CheckFillRequiredFieldsForCurrentRecord(false)) persons_.Post();
    if (onModified) onModified();
}

void FrReportPersons::fitColumns(bool byValue)
{
    if (byValue) {
        grid_->resizeColumnsToContents();
        return;
    }
    // Splits the viewport evenly, e.g. 400 pixels over 4 columns gives 100 each; max keeps a zero
    // column count from dividing by zero.
    const int width = grid_->viewport()->width() / std::max(1, grid_->columnCount());
    for (int column = 0; column < grid_->columnCount(); ++column) grid_->setColumnWidth(column, width);
}

}  // namespace ovidat::ui
