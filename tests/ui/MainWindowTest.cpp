#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "UiTestSupport.h"
#include "app/IniStorage.h"
#include "ui/FrmTemplateList.h"
#include "ui/TemplateGrid.h"

using ovidat::app::Answer;
using ovidat::app::TIniStorage;
using ovidat::test::UiWorkstation;
using ovidat::ui::TfrmTemplateList;

class MainWindowTest : public QObject {
    Q_OBJECT

    static void showAndWait(TfrmTemplateList& window)
    {
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

private slots:
    void newDatabaseShowsAnEmptyList()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("АРМ \"Ovidat\""));
        QVERIFY(window.templateGrid()->isEmpty());
        QCOMPARE(window.FCurrentIdFT(), std::int64_t{-1});
        QCOMPARE(window.templateGrid()->counterText(), QStringLiteral("0 из 0"));
        QVERIFY(station.ui.messages().empty());
    }

    // The embedded database is personal mode: no "Обновить", no login panel. The same
    // window over a server attachment offers "Обновить" while connected.
    void commandsFollowTheMode()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        auto& session = station.dataModule->session();
        QVERIFY(session.FIsPersonalMode);
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        QVERIFY(!window.refreshAction()->isVisible());
        QVERIFY(window.settingsAction()->isVisible() && window.settingsAction()->isEnabled());
        QVERIFY(window.aboutAction()->isVisible() && window.aboutAction()->isEnabled());
        QVERIFY(window.userPanel()->isHidden());

        session.FIsPersonalMode = false;
        session.FCurrentUserLogin = "ivanov";
        window.updateCommands();
        QVERIFY(window.refreshAction()->isVisible() && window.refreshAction()->isEnabled());
        QVERIFY(!window.userPanel()->isHidden());
        QCOMPARE(window.userPanel()->text(), QStringLiteral("ivanov"));
        station.dataModule->CloseDataBase();
        window.updateCommands();
        QVERIFY(window.refreshAction()->isVisible() && !window.refreshAction()->isEnabled());
        QVERIFY(window.settingsAction()->isEnabled());
    }

    // One Esc does nothing; two within half a second ask the exit question; "Нет" keeps
    // the window, and a third Esc right after does not count as a pair.
    void escapeTwiceAsksToExit()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(station.ui.questions().empty());
        QVERIFY(window.isVisible());

        station.ui.setNextAnswer(Answer::No);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(station.ui.questions().size(), std::size_t{1});
        QCOMPARE(station.ui.questions().back().text, std::string("Вы действительно хотите выйти из приложения?  "));
        QCOMPARE(station.ui.questions().back().caption, std::string("Подтверждение"));
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(station.ui.questions().size(), std::size_t{1});

        QTest::qWait(600);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(station.ui.questions().size(), std::size_t{1});
        station.ui.setNextAnswer(Answer::Yes);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void exitQuestionCanBeSwitchedOff()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TIniStorage().setAskBeforeExitFromApp(false);
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        QVERIFY(window.close());
        QVERIFY(station.ui.questions().empty());
    }

    void buttonCaptionsSetting()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        TfrmTemplateList window(*station.dataModule, station.ui);
        showAndWait(window);
        auto* button = qobject_cast<QToolButton*>(window.mainToolBar()->widgetForAction(window.settingsAction()));
        QVERIFY(button != nullptr);
        QCOMPARE(button->size(), QSize(70, 55));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        TIniStorage().setVisibleCaptionButtons(false);
        window.ApplyCaptionButtons();
        QCOMPARE(button->size(), QSize(40, 40));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void aboutShowsTheStructureVersion()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        station.dataModule->session().FVersionSoftware = "0.1.0.0";
        TfrmTemplateList window(*station.dataModule, station.ui);
        const int version = station.dataModule->GetVersionDB();
        QVERIFY(version >= 4);
        QCOMPARE(window.aboutText(),
                 QStringLiteral("0.1.0.0 (Версия обновления структуры БД: %1)").arg(version));
        station.dataModule->CloseDataBase();
        QCOMPARE(window.aboutText(), QStringLiteral("0.1.0.0 (Версия обновления структуры БД: неизвестна)"));
    }

    // The grid over sample templates: grouping hides the form index, the filter row
    // narrows the list, the stored layout comes back; the window is saved as a picture.
    void templateGridWithSamples()
    {
        UiWorkstation station;
        QVERIFY(station.open());
        station.insertTemplate("small.xml", 1101);
        station.insertTemplate("rich.xml", 2101);
        station.insertTemplate("detailing.xml", 3101, "1-т (кратк) 2024");
        station.dataModule->session().FVersionSoftware = "0.1.0.0";
        {
            TfrmTemplateList window(*station.dataModule, station.ui);
            showAndWait(window);
            auto* grid = window.templateGrid();
            QCOMPARE(grid->model()->templateCount(), 3);
            QVERIFY(window.FCurrentIdFT() > 0);
            QCOMPARE(grid->counterText(), QStringLiteral("1 из 3"));
            grid->setAutoWidth(true);
            const auto picture = ovidat::test::saveScreenshot(window, "main-window.png");
            QVERIFY(std::filesystem::file_size(picture) > 1000);

            QCOMPARE(grid->groupingButton()->toolTip(),
                     QStringLiteral("Включить группировку списка макетов по индексу формы ГСН"));
            grid->groupingButton()->click();
            QVERIFY(grid->view()->isColumnHidden(0));
            QCOMPARE(grid->proxy()->rowCount(), 2);
            QCOMPARE(grid->groupingButton()->toolTip(),
                     QStringLiteral("Выключить группировку списка макетов по индексу формы ГСН"));
            ovidat::test::saveScreenshot(window, "main-window-grouped.png");
            grid->groupingButton()->click();
            QVERIFY(!grid->view()->isColumnHidden(0));

            QCOMPARE(grid->filterButton()->toolTip(), QStringLiteral("Показать строку фильтра"));
            grid->filterButton()->click();
            QCOMPARE(grid->filterButton()->toolTip(), QStringLiteral("Скрыть строку фильтра"));
            grid->filterEdit(0)->setText(QStringLiteral("1-Т (КРАТК)"));
            QCOMPARE(grid->proxy()->rowCount(), 2);
            QCOMPARE(window.FCurrentIdFT(), grid->focusedId());
            TIniStorage().setAskBeforeExitFromApp(false);
            window.close();
        }
        TfrmTemplateList reopened(*station.dataModule, station.ui);
        QVERIFY(reopened.templateGrid()->isFilterRowVisible());
        QVERIFY(reopened.templateGrid()->isAutoWidth());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
