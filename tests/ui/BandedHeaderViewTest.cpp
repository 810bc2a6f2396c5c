/*
 * Tests multi-level header captions ("bands") over table columns, first as pure layout functions
 * and then on a live BandedHeaderView inside a QTableView. twoLevelTree gives a three-level tree
 * in which leaf bands name a column and group bands use column -1. LayoutBands turns that tree, a
 * per-column geometry callback and per-level heights into rectangles, dropping hidden columns.
 * evenColumn supplies 100-pixel columns, so every expected left and width below is a multiple of
 * 100.
 */
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "UiTestSupport.h"
#include "ui/BandLayout.h"
#include "ui/BandedHeaderView.h"

using ovidat::ui::BandDepth;
using ovidat::ui::BandedHeaderView;
using ovidat::ui::BandRect;
using ovidat::ui::HeaderBand;
using ovidat::ui::LayoutBands;
using ovidat::ui::SectionPlace;
using ovidat::ui::SplitHeight;

namespace {

// "Код" over column 0; "Всего" over "из них" (columns 1, 2) and column 3; "Прочие"
// over column 4.
std::vector<HeaderBand> twoLevelTree()
{
    // Fields are caption, column, and children; column -1 marks a group band that only spans its
    // children.
    HeaderBand code{"Код", 0, {}};
    HeaderBand ofThem{"из них", -1, {{"городских", 1, {}}, {"сельских", 2, {}}}};
    HeaderBand total{"Всего", -1, {ofThem, {"итого", 3, {}}}};
    HeaderBand other{"Прочие", 4, {}};
    return {code, total, other};
}

// Returns the first rectangle with that caption, or nullptr when the band was left out of the
// layout.
const BandRect* find(const std::vector<BandRect>& rects, const std::string& caption)
{
    for (const BandRect& rect : rects) {
        if (rect.band->caption == caption) return &rect;
    }
    return nullptr;
}

// Columns of 100 pixels side by side; a hidden column takes no room.
SectionPlace evenColumn(int column, int hidden)
{
    // With hidden column 2, column 3 has one visible column less before it: before = 2, left =
    // 200. A hidden column gets width 0 and is marked not visible.
    const int before = hidden >= 0 && column > hidden ? column - 1 : column;
    return {column != hidden, before * 100, column == hidden ? 0 : 100};
}

}  // namespace

class BandedHeaderViewTest : public QObject {
    Q_OBJECT

private slots:
    void layoutSpansVisibleColumnsAndLevels()
    {
        const std::vector<HeaderBand> bands = twoLevelTree();
        // Depth 3 follows Всего, then из них, then городских.
        QCOMPARE(BandDepth(bands), 3);
        const std::vector<BandRect> rects =
            LayoutBands(bands, [](int column) { return evenColumn(column, -1); }, {20, 30, 40});
        // Seven rectangles: Код, Всего, из них, городских, сельских, итого and Прочие.
        QCOMPARE(rects.size(), std::size_t(7));
        const BandRect* total = find(rects, "Всего");
        // Всего spans columns 1 to 3: left 100, width 3 × 100 = 300.
        QCOMPARE(total->left, 100);
        QCOMPARE(total->width, 300);
        QCOMPARE(total->top, 0);
        QCOMPARE(total->height, 20);
        const BandRect* ofThem = find(rects, "из них");
        QCOMPARE(std::make_tuple(ofThem->left, ofThem->width, ofThem->top, ofThem->height),
                 std::make_tuple(100, 200, 20, 30));
        // A column band reaches down to the last band level, whatever its own level.
        const BandRect* code = find(rects, "Код");
        // Код is at the top level, yet it takes all three level heights: 20 + 30 + 40 = 90.
        QCOMPARE(std::make_tuple(code->top, code->height), std::make_tuple(0, 90));
        const BandRect* sum = find(rects, "итого");
        // итого starts on the second level (top 20) and fills the rest: 30 + 40 = 70.
        QCOMPARE(std::make_tuple(sum->left, sum->top, sum->height), std::make_tuple(300, 20, 70));
        const BandRect* rural = find(rects, "сельских");
        // сельских is on the third level: top 20 + 30 = 50, height 40, left at column 2 = 200.
        QCOMPARE(std::make_tuple(rural->left, rural->top, rural->height), std::make_tuple(200, 50, 40));
    }

