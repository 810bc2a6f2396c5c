/*
 * Exercises the attribute-certificate selector and the personal-key dialog with QtTest.
 * twoCertificates builds a two-entry TAttrCertList keyed by serial number, with UNP, organisation
 * and title attributes. The selector tests check its list text and buttons, and how choosing,
 * declining or cancelling change choice() and the caller's list. The key dialog test checks that
 * Ok needs a key file and that the password field is masked.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "UiTestSupport.h"
#include "ui/AttrCertSelector.h"
#include "ui/DlgPersonalKey.h"

using ovidat::crypto::TAttrCertInfo;
using ovidat::crypto::TAttrCertList;
using ovidat::ui::TAttrCertSelector;
using ovidat::ui::TdlgPersonalKey;

namespace {

TAttrCertList twoCertificates()
{
    TAttrCertList list;
    // Each row holds a serial, UNP, organisation and title; the selector shows an entry as "UNP |
    // organisation | title".
    const char* rows[2][4] = {{"0A", "190000001", "УП Альфа", "Директор"}, {"0B", "190000002", "УП Бета", "Бухгалтер"}};
    for (const auto& row : rows) {
        auto info = std::make_unique<TAttrCertInfo>(ovidat::crypto::ProviderHandle());
        info->SerialNum = row[0];
        info->AttrValList[ovidat::crypto::kUnpRucOid] = {ovidat::crypto::kUnpRucOid, "", row[1]};
        info->AttrValList[ovidat::crypto::kOrganisationOid] = {ovidat::crypto::kOrganisationOid, "", row[2]};
        info->AttrValList[ovidat::crypto::kTitleOid] = {ovidat::crypto::kTitleOid, "", row[3]};
        // The list owns each entry through unique_ptr, and the selector may erase entries from it.
        list[row[0]] = std::move(info);
    }
    return list;
}

}  // namespace

class CryptoDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // "Выбрать" waits for a line; choosing keeps only that certificate in the list.
    void chooseKeepsOnlyTheChosenCertificate()
    {
        TAttrCertList list = twoCertificates();
        // false hides the "not use" button.
        TAttrCertSelector dialog(list, false);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор атрибутного сертификата"));
        QVERIFY(!dialog.notUseButton()->isVisible());
        QVERIFY(!dialog.chooseButton()->isEnabled());
        QCOMPARE(dialog.certificates()->count(), 2);
        QCOMPARE(dialog.certificates()->itemText(1), QStringLiteral("190000002 | УП Бета | Бухгалтер"));
        dialog.certificates()->setCurrentIndex(1);
        QVERIFY(dialog.chooseButton()->isEnabled());
        ovidat::test::saveScreenshot(dialog, "attr-cert-selector.png");
        QTest::mouseClick(dialog.chooseButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.choice().has_value());
        QCOMPARE(dialog.choice()->unp, std::string("190000002"));
        QVERIFY(dialog.choice()->isSelected);
        // Choosing erases every other certificate from the caller's list, leaving only 0B.
        QCOMPARE(list.size(), std::size_t{1});
        QVERIFY(list.count("0B") == 1);
    }

    void notUseAndCancel()
    {
        TAttrCertList list = twoCertificates();
        // true shows the not-use button; clicking it gives a choice with isSelected false and
        // leaves both certificates in the list.
        TAttrCertSelector declined(list, true);
        declined.show();
        QVERIFY(declined.notUseButton()->isVisible());
        QTest::mouseClick(declined.notUseButton(), Qt::LeftButton);
        QVERIFY(declined.choice().has_value());
        QVERIFY(!declined.choice()->isSelected);
        QCOMPARE(list.size(), std::size_t{2});

        TAttrCertSelector cancelled(list, true);
        cancelled.show();
        // Escape closes without a choice, so choice() stays empty.
        QTest::keyClick(&cancelled, Qt::Key_Escape);
        QVERIFY(!cancelled.isVisible());
        QVERIFY(!cancelled.choice().has_value());
    }

    void keyDialogNeedsAFileAndHidesThePassword()
    {
        TdlgPersonalKey dialog(QString{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Ok is disabled until a key file path is typed.
        QVERIFY(!dialog.okButton()->isEnabled());
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog.keyFileEdit(), QStringLiteral("/home/user/key.p12"));
        QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("s3cret"));
        QVERIFY(dialog.okButton()->isEnabled());
        ovidat::test::saveScreenshot(dialog, "personal-key.png");
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.keyFile(), QStringLiteral("/home/user/key.p12"));
        QCOMPARE(dialog.password(), QStringLiteral("s3cret"));
    }
};

QTEST_MAIN(CryptoDialogsTest)
#include "CryptoDialogsTest.moc"
