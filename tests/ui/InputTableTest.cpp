#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "TempDir.h"
#include "UiTestSupport.h"
#include "models/InputTableModel.h"
#include "reports/input/NumberFormat.h"
#include "reports/ReportData.h"
#include "templates/TemplateDocument.h"
#include "ui/BandedHeaderView.h"
#include "ui/FrDI_InputTable.h"
#include "ui/KeypadDecimalRule.h"
#include "ui/MergedSpans.h"
#include "ui/ReferencePicker.h"

using ovidat::platform::TUserEvent;
using ovidat::reports::kFirstValueField;
using ovidat::ui::TfrDI_InputTable;

namespace {

// Table 3301 of the rich sample: records 0 and 1 fixed rows, 2 the free block "Прочая
// продукция" and 3 its empty input row; value columns 14..18, the cell (0, 17) dead,
// column 18 takes negative numbers only. Table 3302: a reference block.
constexpr std::int64_t kTable = 3301;
constexpr int kDeadColumn = kFirstValueField + 3;
constexpr int kNegativeColumn = kFirstValueField + 4;

class MoveRecorder : public ovidat::platform::IUserEventHandler {
public:
    void HandleUserEvent(int, const TUserEvent& event, bool&) override { keys.push_back(event.FirstParam); }
    std::vector<std::int64_t> keys;
};

// A report over the rich template, its input table, the model and the frame on a bus of
// its own.
struct Workbench {
    ovidat::test::SettingsEnvironment environment;
    ovidat::templates::TemplateDocument templateDocument =
        ovidat::templates::TemplateDocument::load(ovidat::test::testDataFolder() / "templates" / "rich.xml");
    ovidat::reports::ReportData report;
    std::int64_t nextRowId = 700;
    ovidat::test::ScriptedInteraction ui;
    ovidat::reports::TInputTable table{report, templateDocument, [this] { return nextRowId++; }, ui};
    ovidat::models::InputTableModel model{table};
    ovidat::platform::TEventSubscriber bus;
    TfrDI_InputTable frame{model, ui, bus};
    MoveRecorder moves;

    Workbench()
    {
        bus.RegisterEventHandler(ovidat::platform::kEventMoveTable, &moves);
        frame.resize(1100, 420);
        frame.show();
        frame.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&frame);
        frame.BuildTable(kTable);
    }

    QPoint current() const
    {
        const QModelIndex index = frame.grid()->currentIndex();
        return {index.row(), index.column()};
    }
    // The open editor, or the grid.
    QWidget* keyTarget() const
    {
        if (QWidget* editor = frame.grid()->openEditor()) return editor;
        if (QWidget* editor = frame.frozenGrid()->openEditor()) return editor;
        return frame.grid();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(keyTarget(), key, modifiers);
    }
    void type(const QString& text)
    {
        for (const QChar character : text) {
            QWidget* target = keyTarget();
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(character), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, keyTarget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
    void focus(int row, int column) { frame.grid()->setCurrentIndex(model.index(row, column)); }
    QString editorText() const
    {
        const auto* line = qobject_cast<QLineEdit*>(keyTarget());
        return line != nullptr ? line->text() : QString("<no editor>");
    }
    QString shown(int row, int column) const { return model.data(model.index(row, column)).toString(); }
};

}  // namespace

class InputTableTest : public QObject {
    Q_OBJECT

private slots:
    void buildShowsLabelsBandsAndTheFirstCell()
    {
        Workbench bench;
        QCOMPARE(bench.frame.tableLabel()->text(), QString("Таблица 1. Объем промышленного производства"));
        QCOMPARE(bench.current(), QPoint(0, kFirstValueField));
        QVERIFY(bench.frame.grid()->isColumnHidden(ovidat::reports::fldUom));
        QVERIFY(bench.frame.grid()->isColumnHidden(ovidat::reports::fldIdRow));
        QVERIFY(!bench.frame.grid()->isColumnHidden(ovidat::reports::fldNumber));
        bool parentBand = false;
        for (const auto& band : bench.frame.header()->bandRects()) {
            if (band.band->caption == "Из графы 1") {
                parentBand = true;
                QCOMPARE(band.width, bench.frame.grid()->columnWidth(kFirstValueField + 2) +
                                         bench.frame.grid()->columnWidth(kFirstValueField + 3));
            }
        }
        QVERIFY(parentBand);
    }

