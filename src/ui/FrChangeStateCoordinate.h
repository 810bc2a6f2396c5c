#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "workflow/Coordination.h"
#include "ui/FrmCommon.h"

class QButtonGroup;
class QPlainTextEdit;
class QRadioButton;

namespace ovidat::ui {

// The decision dialog's frame (TFrChangeStateCoordinate): "Не согласован", "Не
// согласовывался", "Согласован" and the comment of the user's COORDINATIONS row.
class TFrChangeStateCoordinate : public QWidget, public IHostedFrame {
    Q_OBJECT
public:
    TFrChangeStateCoordinate(QWidget* parent, int status, const std::string& annotation);

    int choice() const { return choice_; }
    std::string annotation() const;
    // The button of a decision (-1, 0 or 1); null for any other.
    QRadioButton* button(int status) const;
    QPlainTextEdit* comment() const { return comment_; }

private:
    QButtonGroup* group_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    int choice_ = -1;
};

// The host window "Установка результата согласования" ("frmChangeCoordinateResult").
std::unique_ptr<TfrmCommon> CreateCoordinateResultWindow(QWidget* parent, int status, const std::string& annotation);

// The decision dialog the coordination asks: shown modally, with OK the choice and the comment.
class QtCoordinateResultDialog : public workflow::ICoordinateResultDialog {
public:
    explicit QtCoordinateResultDialog(QWidget* parent) : parent_(parent) {}
    bool Execute(int& status, std::string& annotation) override;

private:
    QWidget* parent_;
};

}  // namespace ovidat::ui
