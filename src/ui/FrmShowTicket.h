#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "reports/Ticket.h"

class QLabel;

namespace ovidat::ui {

// "Квитанция о приеме отчета в обработку": a borderless window showing one ticket. The
// detailing row can be hidden (a template without a detailing list); the reasons of a
// rejection are hidden for an accepted report; Esc or the close picture closes it, the
// mouse drags it.
class TfrmShowTicket : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowTicket(QWidget* parent = nullptr);

    // Binds the data labels to the ticket (kept by the caller while the window lives).
    void setXMLTicket(const reports::TTicket* ticket);
    const reports::TTicket* XMLTicket() const { return ticket_; }
    bool VisibleDetailing() const { return visibleDetailing_; }
    // Hides or shows the detailing row: everything below it moves by its height plus 8
    // pixels and the window's height changes by the same amount.
    void setVisibleDetailing(bool visible);
    bool ResultProcessing() const { return ticket_ != nullptr && ticket_->FinalResultAsBoolean(); }

    // "Вывести на печать" and "Квитанция подписана ЭЦП ": each link is shown once its
    // handler is set.
    void setPrintHandler(std::function<void()> handler);
    void setSignatureHandler(std::function<void()> handler);
    QLabel* printLink() const { return printLink_; }
    QLabel* signatureLink() const { return signatureLink_; }

    QLabel* dataLabel(const char* field) const;
    QLabel* detailingCaption() const { return detailingCaption_; }
    QLabel* reasonsLabel() const { return reasons_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* caption(const QString& text, int x, int y, int width);
    QLabel* data(const char* field, int x, int y, int width);
    void setData(const char* field, const QString& text);
    void updateStamp();
    QLabel* link(const QString& text, const char* name);

    const reports::TTicket* ticket_ = nullptr;
    bool visibleDetailing_ = true;
    QLabel* detailingCaption_ = nullptr;
    QLabel* detailing_ = nullptr;
    QLabel* reasons_ = nullptr;
    QLabel* stamp_ = nullptr;
    QLabel* printLink_ = nullptr;
    QLabel* signatureLink_ = nullptr;
    std::function<void()> onPrint_;
    std::function<void()> onSignature_;
    QPoint dragOffset_;
    std::vector<QLabel*> dataLabels_;
    std::vector<QWidget*> movedWithDetailing_;
};

}  // namespace ovidat::ui
