#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/EventSubscriber.h"

class QLabel;
class QPushButton;

namespace ovidat::ui {

// What a frame shown in the host window may answer; every part is optional.
class IHostedFrame {
public:
    virtual ~IHostedFrame() = default;
    virtual bool IsOkEnabled() const { return true; }
    virtual void CloseDataSets() {}
    virtual bool IsReadOnly() const { return false; }
    virtual void OnShowFrame() {}
    virtual void SetReadOnly(bool readOnly) { (void)readOnly; }
};

// A frame that lets the user pick records.
class ISelectedIdListFrame {
public:
    virtual ~ISelectedIdListFrame() = default;
    virtual std::vector<std::int64_t> SelectedIdList() const = 0;
};

// Icons of the host windows by number; -1 is none.
QString HostIconResource(int iconNumber);

// The generic modal host window TfrmCommon: a caption, an icon, OK/Cancel or Close,
// a remembered position and size, and a read-only indicator around one frame.
class TfrmCommon : public QDialog, private platform::IUserEventHandler {
    Q_OBJECT
public:
    using FrameFactory = std::function<QWidget*(QWidget* parent)>;

    struct Options {
        bool AAutoSize = false;
        bool sizeable = true;  // AFormBorderStyle: sizeable or fixed
        bool AVisibleBar = true;
        bool AIsClosedDSBeforeCloseFrame = false;
        int AIconNumberResource = -1;
        QString ACaption;
        QString ANameForm;
    };

    TfrmCommon(QWidget* AOwner, const Options& options, const FrameFactory& AFrameClass);
    ~TfrmCommon() override;

    QWidget* frame() const { return frame_; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool value);
    bool VisibleBar() const { return visibleBar_; }
    void setVisibleBar(bool value);
    bool VisibleEditModeIndicator() const { return indicatorVisible_; }
    void setVisibleEditModeIndicator(bool value);
    bool OkButtonIsDefault() const { return okDefault_; }
    void setOkButtonIsDefault(bool value);
    std::vector<std::int64_t> SelectedIdList() const;

    // Asks the frame again whether OK may be pressed.
    void updateOkEnabled();
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* editModeIndicator() const { return indicator_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& finished) override;
    IHostedFrame* contract() const;
    void updateIndicator();

    Options options_;
    QWidget* frame_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* indicator_ = nullptr;
    bool readOnly_ = false;
    bool visibleBar_ = true;
    bool indicatorVisible_ = false;
    bool okDefault_ = true;
    bool cursorOverridden_ = false;
};

}  // namespace ovidat::ui
