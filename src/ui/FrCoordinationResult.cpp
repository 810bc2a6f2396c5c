/*
 * Shows coordination results read-only in a tree view over a CoordinationResultModel, with a
 * record counter under it and, below a vertical splitter, the current row's comment in a read-only
 * text box. The constructor builds the widgets, restores the grid header state from ViewState,
 * selects the first row and ties current-row changes to showFocused, which refreshes the comment
 * and the counter. The destructor writes the header state back. resizeEvent lets
 * CoordinationCommentLimit cap the comment pane. CreateCoordinatingResultWindow wraps the frame in
 * a TfrmCommon host, and ShowCoordinatingResult builds that host and calls exec on it.
 */
#include "ui/FrCoordinationResult.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainWindowRules.h"
#include "models/CoordinationResultModel.h"
#include "workflow/StateDialogRules.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kLayoutName = "TFrCoordinationResult";
constexpr const char* kGridSection = "CoordinationResultGrid";

}  // namespace

TFrCoordinationResult::TFrCoordinationResult(QWidget* parent, const std::vector<workflow::CoordinationResult>& results)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrCoordinationResult"));
    model_ = new models::CoordinationResultModel(this);
    model_->setResults(results);

    auto* top = new QWidget(this);
    grid_ = new QTreeView(top);
    grid_->setObjectName(QStringLiteral("grCoordinationResult"));
    grid_->setModel(model_);
    grid_->setRootIsDecorated(false);
    grid_->setAllColumnsShowFocus(true);
    grid_->setUniformRowHeights(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Widths follow the grid font: about 15 average characters for the login and 25 for the user
    // name, so a 7-pixel average gives 105 and 175 pixels.
    const int charWidth = QFontMetrics(grid_->font()).averageCharWidth();
    grid_->setColumnWidth(models::CoordinationResultModel::Login, charWidth * 15);
    grid_->setColumnWidth(models::CoordinationResultModel::UserName, charWidth * 25);
    counter_ = new QLabel(top);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(grid_, 1);
    topLayout->addWidget(counter_);

    auto* bottom = new QWidget(this);
    comment_ = new QPlainTextEdit(bottom);
    comment_->setObjectName(QStringLiteral("mmAnnotation"));
    comment_->setReadOnly(true);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(new QLabel(QString::fromUtf8(workflow::kCoordinatingCommentLabel), bottom));
    bottomLayout->addWidget(comment_, 1);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(top);
    splitter_->addWidget(bottom);
    // The grid pane can never be collapsed and the comment pane can; extra height goes to the grid
    // (stretch 1 against 0), starting from 240 and 100.
    splitter_->setCollapsible(0, false);
    splitter_->setCollapsible(1, true);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({240, 100});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    const QByteArray header = ViewState(kLayoutName).readBytes(kGridSection, "Header");
    // Empty bytes mean no state was stored, and the widths set above stay.
    if (!header.isEmpty()) grid_->header()->restoreState(header);
    // The connection is made before the first row is selected so that selection already refreshes
    // the comment; the direct call below also covers an empty model, where no current change
    // fires.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showFocused(); });
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
    showFocused();
}

TFrCoordinationResult::~TFrCoordinationResult()
{
    ViewState state(kLayoutName);
    // Saving in the destructor pairs with the restore in the constructor under the same layout
    // name, section and key.
    state.writeBytes(kGridSection, "Header", grid_->header()->saveState());
}

void TFrCoordinationResult::showFocused()
{
    const QModelIndex current = grid_->currentIndex();
    comment_->setPlainText(current.isValid()
                               ? model_->data(current, models::CoordinationResultModel::AnnotationRole).toString()
                               : QString());
    // The counter is 1-based and shows 0 without a current row, e.g. the third of five rows passes
    // (3, 5).
    const int index = current.isValid() ? current.row() + 1 : 0;
    counter_->setText(QString::fromStdString(app::RecordCounterText(index, model_->rowCount())));
}

void TFrCoordinationResult::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QList<int> sizes = splitter_->sizes();
    // Both panes are needed to split the height, so any other count is left alone.
    if (sizes.size() != 2) return;
    const auto limit = workflow::CoordinationCommentLimit(sizes[1], sizes[0]);
    // Only the comment pane is capped and the total height is kept: sizes 300 and 150 with a
    // maxHeight of 120 become 330 and 120.
    if (limit.takeMaximum && limit.maxHeight > 0)
        splitter_->setSizes({sizes[0] + sizes[1] - limit.maxHeight, limit.maxHeight});
}

void TFrCoordinationResult::CloseDataSets()
{
    // After the model is emptied, showFocused blanks the comment and shows a zero index in the
    // counter.
    model_->clear();
    showFocused();
}

std::unique_ptr<TfrmCommon> CreateCoordinatingResultWindow(QWidget* parent,
                                                           const std::vector<workflow::CoordinationResult>& results)
{
    TfrmCommon::Options options;
    options.sizeable = true;
    options.AVisibleBar = false;
    options.AIsClosedDSBeforeCloseFrame = true;
    options.ACaption = QString::fromUtf8(workflow::kCaptionCoordinatingResult);
    options.ANameForm = QString::fromUtf8(workflow::kNameCoordinatingResult);
    auto host = std::make_unique<TfrmCommon>(
        parent, options, [&results](QWidget* frameParent) { return new TFrCoordinationResult(frameParent, results); });
    host->setMinimumSize(350, 220);
    // The 600 x 400 default applies only if nothing has already resized the host.
    if (!host->testAttribute(Qt::WA_Resized)) host->resize(600, 400);
    host->setReadOnly(true);
    return host;
}

void ShowCoordinatingResult(QWidget* parent, const std::vector<workflow::CoordinationResult>& results)
{
    // The host is a temporary that is destroyed once exec returns.
    CreateCoordinatingResultWindow(parent, results)->exec();
}

}  // namespace ovidat::ui
