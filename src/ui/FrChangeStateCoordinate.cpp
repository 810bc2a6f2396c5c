/*
 * Builds the coordination decision dialog. The frame shows a prompt, one radio button per
 * workflow::CoordinateDecisionChoices entry and a comment edit filled with the given annotation.
 * CreateCoordinateResultWindow puts the frame in a resizable TfrmCommon host.
 * QtCoordinateResultDialog runs the host modally; on OK it writes the choice and the comment back
 * through its parameters.
 */
#include "ui/FrChangeStateCoordinate.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "workflow/StateDialogRules.h"

namespace ovidat::ui {

namespace {

QString fromUtf8(const std::string& text)
{
    // Passes the full byte length of the string, so the whole text is converted as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TFrChangeStateCoordinate::TFrChangeStateCoordinate(QWidget* parent, int status, const std::string& annotation)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrChangeStateCoordinate"));
    setMinimumSize(330, 160);
    group_ = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QString::fromUtf8(workflow::kCoordinateResultPrompt), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    for (const auto& decision : workflow::CoordinateDecisionChoices()) {
        auto* button = new QRadioButton(QString::fromStdString(decision.text), this);
        // Each button's id is its decision value, so the group's ids are the status codes.
        group_->addButton(button, decision.value);
        layout->addWidget(button);
    }
    layout->addWidget(new QLabel(QString::fromUtf8(workflow::kCoordinateCommentLabel), this));
    comment_ = new QPlainTextEdit(fromUtf8(annotation), this);
    comment_->setObjectName(QStringLiteral("mmAnnotation"));
    layout->addWidget(comment_, 1);
    // The preset comes from the current status, and it stays the choice until the user clicks
    // another button.
    choice_ = workflow::CoordinateDecisionPreset(status);
    group_->button(choice_)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { choice_ = id; });
}

std::string TFrChangeStateCoordinate::annotation() const
{
    // The typed comment goes through CoordinateAnnotation before it is returned.
    return workflow::CoordinateAnnotation(comment_->toPlainText().toStdString());
}

QRadioButton* TFrChangeStateCoordinate::button(int status) const
{
    return qobject_cast<QRadioButton*>(group_->button(status));
}

std::unique_ptr<TfrmCommon> CreateCoordinateResultWindow(QWidget* parent, int status, const std::string& annotation)
{
    TfrmCommon::Options options;
    options.sizeable = true;
    options.AVisibleBar = true;
    options.ACaption = QString::fromUtf8(workflow::kCaptionCoordinateResult);
    options.ANameForm = QString::fromUtf8(workflow::kNameCoordinateResult);
    auto host = std::make_unique<TfrmCommon>(parent, options, [status, &annotation](QWidget* frameParent) {
        return new TFrChangeStateCoordinate(frameParent, status, annotation);
    });
    host->setMinimumSize(350, 220);
    // Client area 400 x 300 until the user sized the window (its stored size is restored).
    if (!host->testAttribute(Qt::WA_Resized)) host->resize(400, 300);
    return host;
}

bool QtCoordinateResultDialog::Execute(int& status, std::string& annotation)
{
    auto host = CreateCoordinateResultWindow(parent_, status, annotation);
    // On cancel, status and annotation keep their incoming values.
    if (host->exec() != QDialog::Accepted) return false;
    // The host's frame is the TFrChangeStateCoordinate made by the factory above, which makes the
    // cast valid.
    const auto* frame = static_cast<TFrChangeStateCoordinate*>(host->frame());
    status = frame->choice();
    annotation = frame->annotation();
    return true;
}

}  // namespace ovidat::ui
