/*
 * Lets the user pick the unit and the template for one scope row. The constructor fills the two
 * combo boxes from the request's lists in their order, preselects the positions that
 * access::FTESNPresetPositions computes, hides whichever row the request does not show, and
 * restores the saved geometry; the destructor saves it again. FTESNSelectDialog::Execute runs the
 * dialog modally and, on Ok, maps the two current indexes back to a ScopeRecord through
 * access::FTESNChosenScope. request_ is held by reference, so the request must outlive the dialog,
 * as it does within Execute.
 */
#include "ui/FrmFTESNSelect.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "access/AccessWindowRules.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

// The same name serves as the object name and as the ViewState key, so the geometry saved on close
// is restored on the next open.
constexpr const char* kWindowName = "TfrmFTESNSelect";

QString unitText(const access::ESNRecord& unit)
{
    // Code "123" with an empty name or name "123" shows "123"; with name "Plant" it shows "123 —
    // Plant".
    if (unit.NAME.empty() || unit.NAME == unit.CODE_ESN) return qs(unit.CODE_ESN);
    return qs(unit.CODE_ESN) + QStringLiteral(" — ") + qs(unit.NAME);
}

QString templateText(const access::TemplateRecord& record)
{
    // The index is dropped when empty or equal to the name, the same way as for units.
    if (record.INDEX_FT.empty() || record.INDEX_FT == record.NAME_FT) return qs(record.NAME_FT);
    return qs(record.INDEX_FT) + QStringLiteral(" — ") + qs(record.NAME_FT);
}

}  // namespace

TfrmFTESNSelect::TfrmFTESNSelect(const access::FTESNSelectRequest& request, QWidget* parent)
    : QDialog(parent), request_(request)
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(qs(access::kCaptionFTESNSelect));
    unit_ = new QComboBox(this);
    template_ = new QComboBox(this);
    // Each combo row i stands for element i of its list, and chosen relies on that order to map
    // indexes back.
    for (const auto& unit : request.units) unit_->addItem(unitText(unit));
    for (const auto& record : request.templates) template_->addItem(templateText(record));
    for (QComboBox* combo : {unit_, template_}) {
        combo->setMinimumWidth(380);
        combo->setMaxVisibleItems(20);
    }
    const auto positions = access::FTESNPresetPositions(request);
    // Hidden combos still get their preset positions, so chosen returns the preset values for rows
    // not shown.
    unit_->setCurrentIndex(positions.unit);
    template_->setCurrentIndex(positions.templ);

    auto* form = new QFormLayout;
    unitLabel_ = new QLabel(QStringLiteral("Код ОКПО"), this);
    templateLabel_ = new QLabel(QStringLiteral("Макет"), this);
    form->addRow(unitLabel_, unit_);
    form->addRow(templateLabel_, template_);
    unitLabel_->setVisible(request.showUnit);
    unit_->setVisible(request.showUnit);
    templateLabel_->setVisible(request.showTemplate);
    template_->setVisible(request.showTemplate);

    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ViewState(kWindowName).restoreGeometry(*this);
}

TfrmFTESNSelect::~TfrmFTESNSelect()
{
    ViewState(kWindowName).saveGeometry(*this);
}

access::ScopeRecord TfrmFTESNSelect::chosen() const
{
    return access::FTESNChosenScope(request_, unit_->currentIndex(), template_->currentIndex());
}

std::optional<access::ScopeRecord> FTESNSelectDialog::Execute(const access::FTESNSelectRequest& request)
{
    TfrmFTESNSelect dialog(request, owner_);
    // Cancel or closing the window yields nullopt rather than a scope.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen();
}

}  // namespace ovidat::ui