    void typedNumberIsPostedAndSaved()
    {
        Workbench bench;
        bench.type("1234.5");
        QCOMPARE(bench.editorText(), QString("1234.5"));
        bench.key(Qt::Key_Tab);
        QCOMPARE(bench.current(), QPoint(0, kFirstValueField + 1));
        QCOMPARE(bench.shown(0, kFirstValueField), QString("1\u00A0234.5"));
        QVERIFY(bench.frame.Modified());
        // The navigator asks the table shown to save itself.
        int navigator = 0;
        TUserEvent save;
        save.FirstParam = 3302;
        save.Sender = &navigator;
        bench.bus.FireEvent(ovidat::platform::kEventSaveTable, save);
        const std::int64_t row = bench.table.Record(0).IdRow;
        QVERIFY(row >= 0);
        QCOMPARE(bench.report.GetValueGraphCellAsString(16, 3401, row), std::string("1234.5"));
    }

    void tabSkipsDeadCellsAndLeavesTheTable()
    {
        Workbench bench;
        std::vector<QPoint> stops{bench.current()};
        for (int i = 0; i < 9; ++i) {
            bench.key(Qt::Key_Tab);
            stops.push_back(bench.current());
        }
        const int v = kFirstValueField;
        const std::vector<QPoint> expected{{0, v},     {0, v + 1}, {0, v + 2}, {0, v + 4}, {1, v},
                                           {1, v + 1}, {1, v + 2}, {1, v + 3}, {1, v + 4}, {3, 1}};
        QCOMPARE(stops, expected);
        QVERIFY(bench.moves.keys.empty());
        bench.key(Qt::Key_Tab);
        QCOMPARE(bench.moves.keys, std::vector<std::int64_t>{34});
        bench.focus(0, v);
        bench.key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(bench.moves.keys, (std::vector<std::int64_t>{34, 33}));
        // At the last table of the last part the focus stays.
        bench.frame.FIsLastTable = [] { return true; };
        bench.focus(3, 1);
        bench.key(Qt::Key_Return);
        QCOMPARE(bench.moves.keys.size(), std::size_t(2));
        QCOMPARE(bench.current(), QPoint(3, 1));
    }

    void freeBlockRowsAreAddedNumberedAndDeleted()
    {
        Workbench bench;
        bench.focus(3, ovidat::reports::fldName);
        bench.type("Шоколад");
        bench.key(Qt::Key_Return);
        QCOMPARE(bench.model.rowCount(), 5);
        QCOMPARE(bench.current(), QPoint(3, kFirstValueField));  // the row's values are open now
        bench.focus(4, ovidat::reports::fldName);
        bench.type("Сахар");
        bench.key(Qt::Key_Return);
        QCOMPARE(bench.model.rowCount(), 6);
        QCOMPARE(bench.shown(3, 0), QString("1"));
        QCOMPARE(bench.shown(4, 0), QString("2"));
        QCOMPARE(bench.shown(5, 0), QString("3"));
        QCOMPARE(bench.shown(4, 1), QString("Сахар"));

        QMenu* menu = bench.frame.contextMenu();
        QStringList items;
        for (QAction* action : menu->actions()) items << action->text();
        QVERIFY(items.contains("Удалить строку..."));
        QVERIFY(!items.contains("Удалить некорректные строки отчета..."));

        // Ctrl+Delete asks first; No keeps the row.
        bench.focus(3, ovidat::reports::fldName);
        bench.ui.setNextAnswer(ovidat::platform::Answer::No);
        bench.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(bench.model.rowCount(), 6);
        bench.ui.setNextAnswer(ovidat::platform::Answer::Yes);
        bench.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(bench.ui.questions().back().text, ovidat::platform::messageBoxText("Удалить текущую строку?"));
        QCOMPARE(bench.model.rowCount(), 5);
        QCOMPARE(bench.shown(3, 1), QString("Сахар"));
        QCOMPARE(bench.shown(3, 0), QString("1"));
        QCOMPARE(bench.shown(4, 0), QString("2"));
        // Fixed rows cannot be deleted.
        bench.focus(0, kFirstValueField);
        bench.key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(bench.model.rowCount(), 5);
    }

