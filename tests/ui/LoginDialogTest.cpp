/*
 * Exercises TfrmLoginDialog with real key and mouse events. The OnLogin callback given to the
 * constructor decides each ОК, and the tests record what it was asked. They cover a refusal that
 * keeps the dialog open, cancel paths that never reach the callback, the 250-character field limit
 * with hidden password echo, and the Caps Lock hint. They also cover the secretText, wipeText and
 * wipe helpers that read and clear password text.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "ui/FrmLoginDialog.h"
#include "ui/SecretText.h"

using ovidat::ui::TfrmLoginDialog;

class LoginDialogTest : public QObject {
    Q_OBJECT

private slots:
    // "ОК" asks OnLogin with both fields; a refusal keeps the dialog open with the
    // failure text, any change of a field hides it, and the accepted pair closes it.
    void refusedCredentialsKeepTheDialogOpen()
    {
        std::vector<std::pair<std::string, std::string>> asked;
        // Collects every user and password pair the dialog asks about, and accepts only one exact
        // pair.
        TfrmLoginDialog dialog([&asked](const std::string& user, const std::string& password) {
            asked.emplace_back(user, password);
            return user == "Иванов" && password == "secret";
        });
        dialog.setUserName(QStringLiteral("Иванов"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("АРМ \"Ovidat\""));
        // The user name is preset before showing, so the dialog opens with focus in the password
        // field.
        QCOMPARE(QApplication::focusWidget(), dialog.passwordEdit());
        QVERIFY(!dialog.isFailureShown());

        QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("wrong"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isFailureShown());
        QCOMPARE(asked.back(), std::make_pair(std::string("Иванов"), std::string("wrong")));

        // End then Backspace removes the last character of the user name. That one edit is enough
        // to hide the failure text.
        QTest::keyClick(dialog.userNameEdit(), Qt::Key_End);
        QTest::keyClick(dialog.userNameEdit(), Qt::Key_Backspace);
        QVERIFY(!dialog.isFailureShown());
        // The name is set again, since the edit above shortened it.
        dialog.setUserName(QStringLiteral("Иванов"));
        dialog.setPassword(QStringLiteral("secret"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // Two calls in total: the refused pair and the accepted one. Field edits alone never reach
        // OnLogin.
        QCOMPARE(asked.size(), std::size_t{2});
    }

    void cancelAndClosingNeverAskOnLogin()
    {
        int asked = 0;
        // Counts calls and would accept any pair. The counter staying at zero shows that neither
        // Cancel nor Esc calls it.
        const auto onLogin = [&asked](const std::string&, const std::string&) { return ++asked > 0; };
        TfrmLoginDialog cancelled(onLogin);
        cancelled.show();
        QTest::mouseClick(cancelled.cancelButton(), Qt::LeftButton);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        TfrmLoginDialog closed(onLogin);
        closed.show();
        QTest::keyClick(&closed, Qt::Key_Escape);
        QVERIFY(!closed.isVisible());
        QCOMPARE(closed.result(), int(QDialog::Rejected));
        QCOMPARE(asked, 0);
    }

    void fieldsTakeAtMost250CharactersAndHideThePassword()
    {
        // A null callback builds the dialog with no check behind ОК.
        TfrmLoginDialog dialog(nullptr);
        // Both setters cut their input to 250 characters, whether 300 or 251 come in.
        dialog.setUserName(QString(300, QLatin1Char('a')));
        QCOMPARE(dialog.UserName().size(), 250);
        dialog.setPassword(QString(251, QLatin1Char('b')));
        QCOMPARE(dialog.Password().size(), 250);
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        // Without a check every "ОК" is a refusal.
        dialog.show();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isFailureShown());
    }

    void capitalsWithoutShiftShowCapsLock()
    {
        TfrmLoginDialog dialog(nullptr);
        dialog.show();
        // Key_A without modifiers types a lowercase letter and leaves the hint off. An uppercase
        // 'A' typed without Shift turns it on, and the same character with Shift turns it off
        // again.
        QTest::keyClick(dialog.passwordEdit(), Qt::Key_A, Qt::NoModifier);
        QVERIFY(!dialog.isCapsLockShown());
        QTest::keyClick(dialog.passwordEdit(), 'A', Qt::NoModifier);
        QVERIFY(dialog.isCapsLockShown());
        QTest::keyClick(dialog.passwordEdit(), 'A', Qt::ShiftModifier);
        QVERIFY(!dialog.isCapsLockShown());
    }

    // A typed password comes out whole as a secret; wiping empties the field and drops
    // its typing history, and never overwrites a text someone else still holds.
    void typedPasswordsAreTakenAndWiped()
    {
        TfrmLoginDialog dialog(nullptr);
        dialog.show();
        QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("secret-1"));
        // insert adds a non-ASCII character directly, so the secret's UTF-8 output is checked on a
        // multibyte character too.
        dialog.passwordEdit()->insert(QStringLiteral("ё"));
        QCOMPARE(ovidat::ui::secretText(*dialog.passwordEdit()).str(), std::string("secret-1ё"));
        QCOMPARE(dialog.Password(), QStringLiteral("secret-1ё"));
        ovidat::ui::wipeText(*dialog.passwordEdit());
        QVERIFY(dialog.passwordEdit()->text().isEmpty());
        // Wiping also drops the undo history, so the old text cannot be brought back with undo.
        QVERIFY(!dialog.passwordEdit()->isUndoAvailable());

        QString own = QStringLiteral("ключ");
        // detach gives own a private buffer first, so shared then references the same buffer.
        // shared keeping its text after wipe(own) shows that wipe leaves data held by another
        // QString alone.
        own.detach();
        QString shared = own;
        ovidat::ui::wipe(own);
        QVERIFY(own.isEmpty());
        QCOMPARE(shared, QStringLiteral("ключ"));
    }
};

QTEST_MAIN(LoginDialogTest)
#include "LoginDialogTest.moc"
