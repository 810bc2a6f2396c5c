/*
 * Shows an office-wide overview of one template's reports in a table coloured by state, with
 * per-state counts below it. The template box is filled once from OfficeOverviewSource. Choosing a
 * template refills the period-type box and reloads; choosing a period type only reloads. reload
 * asks the source for the overview, hands it to OfficeOverviewModel and rewrites the counts label.
 * A double click, or Enter, passes the cell's report to the openReport callback.
 */
#include "ui/FrmOfficeOverview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/DataBaseDataModule.h"
#include "app/OfficeOverviewSource.h"
#include "models/ModelText.h"
#include "models/OfficeOverviewModel.h"
#include "ui/ListColours.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kWindowName = "TfrmOfficeOverview";

// The overview's cells coloured by their state.
class StateColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the background is changed; it comes from the StateRole value at the same index.
        if (role != Qt::BackgroundRole) return QIdentityProxyModel::data(index, role);
        return ReportStateColour(QIdentityProxyModel::data(index, models::OfficeOverviewModel::StateRole).toInt());
    }
};

QString countsText(const workflow::OfficeOverview& overview)
{
    QStringList parts;
    // The loop runs to kStates inclusive: the extra last slot of counts() is labelled with the
    // text for kNoReport.
    for (int state = 0; state <= workflow::OfficeOverview::kStates; ++state) {
        const int shownState = state == workflow::OfficeOverview::kStates ? workflow::OverviewCell::kNoReport : state;
        parts << QStringLiteral("%1: %2").arg(models::fromUtf8(workflow::OverviewStateText(shownState)))
                     .arg(overview.counts()[static_cast<std::size_t>(state)]);
    }
    QString text = parts.join(QStringLiteral("   "));
    // The line for other periods is added only when there are any.
    if (overview.reportsOfOtherPeriods() > 0)
        text += QStringLiteral("\nОтчетов за другие периоды: %1").arg(overview.reportsOfOtherPeriods());
    return text;
}

}  // namespace

TfrmOfficeOverview::TfrmOfficeOverview(app::TDataBaseDataModule& dataModule, std::int64_t idFt, QWidget* parent)
    : QDialog(parent),
      dataModule_(dataModule),
      source_(std::make_unique<app::OfficeOverviewSource>(dataModule)),
      templates_(new QComboBox(this)),
      periodTypes_(new QComboBox(this)),
      model_(new models::OfficeOverviewModel(this)),
      view_(new QTableView(this)),
      counts_(new QLabel(this))
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("Сводка по отчетам"));
    setSizeGripEnabled(true);
    templates_->setObjectName(QStringLiteral("cbTemplate"));
    periodTypes_->setObjectName(QStringLiteral("cbPeriodType"));
    for (const auto& item : source_->templates()) {
        templates_->addItem(models::fromUtf8(item.INDEX_FT + "  " + item.NAME_FT), QVariant::fromValue<qlonglong>(item.ID_FT));
        // If no template has idFt, the first item stays current, since QComboBox selects the first
        // item added; with no templates the index is -1.
        if (item.ID_FT == idFt) templates_->setCurrentIndex(templates_->count() - 1);
    }
    auto* proxy = new StateColours(this);
    proxy->setSourceModel(model_);
    view_->setObjectName(QStringLiteral("overviewGrid"));
    view_->setModel(proxy);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    counts_->setObjectName(QStringLiteral("lbCounts"));
    counts_->setWordWrap(true);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Форма:"), this));
    filters->addWidget(templates_, 3);
    filters->addWidget(new QLabel(QStringLiteral("Периодичность:"), this));
    filters->addWidget(periodTypes_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addWidget(counts_);
    // The default size holds only when no saved geometry is restored over it.
    resize(900, 520);
    ViewState(kWindowName).restoreGeometry(*this);

    // The signals are connected after the boxes are filled, so filling them reloads nothing; the
    // calls below load once.
    connect(templates_, &QComboBox::currentIndexChanged, this, [this] {
        fillPeriodTypes();
        reload();
    });
    connect(periodTypes_, &QComboBox::currentIndexChanged, this, &TfrmOfficeOverview::reload);
    connect(view_, &QAbstractItemView::doubleClicked, this, &TfrmOfficeOverview::openCell);
    fillPeriodTypes();
    reload();
}

TfrmOfficeOverview::~TfrmOfficeOverview()
{
    ViewState(kWindowName).saveGeometry(*this);
}

std::int64_t TfrmOfficeOverview::chosenTemplate() const
{
    return templates_->currentIndex() < 0 ? -1 : templates_->currentData().toLongLong();
}

void TfrmOfficeOverview::fillPeriodTypes()
{
    // The blocker keeps clear and addItem from calling reload on every change; the caller reloads
    // once.
    const QSignalBlocker quiet(periodTypes_);
    periodTypes_->clear();
    // "Все" with -1 is always first, so after a refill the current period type is all of them.
    periodTypes_->addItem(QStringLiteral("Все"), QVariant::fromValue<qlonglong>(-1));
    if (chosenTemplate() < 0) return;
    try {
        for (const auto& [id, name] : source_->periodTypes(chosenTemplate()))
            periodTypes_->addItem(models::fromUtf8(name), QVariant::fromValue<qlonglong>(id));
    } catch (const std::exception& error) {
        std::string text;
        dataModule_.errorHandler().ExceptionHandling(error, text, true);
    }
}

void TfrmOfficeOverview::reload()
{
    const std::int64_t idFt = chosenTemplate();
    // -1 stands for no template, or for "Все".
    const std::int64_t idPt = periodTypes_->currentIndex() < 0 ? -1 : periodTypes_->currentData().toLongLong();
    try {
        model_->setOverview(source_->load(idFt, idPt));
    } catch (const std::exception& error) {
        std::string text;
        dataModule_.errorHandler().ExceptionHandling(error, text, true);
        // On failure an empty overview replaces the old one, so no stale cells or counts remain.
        model_->setOverview(workflow::OfficeOverview({}, {}, {}));
    }
    counts_->setText(countsText(*model_->overview()));
}

void TfrmOfficeOverview::openCell(const QModelIndex& index)
{
    // Indexes from the view belong to the proxy; an identity proxy keeps rows and columns, so the
    // same position in model_ is used.
    const auto* report = model_->reportAt(index.model() == model_ ? index : model_->index(index.row(), index.column()));
    // A cell without a report, or a missing openReport handler, does nothing.
    if (report == nullptr || !openReport) return;
    const reports::ReportVersionRow chosen = *report;
    openReport(chosenTemplate(), chosen);
}

void TfrmOfficeOverview::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the current cell only while the grid has focus; otherwise the dialog's default
    // key handling applies.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && view_->hasFocus()) {
        openCell(view_->currentIndex());
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ovidat::ui
