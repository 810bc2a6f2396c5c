#pragma once

#include <QWidget>
#include <string>

class QAction;
class QCheckBox;
class QEventLoop;
class QTextBrowser;
class QToolBar;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::ui {

// The control protocol window ("Протокол контроля"): the protocol's HTML in a read-only
// view, "Получить" (event 1110: the report editor runs the control again), "Печать"
// through the system print dialog, "Сохранить" as an HTML file, and the toggles
// "Рекомендательные формулы" (1111, hidden) and "Пошаговый разбор" (1112). Esc closes it.
// The window belongs to its owner (the report editor): it stays above it, and it opens
// fully on the owner's screen. In ticket mode it shows the printed form of a ticket
// ("Квитанция", window name "frmTicketPrn"): only "Печать" and "Сохранить".
class TfrmProtocolControl : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Protocol, Ticket };

    TfrmProtocolControl(platform::IUserInteraction& ui, QWidget* owner, Mode mode = Mode::Protocol);
    ~TfrmProtocolControl() override;

    // Shows a page produced by a control run and keeps its verdict.
    void ShowProtocol(const std::string& html, bool verdict);
    // Shows the window application-modal and returns when it was closed.
    void ShowModal();
    Mode mode() const { return mode_; }
    const std::string& html() const { return html_; }
    bool FIsCheckMandatoryControl() const { return verdict_; }

    // The toggles as the editor's check boxes have them (no event is fired).
    void setStepByStep(bool on);
    void setRecommended(bool on);
    bool stepByStep() const;
    bool recommended() const;

    QTextBrowser* browser() const { return browser_; }
    QAction* bbRefresh() const { return bbRefresh_; }
    QAction* bbPrint() const { return bbPrint_; }
    QAction* bbSave() const { return bbSave_; }
    QAction* bbDegree() const { return bbDegree_; }
    QAction* bbStepByStepOn() const { return bbStepByStepOn_; }

signals:
    // An entry of the protocol was chosen (a click, or Enter on its link): the place it
    // speaks of, as the page's link ("place:<table>/<row>/<report row>/<position>/<graph>").
    void placeChosen(const QString& link);

public slots:
    void refresh();
    void print();
    bool save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAction* addAction(const QString& caption, const QString& hint);
    void placeOnScreen();

    platform::IUserInteraction& ui_;
    Mode mode_;
    QString name_;
    QEventLoop* modalLoop_ = nullptr;
    QToolBar* bar_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QCheckBox* autoRefresh_ = nullptr;
    QAction* bbRefresh_ = nullptr;
    QAction* bbPrint_ = nullptr;
    QAction* bbSave_ = nullptr;
    QAction* bbDegree_ = nullptr;
    QAction* bbStepByStepOn_ = nullptr;
    std::string html_;
    bool verdict_ = false;
    bool restored_ = false;
    bool clickedLink_ = false;  // the coming anchorClicked comes from a mouse click
    bool placed_ = false;
    bool placedOnce_ = false;
};

}  // namespace ovidat::ui
