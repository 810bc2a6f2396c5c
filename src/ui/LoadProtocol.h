#pragma once

#include <QDialog>
#include <string>

#include "reports/CsvReportImport.h"

class QPlainTextEdit;
class QPushButton;

namespace ovidat::app {
class IUserInteraction;
}

namespace ovidat::ui {

// "Загрузка отчёта": the protocol of a CSV import, read-only, with "Сохранить" (as a text
// file) and "ОК".
class TLoadProtocol : public QDialog {
    Q_OBJECT
public:
    explicit TLoadProtocol(app::IUserInteraction& ui, QWidget* parent = nullptr);

    void setProtocol(const std::string& text);
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* saveButton() const { return btnSave_; }

public slots:
    // "Сохранить": the protocol into a text file chosen by the user.
    void save();

private:
    app::IUserInteraction& ui_;
    std::string protocol_;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* btnSave_ = nullptr;
};

// The protocol window of report creation: a modal TLoadProtocol over the given parent.
class LoadProtocolWindow : public reports::ILoadProtocolWindow {
public:
    LoadProtocolWindow(app::IUserInteraction& ui, QWidget* parent) : ui_(ui), parent_(parent) {}
    void ShowLoadProtocol(const std::string& text) override;

private:
    app::IUserInteraction& ui_;
    QWidget* parent_;
};

}  // namespace ovidat::ui
