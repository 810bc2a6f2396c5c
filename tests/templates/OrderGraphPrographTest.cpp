/*
 * Checks how the value-holding leaf graphs of the rich sample are numbered. TOrderGraphPrograph1
 * numbers the leaves of all tables and restarts at 1 for each table. TOrderGraphPrograph covers
 * one table and maps numbers back to graph ids. forEachNumberedGraph is driven directly on raw
 * datasets to show that the walk ends on a self-parented graph.
 */
#include <gtest/gtest.h>

#include <map>

#include "TemplateSamples.h"
#include "templates/OrderGraphPrograph.h"
#include "templates/OrderGraphPrograph1.h"
#include "templates/TemplateStructure.h"

namespace ovidat::templates {
namespace {

using test::sampleTemplate;

TEST(OrderGraphPrographTest, LeavesAreNumberedPerTableDepthFirstInNumberOrder)
{
    const auto document = sampleTemplate("rich.xml");
    const TOrderGraphPrograph1 order(document);
    // Graphs 1, 2 leaves; graph 3 with sub-graphs 3.1, 3.2; graph 4.
    EXPECT_EQ(order.orderOf(3401), 1);
    EXPECT_EQ(order.orderOf(3402), 2);
    EXPECT_EQ(order.orderOf(3404), 3);
    EXPECT_EQ(order.orderOf(3405), 4);
    EXPECT_EQ(order.orderOf(3406), 5);
    EXPECT_EQ(order.orderOf(3403), -1) << "not a value-holding graph";
    // The next table starts at 1 again, in NUMBER_DGP order whatever the document order.
    EXPECT_EQ(order.orderOf(3411), 1);
    EXPECT_EQ(order.orderOf(3412), 2);
    // The third table restarts as well, so 3432 is again number 2.
    EXPECT_EQ(order.orderOf(3432), 2);
    // Nine leaves in all: five in the first table and two in each of the other two.
    EXPECT_EQ(order.count(), 9u);
}

TEST(OrderGraphPrographTest, OneTableByOrderNumber)
{
    const auto document = sampleTemplate("rich.xml");
    const TOrderGraphPrograph order(document, 3301);
    EXPECT_EQ(order.count(), 5u);
    // graphOf takes a leaf number within the chosen table; number 3 is the first sub-graph of
    // graph 3.
    EXPECT_EQ(order.graphOf(3), 3404);
    EXPECT_EQ(order.graphOf(TDGPCashRecord{3301, 5}), 3406);
    // A record naming another table yields -1, even though that table has a graph numbered 1.
    EXPECT_EQ(order.graphOf(TDGPCashRecord{3302, 1}), -1);
    EXPECT_EQ(order.graphOf(6), -1);
    EXPECT_EQ(TOrderGraphPrograph(document, 3302).graphOf(1), 3411);
}

// A graph id repeated under its own child: every loader refuses the template, and the
// numbering alone, given such datasets, still ends.
TEST(OrderGraphPrographTest, DuplicateGraphIdsAreRefusedAndDoNotLoop)
{
    // Graph 5 appears twice, the second time as its own child, and leaf 6 hangs under it.
    const std::string text = R"(<TEMPLATE_ROOT><TEMPLATE_GSN><PARTS><row ID_DPART="1"><TABLES>
        <row ID_DTABLE="10"><GRAPH_PROGRAPH>
          <row ID_DGP="5" NUMBER_DGP="1" ISLEAF="0" LVL="1"/>
          <row ID_DGP="5" ID_PARENT_DGP="5" NUMBER_DGP="1" ISLEAF="0" LVL="2"/>
          <row ID_DGP="6" ID_PARENT_DGP="5" NUMBER_DGP="2" ISLEAF="1" LVL="2"/>
        </GRAPH_PROGRAPH></row></TABLES></row></PARTS></TEMPLATE_GSN></TEMPLATE_ROOT>)";
    EXPECT_THROW(TemplateDocument::parse(text), TemplateBuildError);
    // Parsing the raw XML and projecting it directly bypasses the loader's refusal, so the
    // numbering sees the duplicated records.
    const common::XmlDocument xml = common::XmlDocument::parse(text);
    std::map<std::int64_t, std::int32_t> numbers;
    forEachNumberedGraph(*projectTemplate(xml.handle()), -1,
                         [&](const DescriptionGraphPRecord& g, std::int32_t number) { numbers[g.ID_DGP] = number; });
    // Only the single leaf is numbered, and the call returning at all shows that the self-parent
    // does not trap the walk.
    EXPECT_EQ(numbers, (std::map<std::int64_t, std::int32_t>{{6, 1}}));
}

}  // namespace
}  // namespace ovidat::templates
