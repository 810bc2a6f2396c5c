/*
 * Checks that Qt's own texts, the standard dialog buttons and a line edit's context menu, switch
 * from English to Russian once InstallQtTranslations succeeds for the Russian locale.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "ui/QtTranslations.h"

// Qt's own texts (standard buttons, the edit menu) follow the Russian locale once Qt's
// translations are installed.
class QtTranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void standardTextsFollowTheLocale()
    {
        // Before the translations are installed, the buttons use Qt's default English texts.
        QDialogButtonBox before(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        QVERIFY(ovidat::ui::InstallQtTranslations(*qApp, QLocale(QLocale::Russian, QLocale::Russia)));
        QDialogButtonBox after(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
        QCOMPARE(after.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(after.button(QDialogButtonBox::Open)->text(), QStringLiteral("Открыть"));
        QLineEdit edit;
        edit.setText(QStringLiteral("123"));
        // createStandardContextMenu hands ownership to the caller, so unique_ptr deletes the menu.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions()) texts << action->text();
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QStringLiteral("Копировать")), qPrintable(texts.join('|')));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
