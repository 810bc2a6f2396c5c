/*
 * Tests TfrmCommon, a host window that builds its frame from a factory and shows either an
 * Ok/Cancel bar or only a Close button. ContractFrame implements both frame interfaces with public
 * flags and counters. Each test can set what the host reads from the frame and count the callbacks
 * the host made. options fills TfrmCommon::Options with the bar flag, the close-data-sets flag,
 * the icon number and a fixed caption and form name.
 */
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "SettingsEnvironment.h"
#include "platform/EventSubscriber.h"
#include "ui/FrmCommon.h"

using ovidat::ui::IHostedFrame;
using ovidat::ui::ISelectedIdListFrame;
using ovidat::ui::TfrmCommon;

namespace {

// CloseDataSets and OnShowFrame only count calls; IsOkEnabled and IsReadOnly return public flags
// that tests set directly.
class ContractFrame : public QWidget, public IHostedFrame, public ISelectedIdListFrame {
public:
    explicit ContractFrame(QWidget* parent) : QWidget(parent) { setMinimumSize(200, 100); }
    bool IsOkEnabled() const override { return okEnabled; }
    void CloseDataSets() override { ++closed; }
    bool IsReadOnly() const override { return readOnly; }
    void OnShowFrame() override { ++shown; }
    void SetReadOnly(bool value) override { readOnly = value; }
    std::vector<std::int64_t> SelectedIdList() const override { return {7, 9}; }

    bool okEnabled = false;
    bool readOnly = false;
    int closed = 0;
    int shown = 0;
};

// In these tests icon -1 leaves the window without an icon and 0 gives it one.
TfrmCommon::Options options(bool bar, bool closeDataSets, int icon = -1)
{
    TfrmCommon::Options result;
    result.AVisibleBar = bar;
    result.AIsClosedDSBeforeCloseFrame = closeDataSets;
    result.AIconNumberResource = icon;
    result.ACaption = QStringLiteral("Справочник кодов ОКПО организаций (подразделений)");
    result.ANameForm = QStringLiteral("frmESNList");
    return result;
}

ContractFrame* frameOf(TfrmCommon& host)
{
    // The static_cast holds only because every factory in these tests makes a ContractFrame.
    return static_cast<ContractFrame*>(host.frame());
}

}  // namespace

class HostWindowTest : public QObject {
    Q_OBJECT

private slots:
    void okBarFollowsTheFrameContract()
    {
        ovidat::test::SettingsEnvironment environment;
        TfrmCommon host(nullptr, options(true, true), [](QWidget* parent) { return new ContractFrame(parent); });
        QCOMPARE(host.windowTitle(), QStringLiteral("Справочник кодов ОКПО организаций (подразделений)"));
        QVERIFY(host.windowIcon().isNull());
        host.show();
        QCOMPARE(frameOf(host)->shown, 1);
        QVERIFY(!host.okButton()->isHidden() && !host.cancelButton()->isHidden() && host.closeButton()->isHidden());
        QVERIFY(host.okButton()->isDefault());
        QVERIFY(!host.okButton()->isEnabled());
        frameOf(host)->okEnabled = true;
        // The flag is changed behind the host's back, so the host is told to read IsOkEnabled
        // again.
        host.updateOkEnabled();
        QVERIFY(host.okButton()->isEnabled());
        // The host returns the frame's SelectedIdList unchanged.
        QCOMPARE(host.SelectedIdList(), (std::vector<std::int64_t>{7, 9}));
        host.setOkButtonIsDefault(false);
        QVERIFY(!host.okButton()->isDefault());
        host.okButton()->click();
        QCOMPARE(host.result(), int(QDialog::Accepted));
        // With closeDataSets true, Ok calls CloseDataSets once; with it false, as below, Close
        // never calls it.
        QCOMPARE(frameOf(host)->closed, 1);
    }

    void withoutBarOnlyClose()
    {
        ovidat::test::SettingsEnvironment environment;
        TfrmCommon host(nullptr, options(false, false, 0), [](QWidget* parent) { return new ContractFrame(parent); });
        QVERIFY(!host.windowIcon().isNull());
        host.show();
        QVERIFY(host.okButton()->isHidden() && !host.closeButton()->isHidden());
        host.closeButton()->click();
        QCOMPARE(host.result(), int(QDialog::Rejected));
        QCOMPARE(frameOf(host)->closed, 0);
    }

    // Event 1225 makes the host read the frame's read-only state again.
    void readOnlyEventUpdatesTheIndicator()
    {
        ovidat::test::SettingsEnvironment environment;
        TfrmCommon host(nullptr, options(true, false), [](QWidget* parent) { return new ContractFrame(parent); });
        host.setVisibleEditModeIndicator(true);
        host.show();
        QVERIFY(!host.editModeIndicator()->isHidden());
        QCOMPARE(host.editModeIndicator()->toolTip(),
                 QStringLiteral("Состояние отчета (модификация, согласование и т.п.)"));
        QVERIFY(!host.ReadOnly());
        frameOf(host)->readOnly = true;
        // The event carries no data; after it the host is read-only and the indicator is disabled.
        ovidat::platform::EventSubscriber().FireEvent(ovidat::platform::kEventFrameReadOnlyChanged, {});
        QVERIFY(host.ReadOnly());
        QVERIFY(!host.editModeIndicator()->isEnabled());
        // setReadOnly on the host is passed down to the frame's SetReadOnly.
        host.setReadOnly(false);
        QVERIFY(!frameOf(host)->readOnly);
    }

    void reopensWhereItWasClosed()
    {
        ovidat::test::SettingsEnvironment environment;
        const auto factory = [](QWidget* parent) { return new ContractFrame(parent); };
        {
            TfrmCommon first(nullptr, options(false, false), factory);
            first.show();
            first.setGeometry(120, 80, 500, 400);
            first.closeButton()->click();
        }
        TfrmCommon second(nullptr, options(false, false), factory);
        QCOMPARE(second.size(), QSize(500, 400));
    }
};

QTEST_MAIN(HostWindowTest)
#include "HostWindowTest.moc"
