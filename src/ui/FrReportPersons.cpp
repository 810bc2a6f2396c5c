#include "ui/FrReportPersons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/UserInteraction.h"
#include "reports/Users.h"
#include "workflow/editor/ReportEditorSession.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

namespace {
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
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("tvUsers"));
    QStringList captions;
    for (const auto& field : reports::TUsers::Fields()) captions << qs(field.label);
    captions[0] = QStringLiteral("ФИО");
    grid_->setHorizontalHeaderLabels(captions);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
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
    grid_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    add_->setEnabled(!readOnly);
    delete_->setEnabled(!readOnly);
}

void FrReportPersons::addPerson()
{
    if (readOnly_) return;
    if (persons_.size() + (persons_.editing() ? 1 : 0) >= 1) {
        platform::showWarning(ui_, workflow::kMsgOnePersonOnly);
        return;
    }
    persons_.Append();
    Reload();
    if (onModified) onModified();
}

void FrReportPersons::deletePerson()
{
    if (readOnly_ || grid_->rowCount() == 0) return;
    if (!platform::confirm(ui_, kAskDelete)) return;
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
        persons_.setCurrent(static_cast<std::size_t>(row));
        persons_.Edit();
    }
    persons_.buffer().*fields[static_cast<std::size_t>(column)].member = str(grid_->item(row, column)->text());
    if (persons_.CheckFillRequiredFieldsForCurrentRecord(false)) persons_.Post();
    if (onModified) onModified();
}

void FrReportPersons::fitColumns(bool byValue)
{
    if (byValue) {
        grid_->resizeColumnsToContents();
        return;
    }
    const int width = grid_->viewport()->width() / std::max(1, grid_->columnCount());
    for (int column = 0; column < grid_->columnCount(); ++column) grid_->setColumnWidth(column, width);
}

}  // namespace ovidat::ui
