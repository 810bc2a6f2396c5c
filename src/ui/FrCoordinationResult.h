#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "workflow/Coordination.h"
#include "ui/FrmCommon.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeView;

namespace ovidat::models {
class CoordinationResultModel;
}

namespace ovidat::ui {

// The coordination results of a report version (TFrCoordinationResult): the
// coordinators with their decisions, and below a splitter the focused row's comment.
class TFrCoordinationResult : public QWidget, public IHostedFrame {
    Q_OBJECT
public:
    TFrCoordinationResult(QWidget* parent, const std::vector<workflow::CoordinationResult>& results);
    ~TFrCoordinationResult() override;

    // IHostedFrame
    void CloseDataSets() override;
    bool IsReadOnly() const override { return true; }

    QTreeView* grid() const { return grid_; }
    models::CoordinationResultModel* model() const { return model_; }
    QPlainTextEdit* comment() const { return comment_; }
    QLabel* counter() const { return counter_; }
    QSplitter* splitter() const { return splitter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFocused();

    models::CoordinationResultModel* model_ = nullptr;
    QTreeView* grid_ = nullptr;
    QLabel* counter_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QSplitter* splitter_ = nullptr;
};

// The host window "Результаты согласования версии отчета" ("frmCoordinatingResult",
// "Закрыть" only, sizeable, read-only, at least 350 x 220).
std::unique_ptr<TfrmCommon> CreateCoordinatingResultWindow(QWidget* parent,
                                                           const std::vector<workflow::CoordinationResult>& results);
void ShowCoordinatingResult(QWidget* parent, const std::vector<workflow::CoordinationResult>& results);

}  // namespace ovidat::ui
