#pragma once

#include <QDialog>
#include <string>

#include "workflow/CsvReportImport.h"

class QPlainTextEdit;
class QPushButton;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::ui {

// "Загрузка отчёта": the protocol of a CSV import, read-only, with "Сохранить" (as a text
// file) and "ОК".
class TLoadProtocol : public QDialog {
    Q_OBJECT
public:
    explicit TLoadProtocol(platform::IUserInteraction& ui, QWidget* parent = nullptr);

    void setProtocol(const std::string& text);
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* saveButton() const { return btnSave_; }

public slots:
    // "Сохранить": the protocol into a text file chosen by the user.
    void save();

private:
    platform::IUserInteraction& ui_;
    std::string protocol_;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* btnSave_ = nullptr;
};

// The protocol window of report creation: a modal TLoadProtocol over the given parent.
class LoadProtocolWindow : public workflow::ILoadProtocolWindow {
public:
    LoadProtocolWindow(platform::IUserInteraction& ui, QWidget* parent) : ui_(ui), parent_(parent) {}
    void ShowLoadProtocol(const std::string& text) override;

private:
    platform::IUserInteraction& ui_;
    QWidget* parent_;
};

}  // namespace ovidat::ui
