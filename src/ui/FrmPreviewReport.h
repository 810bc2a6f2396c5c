#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "printing/PageLayout.h"
#include "printing/PreviewCommands.h"
#include "printing/PrintedCopy.h"

class QAction;
class QPainter;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::ui {

class PreviewPages;

// Draws the printed pages with a QPainter (the preview on the screen and the printer).
void paintPrintedPage(QPainter& painter, const printing::PrintLayout& layout, std::size_t page);

// The preview window of the printed copy ("Формирование печатной копии отчета",
// maximised): the paginated copy page under page, "Печать" through the system print
// dialog, "Экспорт" into an xlsx or xls file; Esc closes it. Building the copy raises the
// documents' errors to the caller, so that no empty window is shown.
class TfrmPreviewReport : public QDialog {
    Q_OBJECT

public:
    TfrmPreviewReport(const printing::PrintedCopySource& source, platform::IUserInteraction& ui,
                      std::function<void()> showCurrentError, QWidget* parent = nullptr);
    ~TfrmPreviewReport() override;

    const printing::PrintedCopy& copy() const { return copy_; }
    const printing::PrintLayout& layout() const { return layout_; }
    QAction* actPrint() const { return actPrint_; }
    QAction* actExport() const { return actExport_; }
    QScrollArea* pagesArea() const { return area_; }

public slots:
    // "Печать": all pages, one copy, collated; false when the dialog was cancelled.
    bool print();
    // Prints every page on a printer that is set up (A4 landscape, full page).
    void printTo(QPrinter& printer);
    // "Экспорт": the save dialog, then the file; false when nothing was written.
    bool exportFile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    platform::IUserInteraction& ui_;
    std::function<void()> showCurrentError_;
    printing::PrintedCopy copy_;
    printing::PrintLayout layout_;
    QToolBar* bar_ = nullptr;
    QAction* actPrint_ = nullptr;
    QAction* actExport_ = nullptr;
    QScrollArea* area_ = nullptr;
    PreviewPages* pages_ = nullptr;
};

}  // namespace ovidat::ui