    void formatMaskRefusesKeysAndInvalidValuesStayOpen()
    {
        Workbench bench;
        // Format "-12.1": a value must be negative. Nothing typed is dropped: a text the
        // format refuses stays in the editor, and posting it is refused with the reason.
        bench.focus(0, kNegativeColumn);
        const QString before = bench.shown(0, kNegativeColumn);
        bench.type("5");
        QCOMPARE(bench.editorText(), QString("5"));
        QCOMPARE(bench.keyTarget()->toolTip(), QString::fromUtf8(ovidat::reports::kMustBeNegative));
        bench.key(Qt::Key_Return);
        QVERIFY(bench.frame.grid()->editing());
        QCOMPARE(bench.ui.messages().back().text, ovidat::platform::messageBoxText(ovidat::reports::kMustBeNegative));
        bench.key(Qt::Key_Backspace);
        bench.type("-7.25");
        QCOMPARE(bench.editorText(), QString("-7.25"));
        bench.key(Qt::Key_Tab);
        QVERIFY(bench.frame.grid()->editing());
        QCOMPARE(bench.ui.messages().back().text,
                 ovidat::platform::messageBoxText("Дробная часть числа не должна превышать 1 знаков."));
        bench.key(Qt::Key_Escape);  // modified: closed without posting
        QVERIFY(!bench.frame.grid()->editing());
        QCOMPARE(bench.shown(0, kNegativeColumn), before);
        // Format "12.1" at most one decimal and twelve integer digits.
        bench.focus(1, kFirstValueField);
        bench.type("1234567890123");
        QCOMPARE(bench.editorText(), QString("1234567890123"));
        QVERIFY(!bench.frame.CanChangeCurrentTable(false));
        bench.key(Qt::Key_Escape);
        // A free row name may not be emptied while its row holds values.
        bench.focus(3, ovidat::reports::fldName);
        bench.type("Сок");
        bench.key(Qt::Key_Return);
        bench.type("10");
        bench.key(Qt::Key_Return);
        bench.focus(3, ovidat::reports::fldName);
        bench.key(Qt::Key_F2);
        bench.key(Qt::Key_Backspace);
        bench.key(Qt::Key_Backspace);
        bench.key(Qt::Key_Backspace);
        bench.key(Qt::Key_Tab);
        QVERIFY(bench.frame.grid()->editing());
        QCOMPARE(bench.editorText(), QString(""));
        QVERIFY(!bench.frame.CanChangeCurrentTable(false));
        QCOMPARE(bench.ui.messages().back().text.substr(0, 40),
                 std::string(ovidat::reports::kStubRequired).substr(0, 40));
    }

    // Decimal separators under both layouts and both keys: "," and "." (and the keypad's
    // decimal key, which types "," under the Russian layout) are the decimal separator; a
    // character the format refuses is never dropped while the rest is kept.
    void decimalSeparatorsAndRefusedCharacters()
    {
        struct Key {
            Qt::Key key;
            const char* text;
            Qt::KeyboardModifiers modifiers;
        };
        const Key ruKeypad{Qt::Key_Comma, ",", Qt::KeypadModifier};
        const Key enKeypad{Qt::Key_Period, ".", Qt::KeypadModifier};
        const Key comma{Qt::Key_Comma, ",", Qt::NoModifier};
        const Key period{Qt::Key_Period, ".", Qt::NoModifier};
        const Key ruPeriodKey{Qt::Key_unknown, "ю", Qt::NoModifier};  // "." of the US layout
        struct Case {
            const char* name;
            const char* format;
            QString before;  // digits typed before the separator key
            Key separator;
            QString after;
            QString editor;  // what the editor holds
            QString stored;  // the cell's text after Enter; empty: refused, editor kept
        };
        const Case cases[] = {
            {"ru keypad", "12.1", "2", ruKeypad, "5", "2.5", "2.5"},
            {"en keypad", "12.1", "7", enKeypad, "5", "7.5", "7.5"},
            {"ru comma", "12.1", "7", comma, "5", "7.5", "7.5"},
            {"en period", "12.3", "7", period, "125", "7.125", "7.125"},
            {"integer, period", "+12", "123", period, "5", "123.5", ""},
            {"integer, ru keypad", "+12", "123", ruKeypad, "5", "123.5", ""},
            {"too many decimals", "12.1", "1", comma, "25", "1.25", ""},
            {"ru letter", "12.1", "2", ruPeriodKey, "5", "2ю5", ""},
        };
        for (const Case& c : cases) {
            Workbench bench;
            bench.frame.BuildTable(3302);
            // Position 3106 takes the format "+12", 3103 "12.3"; the others "12.1".
            const std::int64_t position = std::string(c.format) == "+12" ? 3106 : (std::string(c.format) == "12.3" ? 3103 : 3102);
            bench.model.setData(bench.model.index(1, ovidat::reports::fldName), QVariant::fromValue<qlonglong>(position));
            QPoint cell(-1, -1);
            for (int row = 0; row < bench.model.rowCount() && cell.x() < 0; ++row)
                for (int column = kFirstValueField; column < bench.model.columnCount(); ++column)
                    if (bench.table.IsCellEditable(row, column) && bench.table.CellFormat(row, column) == c.format) {
                        cell = {row, column};
                        break;
                    }
            QVERIFY2(cell.x() >= 0, c.name);
            bench.focus(cell.x(), cell.y());
            const QString shownBefore = bench.shown(cell.x(), cell.y());
            bench.type(c.before);
            QTest::sendKeyEvent(QTest::Press, bench.keyTarget(), c.separator.key, QString::fromUtf8(c.separator.text),
                                c.separator.modifiers);
            QTest::sendKeyEvent(QTest::Release, bench.keyTarget(), c.separator.key, QString::fromUtf8(c.separator.text),
                                c.separator.modifiers);
            bench.type(c.after);
            QVERIFY2(bench.editorText() == c.editor, qPrintable(QString(c.name) + ": " + bench.editorText()));
            const auto messages = bench.ui.messages().size();
            bench.key(Qt::Key_Return);
            if (c.stored.isEmpty()) {
                QVERIFY2(bench.frame.grid()->editing(), c.name);
                QCOMPARE(bench.editorText(), c.editor);
                QCOMPARE(bench.ui.messages().size(), messages + 1);
                QCOMPARE(bench.shown(cell.x(), cell.y()), shownBefore);
            } else {
                QVERIFY2(!bench.frame.grid()->editing(), c.name);
                QCOMPARE(QString::fromStdString(bench.table.EditText(cell.x(), cell.y())), c.stored);
                QCOMPARE(bench.ui.messages().size(), messages);
            }
        }
    }

