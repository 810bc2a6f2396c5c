/*
 * Builds a generic modal dialog around one hosted frame widget, with an OK/Cancel or Close button
 * bar and an edit-mode indicator. The frame is reached through IHostedFrame by dynamic_cast on
 * each call, so a frame that lacks the interface behaves as if OK were allowed and nothing were
 * read-only. The constructor restores the saved geometry by form name and subscribes to
 * read-only-change events. showEvent pushes an arrow override cursor; done() closes data sets when
 * the options ask for it, saves the geometry and pops that cursor. The destructor unsubscribes and
 * pops the cursor if it is still pushed.
 */
#include "ui/FrmCommon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ViewState.h"

namespace ovidat::ui {

// Indexes the five resource paths by number, so 0..4 give a path. Any other number, including the
// -1 used for "no icon", gives an empty string, which the constructor treats as no window icon.
QString HostIconResource(int iconNumber)
{
    static const char* const icons[] = {":/icons/logo.png", ":/icons/settings.png", ":/icons/about.png",
                                        ":/icons/refresh.png", ":/icons/edit-mode.png"};
    // The cast to int keeps the comparison signed, so a negative number is caught by the first
    // test and never reaches the array.
    if (iconNumber < 0 || iconNumber >= static_cast<int>(std::size(icons))) return {};
    return QString::fromLatin1(icons[iconNumber]);
}

TfrmCommon::TfrmCommon(QWidget* AOwner, const Options& options, const FrameFactory& AFrameClass)
    : QDialog(AOwner), options_(options), visibleBar_(options.AVisibleBar)
{
    setObjectName(options.ANameForm);
    setWindowTitle(options.ACaption);
    const QString icon = HostIconResource(options.AIconNumberResource);
    if (!icon.isEmpty()) setWindowIcon(QIcon(icon));

    // Without a factory an empty QWidget is hosted, so frame_ is never null; contract() then
    // simply finds no interface.
    frame_ = AFrameClass ? AFrameClass(this) : new QWidget(this);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    indicator_ = new QLabel(this);
    indicator_->setPixmap(QIcon(QStringLiteral(":/icons/edit-mode.png")).pixmap(16, 16));
    indicator_->setToolTip(QStringLiteral("Состояние отчета (модификация, согласование и т.п.)"));
    indicator_->setVisible(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(indicator_);
    bar->addStretch();
    bar->addWidget(ok_);
    bar->addWidget(cancel_);
    bar->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_, 1);
    layout->addLayout(bar);
    // Either auto-size or a non-sizeable border fixes the dialog to its layout's size hint, so the
    // user cannot resize it.
    if (options.AAutoSize || !options.sizeable) layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Runs only after all three buttons exist, because it touches each of them and reapplies the
    // default-button choice.
    setVisibleBar(visibleBar_);
    setOkButtonIsDefault(true);

    if (!options.ANameForm.isEmpty()) ViewState(options.ANameForm.toStdString()).restoreGeometry(*this);
    // The read-only state is taken from the frame before OK is evaluated, so the first indicator
    // update sees the frame's own value.
    if (auto* hosted = contract()) readOnly_ = hosted->IsReadOnly();
    updateOkEnabled();
    // Paired with the unregistration in the destructor; this dialog receives events through its
    // private IUserEventHandler base.
    platform::EventSubscriber().RegisterEventHandler(platform::kEventFrameReadOnlyChanged, this);
}

TfrmCommon::~TfrmCommon()
{
    platform::EventSubscriber().UnRegisterEventHandler(platform::kEventFrameReadOnlyChanged, this);
    // If the dialog is destroyed after being shown but without done(), the cursor pushed in
    // showEvent is still on the application's stack and is popped here.
    if (cursorOverridden_) QApplication::restoreOverrideCursor();
}

IHostedFrame* TfrmCommon::contract() const
{
    // Returns null when the frame does not implement IHostedFrame; every caller checks for that.
    return dynamic_cast<IHostedFrame*>(frame_);
}

void TfrmCommon::setReadOnly(bool value)
{
    readOnly_ = value;
    if (auto* hosted = contract()) hosted->SetReadOnly(value);
    updateIndicator();
}

// With the bar visible, OK and Cancel show and Close hides; with it hidden, only Close shows. The
// stored okDefault_ is reapplied so the default button matches the buttons that are visible.
void TfrmCommon::setVisibleBar(bool value)
{
    visibleBar_ = value;
    ok_->setVisible(value);
    cancel_->setVisible(value);
    close_->setVisible(!value);
    setOkButtonIsDefault(okDefault_);
}

void TfrmCommon::setVisibleEditModeIndicator(bool value)
{
    indicatorVisible_ = value;
    updateIndicator();
}

// OK becomes default only when the bar is visible and value is true; Close is default whenever the
// bar is hidden. Example: bar hidden and value true leaves OK not default and Close default, but
// okDefault_ keeps true, so showing the bar again makes OK the default.
void TfrmCommon::setOkButtonIsDefault(bool value)
{
    okDefault_ = value;
    ok_->setDefault(visibleBar_ && value);
    ok_->setAutoDefault(visibleBar_ && value);
    close_->setDefault(!visibleBar_);
}

std::vector<std::int64_t> TfrmCommon::SelectedIdList() const
{
    const auto* selecting = dynamic_cast<const ISelectedIdListFrame*>(frame_);
    // A frame that does not implement ISelectedIdListFrame yields an empty list.
    return selecting != nullptr ? selecting->SelectedIdList() : std::vector<std::int64_t>{};
}

void TfrmCommon::updateOkEnabled()
{
    const auto* hosted = contract();
    // With no contract OK is always enabled.
    ok_->setEnabled(hosted == nullptr || hosted->IsOkEnabled());
}

void TfrmCommon::updateIndicator()
{
    // Visibility follows only the flag; read-only greys the indicator instead of hiding it.
    indicator_->setVisible(indicatorVisible_);
    indicator_->setEnabled(!readOnly_);
    indicator_->setToolTip(QStringLiteral("Состояние отчета (модификация, согласование и т.п.)"));
}

void TfrmCommon::HandleUserEvent(int eventId, const platform::TUserEvent&, bool&)
{
    // Only the read-only-change event is handled; the finished flag is left as the caller passed
    // it.
    if (eventId != platform::kEventFrameReadOnlyChanged) return;
    if (auto* hosted = contract()) readOnly_ = hosted->IsReadOnly();
    updateIndicator();
    updateOkEnabled();
}

void TfrmCommon::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The base handler runs first, then the frame is told it is shown.
    if (auto* hosted = contract()) hosted->OnShowFrame();
    // The flag keeps repeated shows before done() from pushing more than one override cursor.
    if (!cursorOverridden_) {
        // The frame starts with the normal cursor whatever the caller was showing.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        cursorOverridden_ = true;
    }
}

void TfrmCommon::done(int result)
{
    // Data sets are closed before the geometry is saved and before the base done() hides the
    // dialog; accept, reject and each of the three buttons end here.
    if (options_.AIsClosedDSBeforeCloseFrame) {
        if (auto* hosted = contract()) hosted->CloseDataSets();
    }
    if (!options_.ANameForm.isEmpty()) ViewState(options_.ANameForm.toStdString()).saveGeometry(*this);
    if (cursorOverridden_) {
        QApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
    QDialog::done(result);
}

}  // namespace ovidat::ui
