#pragma once

#include <QDialog>

#include "access/AccessDialogs.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ovidat::ui {

// "Организация (подразделение)": the code and the name of the unit being added or
// edited. OK works only while the code has its twelve digits.
class TfrmESNAttr : public QDialog, public access::IESNAttrDialog {
    Q_OBJECT
public:
    explicit TfrmESNAttr(QWidget* parent = nullptr);

    // Shows the record modally; with OK the record gets the code and the cleaned name.
    bool Execute(access::ESNRecord& record) override;

    // Fills the fields from the record (what Execute does before showing).
    void load(const access::ESNRecord& record);
    // The record as OK stores it.
    access::ESNRecord edited() const;

    QLineEdit* codeEdit() const { return code_; }
    QPlainTextEdit* nameEdit() const { return name_; }
    QLabel* lengthLabel() const { return lengthLabel_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOk();
    void limitName();

    QLineEdit* code_ = nullptr;
    QPlainTextEdit* name_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ovidat::ui
