#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "workflow/RepKeyAttrLogic.h"
#include "reports/ReportStore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace ovidat::ui {

// "Атрибуты нового отчета": the period, the reporting unit and the detailing position of a
// new report (or only a new detailing position). Draws workflow::RepKeyAttrLogic and
// forwards the user's choices to it.
class TfrmRepKeyAttr : public QDialog, public reports::INewReportDialog {
    Q_OBJECT
public:
    TfrmRepKeyAttr(reports::ReportStore& store, workflow::IPeriodCache* cache, QWidget* parent = nullptr);
    ~TfrmRepKeyAttr() override;

    // Prepare and show modally; empty when cancelled or the dialog could not be opened.
    std::optional<reports::NewReportChoice> Execute(const reports::NewReportRequest& request) override;

    // Fills the window for a request; false (the error shown) when it cannot be opened.
    bool prepare(const reports::NewReportRequest& request);
    workflow::RepKeyAttrLogic& logic() { return logic_; }

    // Widgets, for the tests.
    QComboBox* periodBox() const { return cbPeriod_; }
    QComboBox* unitBox() const { return cbUnit_; }
    QComboBox* detailingBox() const { return cbDetailing_; }
    QTreeView* detailingTree() const { return tvDetailing_; }
    QLineEdit* detailingName() const { return edtDetailingName_; }
    QGroupBox* detailingGroup() const { return gbDetailing_; }
    QAction* detailingViewAction() const { return actDetailingView_; }
    QCheckBox* loadFromFileBox() const { return cbLoadFromFile_; }
    QPushButton* okButton() const { return btnOk_; }

public slots:
    // "ОК": closes with OK when the choice passes the checks.
    void confirm();

private:
    void buildLayout();
    void fillPeriods();
    void fillUnits();
    void fillDetailing();
    void showChoice();
    void showDetailingName();
    void periodChosen(int row);
    void unitChosen(int row);
    void detailingCodeChosen(int row);
    void detailingTreeChosen();
    void detailingViewToggled(bool checked);
    void updateOk();
    void saveViewState();
    void restoreGridLayouts();
    void fitToTitle();
    std::vector<QTreeView*> gridViews() const;
    std::string gridStateName(const QTreeView& grid) const;

    reports::ReportStore& store_;
    workflow::RepKeyAttrLogic logic_;
    bool filling_ = false;
    QStandardItemModel* periodModel_ = nullptr;
    QStandardItemModel* unitModel_ = nullptr;
    QStandardItemModel* detailingModel_ = nullptr;
    QStandardItemModel* treeModel_ = nullptr;
    QComboBox* cbPeriod_ = nullptr;
    QComboBox* cbUnit_ = nullptr;
    QGroupBox* gbDetailing_ = nullptr;
    QComboBox* cbDetailing_ = nullptr;
    QTreeView* tvDetailing_ = nullptr;
    QLineEdit* edtDetailingName_ = nullptr;
    QToolButton* btnDetailingView_ = nullptr;
    QAction* actDetailingView_ = nullptr;
    QCheckBox* cbLoadFromFile_ = nullptr;
    QPushButton* btnOk_ = nullptr;
};

}  // namespace ovidat::ui
