/*
 * Shows a read-only list of the differences between two report versions. The lines go into a
 * ReportComparisonModel owned by the dialog, a QTreeView displays that model with column widths
 * measured in average characters of its font, and a label above it states the row count. The
 * geometry is restored in the constructor and saved in the destructor under one fixed name, so the
 * size carries over to the next opening.
 */
#include "ui/FrmCompareVersions.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "models/ReportComparisonModel.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

// A single key shared by the object name, the geometry restore and the geometry save.
constexpr const char* kWindowName = "TfrmCompareVersions";

QString summaryText(const QString& olderVersion, const QString& newerVersion, int count)
{
    const QString versions = QStringLiteral("Версия от %1 → версия от %2: ").arg(olderVersion, newerVersion);
    // Zero rows get the "no differences" wording instead of a count; for example a count of 3 ends
    // the text with "изменений: 3.".
    if (count == 0) return versions + QStringLiteral("различий нет.");
    return versions + QStringLiteral("изменений: %1.").arg(count);
}

}  // namespace

TfrmCompareVersions::TfrmCompareVersions(const QString& olderVersion, const QString& newerVersion,
                                         std::vector<reports::ComparisonLine> lines, QWidget* parent)
    : QDialog(parent),
      model_(new models::ReportComparisonModel(this)),
      view_(new QTreeView(this)),
      summary_(new QLabel(this))
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("Сравнение версий отчета"));
    setSizeGripEnabled(true);
    model_->setLines(std::move(lines));
    summary_->setObjectName(QStringLiteral("lbSummary"));
    // Counted after setLines, so the summary reports the rows the model actually holds.
    summary_->setText(summaryText(olderVersion, newerVersion, model_->rowCount()));
    summary_->setWordWrap(true);
    view_->setObjectName(QStringLiteral("comparisonGrid"));
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setAlternatingRowColors(true);
    view_->setAllColumnsShowFocus(true);
    view_->setWordWrap(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The widths scale with the font; with an average character 7 px wide, the place column starts
    // at 420 px.
    const int charWidth = QFontMetrics(view_->font()).averageCharWidth();
    view_->setColumnWidth(models::ReportComparisonModel::What, charWidth * 26);
    view_->setColumnWidth(models::ReportComparisonModel::Where, charWidth * 60);
    view_->setColumnWidth(models::ReportComparisonModel::OldValue, charWidth * 16);
    view_->setColumnWidth(models::ReportComparisonModel::NewValue, charWidth * 16);
    // The place takes the width the window gains; a place longer still shows whole in its tooltip.
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(models::ReportComparisonModel::Where, QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(view_, 1);
    layout->addWidget(buttons);
    // A first-run size of 130 characters by 420 px, set before restoreGeometry so that any saved
    // geometry replaces it.
    resize(charWidth * 130, 420);
    ViewState(kWindowName).restoreGeometry(*this);
    // The first row is selected only when rows exist, because an empty model has no valid index
    // 0,0.
    if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(0, 0));
}

TfrmCompareVersions::~TfrmCompareVersions()
{
    // The geometry is saved when the dialog object is destroyed, not when it is closed.
    ViewState(kWindowName).saveGeometry(*this);
}

}  // namespace ovidat::ui
