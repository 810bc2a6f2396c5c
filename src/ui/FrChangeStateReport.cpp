/*
 * Builds the report-state dialog. The frame shows a prompt and one radio button per
 * workflow::StateDialogChoices entry, with the preset from the current state checked.
 * CreateStateReportWindow puts it in a fixed, auto-sized TfrmCommon host. ExecuteStateReportDialog
 * runs the host modally and passes the accepted flag and the choice through StateDialogResult,
 * which gives a negative value for no state.
 */
#include "ui/FrChangeStateReport.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "workflow/StateDialogRules.h"

namespace ovidat::ui {

TFrChangeStateReport::TFrChangeStateReport(QWidget* parent, int currentState) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrChangeStateReport"));
    group_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QString::fromUtf8(workflow::kStateReportPrompt), this);
    // The prompt stays on one line.
    prompt->setWordWrap(false);
    layout->addWidget(prompt);
    for (const auto& choice : workflow::StateDialogChoices()) {
        auto* button = new QRadioButton(QString::fromStdString(choice.text), this);
        group_->addButton(button, choice.value);
        layout->addWidget(button);
    }
    choice_ = workflow::StateDialogPreset(currentState);
    // The preset is checked only if a button has that id; otherwise none is checked and choice_
    // still holds the preset.
    if (QAbstractButton* preset = group_->button(choice_)) preset->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { choice_ = id; });
}

QRadioButton* TFrChangeStateReport::button(int state) const
{
    return qobject_cast<QRadioButton*>(group_->button(state));
}

std::unique_ptr<TfrmCommon> CreateStateReportWindow(QWidget* parent, int currentState)
{
    TfrmCommon::Options options;
    options.AAutoSize = true;
    options.sizeable = false;
    options.AVisibleBar = true;
    options.ACaption = QString::fromUtf8(workflow::kCaptionStateReport);
    options.ANameForm = QString::fromUtf8(workflow::kNameStateReport);
    return std::make_unique<TfrmCommon>(parent, options, [currentState](QWidget* frameParent) {
        return new TFrChangeStateReport(frameParent, currentState);
    });
}

std::optional<int> ExecuteStateReportDialog(QWidget* parent, int currentState)
{
    auto host = CreateStateReportWindow(parent, currentState);
    const bool accepted = host->exec() == QDialog::Accepted;
    // The choice is read even after cancel; StateDialogResult decides from both, and a negative
    // result becomes an empty optional.
    const int state = workflow::StateDialogResult(accepted, static_cast<TFrChangeStateReport*>(host->frame())->choice());
    if (state < 0) return std::nullopt;
    return state;
}

}  // namespace ovidat::ui