    void layoutLeavesOutHiddenColumns()
    {
        const std::vector<HeaderBand> bands = twoLevelTree();
        std::vector<BandRect> rects =
            LayoutBands(bands, [](int column) { return evenColumn(column, 2); }, {20, 20, 20});
        QVERIFY(find(rects, "сельских") == nullptr);
        // With column 2 hidden, из них keeps only column 1 (100) and Всего keeps columns 1 and 3
        // (200).
        QCOMPARE(find(rects, "из них")->width, 100);
        QCOMPARE(find(rects, "Всего")->width, 200);
        // A band whose columns are all hidden disappears with them.
        rects = LayoutBands(bands, [](int column) { return evenColumn(column, column == 4 ? 4 : -1); }, {20, 20, 20});
        QVERIFY(find(rects, "Прочие") == nullptr);
        // Only Прочие is dropped, so six rectangles remain.
        QCOMPARE(rects.size(), std::size_t(6));
        // 10 over 3 levels gives 3 each, and the remainder of 1 goes to the last level; zero
        // levels give nothing.
        QCOMPARE(SplitHeight(10, 3), (std::vector<int>{3, 3, 4}));
        QVERIFY(SplitHeight(10, 0).empty());
    }

    void headerFollowsTheColumns()
    {
        QStandardItemModel model(3, 5);
        model.setHorizontalHeaderLabels({"Б", "1", "2", "3", "4"});
        QTableView view;
        auto* header = new BandedHeaderView(&view);
        view.setHorizontalHeader(header);
        view.setModel(&model);
        header->setBands(twoLevelTree());
        header->setBandsHeight(90);
        for (int column = 0; column < 5; ++column) view.setColumnWidth(column, 110);
        view.setColumnHidden(2, true);
        view.resize(700, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The header height is the band height of 90, plus one text line for the section labels,
        // plus 6.
        QCOMPARE(header->height(), 90 + header->fontMetrics().height() + 6);
        std::vector<BandRect> rects = header->bandRects();
        // Band positions follow the live header's section positions; with column 2 hidden, Всего
        // covers 110 + 110.
        QCOMPARE(find(rects, "из них")->left, header->sectionViewportPosition(1));
        QCOMPARE(find(rects, "из них")->width, 110);
        QCOMPARE(find(rects, "Всего")->width, 220);
        QVERIFY(find(rects, "сельских") == nullptr);

        view.setColumnWidth(3, 150);
        view.setColumnHidden(2, false);
        rects = header->bandRects();
        // With column 2 shown again and column 3 widened, Всего spans 110 + 110 + 150.
        QCOMPARE(find(rects, "Всего")->width, 110 + 110 + 150);
        QCOMPARE(find(rects, "Прочие")->left, header->sectionViewportPosition(4));

        // Long captions wrap: the automatic height grows with them.
        header->setAutoHeight(true);
        // In automatic mode the band height is computed from the captions; this is the value for
        // the short captions.
        const int shortCaptions = header->bandsHeight();
        std::vector<HeaderBand> bands = twoLevelTree();
        bands[2].caption = "Прочие доходы организации за отчетный период без учета налогов";
        header->setBands(bands);
        QVERIFY(header->bandsHeight() > shortCaptions);
        QCOMPARE(header->sizeHint().height(), header->bandsHeight() + header->fontMetrics().height() + 6);
        // The header takes its new height only after a relayout, so QTRY_COMPARE polls until it
        // matches.
        QTRY_COMPARE(header->height(), header->sizeHint().height());
        ovidat::test::saveScreenshot(view, "banded-header.png");
    }
};

QTEST_MAIN(BandedHeaderViewTest)
#include "BandedHeaderViewTest.moc"
