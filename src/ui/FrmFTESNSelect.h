#pragma once

#include <QDialog>
#include <optional>

#include "access/AccessDialogs.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ovidat::ui {

// "Выбор макета и ОКПО": the template and the unit of one scope row of a right.
// Only the fields the right's function is limited by are shown.
class TfrmFTESNSelect : public QDialog {
    Q_OBJECT
public:
    TfrmFTESNSelect(const access::FTESNSelectRequest& request, QWidget* parent = nullptr);
    ~TfrmFTESNSelect() override;

    // The chosen template (-1 when none) and unit.
    access::ScopeRecord chosen() const;

    QComboBox* unitCombo() const { return unit_; }
    QComboBox* templateCombo() const { return template_; }
    QLabel* unitLabel() const { return unitLabel_; }
    QLabel* templateLabel() const { return templateLabel_; }
    QPushButton* okButton() const { return ok_; }

private:
    const access::FTESNSelectRequest& request_;
    QComboBox* unit_ = nullptr;
    QComboBox* template_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QLabel* templateLabel_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The scope dialog of the right store.
class FTESNSelectDialog : public access::IFTESNSelectDialog {
public:
    explicit FTESNSelectDialog(QWidget* owner) : owner_(owner) {}
    std::optional<access::ScopeRecord> Execute(const access::FTESNSelectRequest& request) override;

private:
    QWidget* owner_;
};

}  // namespace ovidat::ui
