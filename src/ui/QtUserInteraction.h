#pragma once

#include <QString>

#include "platform/UserInteraction.h"

class QWidget;

namespace ovidat::ui {

inline QString qs(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string str(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Message boxes and file dialogs of the desktop program. Texts arrive finished
// (captions and trailing spaces are the core helpers' business).
class QtUserInteraction : public platform::IUserInteraction {
public:
    // The owner of the dialogs: the active window when none is given.
    void setOwner(QWidget* owner) { owner_ = owner; }

    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon) override;
    platform::Answer ask(const std::string& text, const std::string& caption, platform::Buttons buttons,
                    platform::MessageIcon icon) override;
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest& request) override;
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest& request) override;

    // "Description|*.ext|Other|*.*" as a Qt filter list ("Description (*.ext);;Other (*.*)").
    static QString qtFilter(const std::string& filter);

private:
    QWidget* owner() const;
    QWidget* owner_ = nullptr;
};

}  // namespace ovidat::ui