    // The application's keypad rule: the keypad's decimal key types "." in every widget.
    void keypadDecimalKeyTypesAPoint()
    {
        ovidat::ui::KeypadDecimalRule::install();
        QLineEdit line;
        line.show();
        QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_2, QStringLiteral("2"), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_Comma, QStringLiteral(","), Qt::KeypadModifier);
        QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier);
        QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_Comma, QStringLiteral(","), Qt::NoModifier);
        QCOMPARE(line.text(), QStringLiteral("2.5,"));  // the main keyboard's comma stays a comma
    }

    // Integer cells can be emptied (stored as zero); Delete and Backspace clear a selected cell.
    void cellsAreClearedWithDeleteBackspaceOrAnEmptyEditor()
    {
        Workbench bench;
        bench.frame.BuildTable(3302);
        bench.model.setData(bench.model.index(1, ovidat::reports::fldName), QVariant::fromValue<qlonglong>(3106));
        QPoint cell(-1, -1);
        for (int column = kFirstValueField; column < bench.model.columnCount() && cell.x() < 0; ++column)
            if (bench.table.IsCellEditable(1, column) && bench.table.CellFormat(1, column) == "+12") cell = {1, column};
        QVERIFY(cell.x() >= 0);
        bench.focus(cell.x(), cell.y());
        bench.type("42");
        bench.key(Qt::Key_Return);
        QCOMPARE(QString::fromStdString(bench.table.EditText(cell.x(), cell.y())), QString("42"));
        bench.focus(cell.x(), cell.y());
        bench.key(Qt::Key_F2);
        bench.key(Qt::Key_Backspace);
        bench.key(Qt::Key_Backspace);
        QCOMPARE(bench.editorText(), QString(""));
        const auto messages = bench.ui.messages().size();
        bench.key(Qt::Key_Return);
        QVERIFY(!bench.frame.grid()->editing());
        QCOMPARE(bench.ui.messages().size(), messages);  // no "Ошибка числа"
        QCOMPARE(QString::fromStdString(bench.table.EditText(cell.x(), cell.y())), QString("0"));

        for (const Qt::Key clearing : {Qt::Key_Delete, Qt::Key_Backspace}) {
            bench.focus(0, kFirstValueField);
            bench.frame.BuildTable(kTable);
            bench.focus(0, kFirstValueField);
            bench.type("17");
            bench.key(Qt::Key_Return);
            QCOMPARE(QString::fromStdString(bench.table.EditText(0, kFirstValueField)), QString("17"));
            bench.focus(0, kFirstValueField);
            bench.key(clearing);
            QVERIFY(!bench.frame.grid()->editing());
            QCOMPARE(QString::fromStdString(bench.table.EditText(0, kFirstValueField)), QString("0"));
        }
    }

    // Enter or Tab in the last cell of the last table moves nowhere but posts the value.
    // Tab/Enter in the row-number column: the typed number moves the row (never dropped),
    // and the focus goes on with that row at its new place, to its next cell; a number out
    // of range is refused with the editor kept open and nothing moved.
    void tabAndEnterInTheNumberColumnMoveTheRowAndFollowIt()
    {
        Workbench bench;
        for (const QString& name : {QString("Шоколад"), QString("Сахар"), QString("Мед")}) {
            bench.focus(bench.model.rowCount() - 1, ovidat::reports::fldName);
            bench.type(name);
            bench.key(Qt::Key_Return);
        }
        QCOMPARE(bench.model.rowCount(), 7);
        const auto names = [&bench] {
            return QStringList{bench.shown(3, 1), bench.shown(4, 1), bench.shown(5, 1)};
        };
        const int number = ovidat::reports::fldNumber;

        bench.focus(3, number);
        bench.type("3");
        QCOMPARE(bench.editorText(), QString("3"));
        bench.key(Qt::Key_Return);
        QVERIFY(!bench.frame.grid()->editing());
        QCOMPARE(names(), (QStringList{"Сахар", "Мед", "Шоколад"}));
        QCOMPARE(bench.shown(5, number), QString("3"));
        QCOMPARE(bench.current(), QPoint(5, ovidat::reports::fldName));

        bench.focus(5, number);
        bench.type("1");
        bench.key(Qt::Key_Tab);
        QCOMPARE(names(), (QStringList{"Шоколад", "Сахар", "Мед"}));
        QCOMPARE(bench.current(), QPoint(3, ovidat::reports::fldName));

        // Shift+Tab goes back from the row at its new place.
        bench.focus(3, number);
        bench.type("2");
        bench.key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(names(), (QStringList{"Сахар", "Шоколад", "Мед"}));
        QCOMPARE(bench.current().x(), 3);
        QVERIFY(bench.current().y() > ovidat::reports::fldName);

        // Out of range: refused, the editor keeps the text, nothing moves.
        bench.focus(4, number);
        const auto shownBefore = bench.ui.messages().size();
        bench.type("9");
        bench.key(Qt::Key_Return);
        QVERIFY(bench.ui.messages().size() > shownBefore);
        QVERIFY(bench.ui.messages().back().text.find("Номер строки должен быть в пределах: 1..") != std::string::npos);
        QCOMPARE(bench.editorText(), QString("9"));
        QCOMPARE(bench.current(), QPoint(4, number));
        QCOMPARE(names(), (QStringList{"Сахар", "Шоколад", "Мед"}));
        bench.key(Qt::Key_Escape);
        QVERIFY(!bench.frame.grid()->editing());

        // Without an open editor the keys only move, skipping the number column.
        bench.focus(4, number);
        bench.key(Qt::Key_Tab);
        QCOMPARE(bench.current(), QPoint(4, ovidat::reports::fldName));
        QCOMPARE(names(), (QStringList{"Сахар", "Шоколад", "Мед"}));
    }

    void enterAtTheVeryEndPostsTheValue()
    {
        Workbench bench;
        bench.frame.FIsLastTable = [] { return true; };
        bench.focus(1, kFirstValueField + 4);
        bench.key(Qt::Key_Tab);
        QCOMPARE(bench.current(), QPoint(3, ovidat::reports::fldName));
        bench.type("Мед");
        bench.key(Qt::Key_Return);
        QVERIFY(!bench.frame.grid()->editing());
        QCOMPARE(bench.shown(3, ovidat::reports::fldName), QString("Мед"));
        QVERIFY(bench.moves.keys.empty());
    }

    // PgUp / PgDn leave the table at the first press, from the grid and from an editor;
    // an editor with a value that cannot be posted keeps the table. Ctrl+Tab is left to the
    // window (it switches tabs).
    void pageKeysLeaveTheTableAtOnce()
    {
        Workbench bench;
        bench.key(Qt::Key_PageDown);
        QCOMPARE(bench.moves.keys, std::vector<std::int64_t>{34});
        bench.type("12");
        QVERIFY(bench.frame.grid()->editing());
        bench.key(Qt::Key_PageUp);
        QCOMPARE(bench.moves.keys, (std::vector<std::int64_t>{34, 33}));
        bench.key(Qt::Key_Escape);
        bench.type("1.25");
        bench.key(Qt::Key_PageDown);
        QCOMPARE(bench.moves.keys.size(), std::size_t(2));
        QVERIFY(bench.frame.grid()->editing());
        QCOMPARE(bench.ui.messages().back().text,
                 ovidat::platform::messageBoxText("Дробная часть числа не должна превышать 1 знаков."));
        const QPoint before = bench.current();
        QTest::keyClick(bench.keyTarget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(bench.current(), before);
        QCOMPARE(bench.editorText(), QString("1.25"));
    }

    // A message box takes the focus from the open editor: the refused value is neither
    // posted again (a second message) nor lost with the editor.
    void aRefusalIsShownOnceAndKeepsTheEditor()
    {
        Workbench bench;
        QWidget messageBox;
        bench.ui.onMessage = [&messageBox, &bench](const auto&) {
            messageBox.show();
            messageBox.activateWindow();
            [[maybe_unused]] bool active = QTest::qWaitForWindowActive(&messageBox);
            messageBox.hide();
            bench.frame.activateWindow();
            active = QTest::qWaitForWindowActive(&bench.frame);
        };
        bench.type("1.25");
        bench.key(Qt::Key_Return);
        QCOMPARE(bench.ui.messages().size(), std::size_t(1));
        QVERIFY(bench.frame.grid()->editing());
        QCOMPARE(bench.editorText(), QString("1.25"));

        bench.key(Qt::Key_Escape);
        bench.frame.BuildTable(3302);
        bench.focus(1, ovidat::reports::fldName);
        bench.model.setData(bench.model.index(1, ovidat::reports::fldName), QVariant::fromValue<qlonglong>(3102));
        bench.frame.setReferenceMode(2);
        bench.focus(3, ovidat::reports::fldName);
        bench.key(Qt::Key_F2);
        auto* picker = qobject_cast<ovidat::ui::ReferencePicker*>(bench.keyTarget());
        QVERIFY(picker != nullptr);
        picker->setEditText("Молоко и сливки");
        bench.key(Qt::Key_Return);
        QCOMPARE(bench.ui.messages().size(), std::size_t(2));
        QCOMPARE(bench.ui.messages().back().text, ovidat::platform::messageBoxText(ovidat::reports::kValueNotUnique));
    }

    void referencePickersChooseListOrTreePositions()
    {
        Workbench bench;
        bench.frame.BuildTable(3302);  // block header, empty input row 1
        bench.focus(1, ovidat::reports::fldName);
        bench.key(Qt::Key_F2);
        auto* picker = qobject_cast<ovidat::ui::ReferencePicker*>(bench.keyTarget());
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->mode(), ovidat::ui::ReferencePicker::Mode::FlatList);
        QVERIFY(picker->findText("Молоко и сливки") >= 0);
        picker->setCurrentIndex(picker->findText("Молоко и сливки"));
        QCOMPARE(picker->currentPosition(), std::int64_t(3102));
        bench.key(Qt::Key_Return);
        // One record per allowed unit, then the block's new empty input row.
        QCOMPARE(bench.model.rowCount(), 4);
        QCOMPARE(bench.table.Record(1).IdRef, std::int64_t(3102));
        QCOMPARE(bench.table.Record(2).IdRef, std::int64_t(3102));
        QCOMPARE(bench.shown(3, 0), QString("2"));

        // Tree mode: the list's hierarchy; "+" opens and closes the list.
        bench.frame.setReferenceMode(2);
        bench.focus(3, ovidat::reports::fldName);
        bench.key(Qt::Key_F2);
        picker = qobject_cast<ovidat::ui::ReferencePicker*>(bench.keyTarget());
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->mode(), ovidat::ui::ReferencePicker::Mode::Tree);
        const int foodRow = picker->findText("Продукты пищевые");
        QVERIFY(foodRow >= 0);
        QVERIFY(picker->model()->rowCount(picker->model()->index(foodRow, 0)) >= 2);
        QVERIFY(picker->findText("Молоко и сливки") < 0);  // a child, not at the top
        QTest::keyClick(picker, Qt::Key_Plus, Qt::NoModifier);
        QVERIFY(picker->view()->isVisible());
        QTest::keyClick(picker, Qt::Key_Plus, Qt::NoModifier);
        QVERIFY(!picker->view()->isVisible());
        // A position the block already uses is refused and the editor closed.
        picker->setEditText("Молоко и сливки");
        bench.key(Qt::Key_Return);
        QCOMPARE(bench.ui.messages().back().text, ovidat::platform::messageBoxText(ovidat::reports::kValueNotUnique));
        QVERIFY(!bench.frame.grid()->editing());
        QCOMPARE(bench.model.rowCount(), 4);
    }

    // The frame's spans follow the core's merge groups (MergeFirstRole / MergeLastRole) in
    // every merging column but the focused one, as records are added, edited, focused and
    // deleted.
    void frameSpansFollowTheMergeGroups()
    {
        using Model = ovidat::models::InputTableModel;
        Workbench bench;
        bench.frame.BuildTable(3302);  // block header, empty input row 1
        // "merged N" (cells in merged groups), or the first cell whose span differs.
        const auto expectGroups = [&bench](const char* step) -> QString {
            const int focused = bench.frame.grid()->currentIndex().column();
            int merged = 0;
            for (int column = 0; column < bench.model.columnCount(); ++column) {
                const bool merges = column != focused && bench.table.IsColumnVisible(column) &&
                                    (column <= ovidat::reports::fldUom || column >= kFirstValueField);
                for (int row = 0; row < bench.model.rowCount(); ++row) {
                    const QModelIndex index = bench.model.index(row, column);
                    const int first = bench.model.data(index, Model::MergeFirstRole).toInt();
                    const int last = bench.model.data(index, Model::MergeLastRole).toInt();
                    const int expected = merges ? last - first + 1 : 1;
                    if (bench.frame.grid()->rowSpan(row, column) != expected)
                        return QStringLiteral("%1: row %2 column %3").arg(step).arg(row).arg(column);
                    if (expected > 1) ++merged;
                }
            }
            return QStringLiteral("merged %1").arg(merged);
        };
        QCOMPARE(expectGroups("built"), QString("merged 0"));
        bench.focus(1, kFirstValueField);
        // A position with two units: its two records merge in the stub.
        bench.model.setData(bench.model.index(1, ovidat::reports::fldName), QVariant::fromValue<qlonglong>(3102));
        QCOMPARE(bench.table.Record(2).IdRef, std::int64_t(3102));
        bench.focus(1, kFirstValueField);
        const QString merged = expectGroups("position chosen");
        QVERIFY2(merged.startsWith("merged ") && merged != "merged 0", qPrintable(merged));
        QCOMPARE(bench.frame.grid()->rowSpan(1, ovidat::reports::fldName), 2);
        // A typed value leaves the groups as they are; the focused column shows no merge.
        bench.key(Qt::Key_F2);
        bench.type("7");
        bench.key(Qt::Key_Return);
        QCOMPARE(expectGroups("value typed"), merged);
        bench.focus(1, ovidat::reports::fldName);
        QCOMPARE(bench.frame.grid()->rowSpan(1, ovidat::reports::fldName), 1);
        QVERIFY(expectGroups("name focused").startsWith("merged "));
        // The position deleted: its merge disappears.
        bench.frame.DeleteRowFromTable(2, false);
        QVERIFY(bench.model.rowCount() < 4);
        QCOMPARE(expectGroups("unit record deleted"), QString("merged 0"));
    }

    void columnWidthsAreKeptPerTemplateVersion()
    {
        Workbench bench;
        // WIDTH_GRAPH 100, grown to the widest value of the format "12.1".
        QVERIFY(bench.frame.grid()->columnWidth(kFirstValueField) >= 100);
        bench.frame.grid()->setColumnWidth(kFirstValueField, 177);
        bench.frame.BuildTable(3302);
        bench.frame.BuildTable(kTable);
        QCOMPARE(bench.frame.grid()->columnWidth(kFirstValueField), 177);
        // The parent band follows its columns.
        for (const auto& band : bench.frame.header()->bandRects()) {
            if (band.band->caption == "Из графы 1")
                QCOMPARE(band.width, bench.frame.grid()->columnWidth(kFirstValueField + 2) +
                                         bench.frame.grid()->columnWidth(kFirstValueField + 3));
        }
        // A layout stored for another template version is not used: the template width again.
        bench.table.FVersionFT = 7;
        bench.frame.BuildTable(kTable);
        QVERIFY(bench.frame.grid()->columnWidth(kFirstValueField) != 177);
        QVERIFY(bench.frame.grid()->columnWidth(kFirstValueField) >= 100);
    }

    void viewSwitchesWrapFitAndGrowTheHeader()
    {
        Workbench bench;
        ovidat::ui::InputGridView* grid = bench.frame.grid();
        const int lineHeight = grid->fontMetrics().height();
        bench.frame.setWordWrap(true);
        QVERIFY(grid->rowHeight(0) >= 2 * lineHeight);  // the long row name takes two lines
        const int fixedHeader = bench.frame.header()->sizeHint().height();
        bench.frame.setAutoHeightHeader(true);
        QVERIFY(bench.frame.header()->sizeHint().height() > fixedHeader);  // wrapped graph captions
        bench.frame.setAutoWidthTable(true);
        QApplication::processEvents();
        int used = 0;
        for (int column = 0; column < bench.model.columnCount(); ++column) used += grid->columnWidth(column);
        QVERIFY(qAbs(used - grid->viewport()->width()) <= 2);
    }

    void frozenStubAndScreenshot()
    {
        Workbench bench;
        bench.type("250");
        bench.key(Qt::Key_Tab);
        bench.frame.setFixedStub(true);
        QVERIFY(bench.frame.frozenGrid()->isVisible());
        QVERIFY(bench.frame.grid()->isColumnHidden(ovidat::reports::fldName));
        QVERIFY(!bench.frame.frozenGrid()->isColumnHidden(ovidat::reports::fldName));
        QVERIFY(bench.frame.frozenGrid()->isColumnHidden(kFirstValueField));
        // Tab from the last value of a row reaches the stub of the free row in the frozen part.
        bench.focus(1, kFirstValueField + 4);
        bench.key(Qt::Key_Tab);
        QCOMPARE(bench.current(), QPoint(3, ovidat::reports::fldName));
        QCOMPARE(QApplication::focusWidget(), bench.frame.frozenGrid());
        ovidat::test::saveScreenshot(bench.frame, "input-table.png");
        // A stub wider than the window is unfrozen with a warning.
        bench.frame.resize(300, 300);
        QApplication::processEvents();
        bench.frame.setFixedStub(true);
        QVERIFY(!bench.frame.fixedStub());
        QCOMPARE(bench.ui.messages().back().caption, std::string("Внимание"));
    }

    // Spans kept by changes of a few records match spans computed afresh: merges appear when
    // a record becomes equal to its neighbour and disappear when it stops being equal, in
    // every merged column and nowhere in a column left unmerged.
    void changedRecordsUpdateTheMergesAroundThem()
    {
        constexpr int kRecords = 40;
        QStandardItemModel items(kRecords, 3);
        QTableView view;
        view.setModel(&items);
        std::vector<int> keys(kRecords);
        for (int record = 0; record < kRecords; ++record) keys[static_cast<std::size_t>(record)] = record / 4;
        // Column 2 merges by half the key: its groups are longer than column 0's.
        const auto merges = [&keys](int record, int column) {
            const int a = keys[static_cast<std::size_t>(record - 1)];
            const int b = keys[static_cast<std::size_t>(record)];
            return column == 2 ? a / 2 == b / 2 : a == b;
        };
        ovidat::ui::MergedSpans spans({&view}, merges);
        spans.rebuild(kRecords, {0, 2});
        QCOMPARE(view.rowSpan(4, 0), 4);
        QCOMPARE(view.rowSpan(4, 2), 8);
        QCOMPARE(view.rowSpan(4, 1), 1);

        const auto expectSpansAsComputedAfresh = [&](const char* step) {
            for (int column = 0; column < 3; ++column) {
                const bool merged = spans.columnMerged(column);
                for (int record = 0; record < kRecords;) {
                    int end = record + 1;
                    while (merged && end < kRecords && merges(end, column)) ++end;
                    for (int inside = record; inside < end; ++inside)
                        QVERIFY2(
                            view.rowSpan(inside, column) == end - record,
                            qPrintable(QStringLiteral("%1: record %2 column %3").arg(step).arg(inside).arg(column)));
                    record = end;
                }
            }
        };
        // Record 9 leaves its group (4 + 1 + 3), then record 12 joins the group before it.
        keys[9] = 100;
        spans.update(9, 9);
        expectSpansAsComputedAfresh("split");
        QCOMPARE(view.rowSpan(8, 0), 1);
        QCOMPARE(view.rowSpan(10, 0), 2);
        keys[9] = 2;
        keys[12] = 2;
        spans.update(9, 12);
        expectSpansAsComputedAfresh("joined");
        QCOMPARE(view.rowSpan(8, 0), 5);
        // The focused column unmerges, the column left merges again.
        spans.setColumnMerged(0, false);
        spans.setColumnMerged(1, true);
        expectSpansAsComputedAfresh("focus");
        QRandomGenerator random(20261215);
        for (int step = 0; step < 200; ++step) {
            const int first = random.bounded(kRecords);
            const int last = std::min(kRecords - 1, first + random.bounded(3));
            for (int record = first; record <= last; ++record)
                keys[static_cast<std::size_t>(record)] = random.bounded(4);
            spans.update(first, last);
            if (step % 50 == 0) spans.setColumnMerged(step % 3, !spans.columnMerged(step % 3));
            expectSpansAsComputedAfresh("random");
        }
    }
};

QTEST_MAIN(InputTableTest)
#include "InputTableTest.moc"
