/*
 * Shows a printed copy of a report as a preview, and prints or exports it. The constructor loads
 * the report and template into a PrintedCopy and computes its PrintLayout. PreviewPages paints
 * every page at printed size through paintPrintedPage, which hands a QtPageCanvas to
 * printing::renderPage. printTo draws on the printer along the same path, scaled from 96-per-inch
 * units to the printer's resolution. Export goes through a save dialog to
 * PrintedCopy::ExportToFile.
 */
#include "ui/FrmPreviewReport.h"

#include <cmath>

#include <QAction>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/UserInteraction.h"
#include "printing/PageRenderer.h"

namespace ovidat::ui {

namespace {

// Space in pixels around and between the pages of the preview.
constexpr int kGap = 16;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

class QtPageCanvas : public printing::IPageCanvas {
public:
    explicit QtPageCanvas(QPainter& painter) : painter_(painter) {}

    // Saving at the start of each page and restoring at its end keeps painter state from carrying
    // over to the next page.
    void beginPage() override { painter_.save(); }
    void endPage() override { painter_.restore(); }

    void fillRect(double x, double y, double w, double h, std::uint32_t bgr) override
    {
        // The colour is packed with red in the low byte: 0x00FF0000 gives blue (0, 0, 255).
        painter_.fillRect(QRectF(x, y, w, h), QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    }

    void line(double x1, double y1, double x2, double y2) override
    {
        painter_.setPen(QPen(Qt::black, 1.0));
        painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }

    // The line is placed by the renderer; the font is sized in our 96-per-inch units
    // whatever the resolution of the device, and a line that Qt's text engine makes wider
    // or narrower than the layout measured (hinted advances on a screen, kerning) is
    // scaled to that width, so that printer, preview and pdf agree.
    void textLine(double x, double baseline, const std::string& text, const std::string& font, double points,
                  double width) override
    {
        QFont qfont(qs(font));
        qfont.setHintingPreference(QFont::PreferNoHinting);
        qfont.setKerning(false);
        // At a logical 96 per inch the size is unchanged; at 192, 10 points become 5.
        qfont.setPointSizeF(points * 96.0 / painter_.device()->logicalDpiY());
        painter_.setFont(qfont);
        painter_.setPen(Qt::black);
        const QString line = qs(text);
        const double own = QFontMetricsF(qfont, painter_.device()).horizontalAdvance(line);
        // Scaling is skipped when either width is not positive or the two differ by under 0.25. A
        // line measuring 100.2 against 100 is drawn as is; 110 against 100 is squeezed by 0.909.
        if (own <= 0 || width <= 0 || std::abs(own - width) < 0.25) {
            painter_.drawText(QPointF(x, baseline), line);
            return;
        }
        painter_.save();
        painter_.translate(x, baseline);
        painter_.scale(width / own, 1.0);
        painter_.drawText(QPointF(0, 0), line);
        painter_.restore();
    }

    void beginClip(double x, double y, double w, double h) override
    {
        painter_.save();
        // IntersectClip narrows any clip already set, so nested clips only shrink; endClip
        // restores the outer one.
        painter_.setClipRect(QRectF(x, y, w, h), Qt::IntersectClip);
    }

    void endClip() override { painter_.restore(); }

private:
    QPainter& painter_;
};

}  // namespace

void paintPrintedPage(QPainter& painter, const printing::PrintLayout& layout, std::size_t page)
{
    QtPageCanvas canvas(painter);
    printing::renderPage(layout, page, canvas);
}

// The pages one under another, white on grey, at their printed size.
class PreviewPages : public QWidget {
public:
    PreviewPages(const printing::PrintLayout& layout, QWidget* parent) : QWidget(parent), layout_(layout)
    {
        const int pages = static_cast<int>(layout.pages.size());
        // Height example: 3 pages give 3 page heights plus 4 gaps.
        setFixedSize(static_cast<int>(printing::PageGeometry::kWidth) + 2 * kGap,
                     pages * (pageHeight() + kGap) + kGap);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        for (std::size_t p = 0; p < layout_.pages.size(); ++p) {
            const QRect page(kGap, kGap + static_cast<int>(p) * (pageHeight() + kGap),
                             static_cast<int>(printing::PageGeometry::kWidth), pageHeight());
            // Pages outside the area being repainted are skipped.
            if (!page.intersects(event->rect())) continue;
            painter.fillRect(page, Qt::white);
            painter.save();
            painter.translate(page.topLeft());
            paintPrintedPage(painter, layout_, p);
            painter.restore();
        }
    }

private:
    static int pageHeight() { return static_cast<int>(printing::PageGeometry::kHeight); }
    const printing::PrintLayout& layout_;
};

TfrmPreviewReport::TfrmPreviewReport(const printing::PrintedCopySource& source, platform::IUserInteraction& ui,
                                     std::function<void()> showCurrentError, QWidget* parent)
    : QDialog(parent), ui_(ui), showCurrentError_(std::move(showCurrentError))
{
    // Errors from loading or recalculating leave the constructor, so no dialog is made.
    copy_.LoadReport(source.reportXml, source.templateXml, printing::TRespChars::forReport());
    layout_ = copy_.RecalcSpreadSheet();
    setWindowTitle(qs(printing::kPreviewCaption));
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actPrint_ = bar_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Печать"));
    actPrint_->setToolTip(QStringLiteral("Печать отчета"));
    actExport_ = bar_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Экспорт"));
    actExport_->setToolTip(QStringLiteral("Экспорт отчета в файл Excel"));
    connect(actPrint_, &QAction::triggered, this, &TfrmPreviewReport::print);
    connect(actExport_, &QAction::triggered, this, &TfrmPreviewReport::exportFile);
    layoutBox->addWidget(bar_);
    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignHCenter);
    area_->setBackgroundRole(QPalette::Dark);
    // PreviewPages keeps a reference to layout_, the dialog's own member, not a copy.
    pages_ = new PreviewPages(layout_, area_);
    area_->setWidget(pages_);
    layoutBox->addWidget(area_);
}

TfrmPreviewReport::~TfrmPreviewReport() = default;

void TfrmPreviewReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
}

bool TfrmPreviewReport::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    // The range offered in the dialog is every page.
    printer.setFromTo(1, static_cast<int>(layout_.pages.size()));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    printTo(printer);
    return true;
}

void TfrmPreviewReport::printTo(QPrinter& printer)
{
    // The page is set again here, so printing always lays out A4 landscape with no margins, even
    // when printTo is called without print.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    printer.setFullPage(true);
    QPainter painter(&printer);
    // Drawing is in 96-per-inch units; at 1200 dpi the scale is 12.5.
    const double scale = printer.resolution() / 96.0;
    for (std::size_t p = 0; p < layout_.pages.size(); ++p) {
        // A new page is started before every page except the first.
        if (p > 0) printer.newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPrintedPage(painter, layout_, p);
        painter.restore();
    }
}

bool TfrmPreviewReport::exportFile()
{
    try {
        const auto file = ui_.chooseSaveFile(printing::previewExportRequest());
        // An empty choice means the dialog was cancelled, and nothing is written.
        if (!file) return false;
        copy_.ExportToFile(*file);
        return true;
    } catch (...) {
        if (showCurrentError_) showCurrentError_();
        return false;
    }
}

}  // namespace ovidat::ui
