#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "ui/FrmCommon.h"

class QButtonGroup;
class QRadioButton;

namespace ovidat::ui {

// The state dialog's frame (TFrChangeStateReport): "Формирование", "Согласование" and
// "Согласован", the list's state checked on opening; each click stores its value as the choice.
class TFrChangeStateReport : public QWidget, public IHostedFrame {
    Q_OBJECT
public:
    TFrChangeStateReport(QWidget* parent, int currentState);

    int choice() const { return choice_; }
    // The button of a state (0, 1 or 2); null for any other.
    QRadioButton* button(int state) const;

private:
    QButtonGroup* group_ = nullptr;
    int choice_ = -1;
};

// The host window "Состояние версии отчета" ("frmStateReport": fixed border, sized to the frame).
std::unique_ptr<TfrmCommon> CreateStateReportWindow(QWidget* parent, int currentState);
// Shows the state dialog; the chosen state, or nothing when it was cancelled.
std::optional<int> ExecuteStateReportDialog(QWidget* parent, int currentState);

}  // namespace ovidat::ui
