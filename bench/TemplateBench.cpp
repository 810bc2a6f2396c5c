// Projection and building of a large form template: 50 tables, 5,000 template
// rows and 20,000 reference positions must take well under a second.

#include <benchmark/benchmark.h>

#include <string>

#include "templates/TAVRO_TEMPLATE_BUILDER.h"
#include "templates/TemplateDocument.h"

namespace {

constexpr int kTables = 50;
constexpr int kRowsPerTable = 100;
constexpr int kLists = 4;
constexpr int kPositionsPerList = 5000;

void appendTable(std::string& xml, int table)
{
    const std::string id = std::to_string(100000 + table);
    xml += "<row ID_DTABLE=\"" + id + "\" NUMBER_DTABLE=\"" + std::to_string(table + 1) +
           "\" NAME_DTABLE=\"Таблица показателей производства номер " + std::to_string(table + 1) +
           "\" ORDER_DTABLE=\"" + std::to_string(table + 1) +
           "\" ID_UOM=\"5\" FORMAT_UOM=\"12.1\" IS_PRIORITY_ROW=\"0\" HEIGHT_HEADER=\"60\" "
           "NAME_HEADER_GRAPH=\"Наименование\" WIDTH_COL_CODE=\"40\" WIDTH_COL_NAME=\"300\" WIDTH_COL_UOM=\"80\">"
           "<GRAPH_PROGRAPH>";
    for (int g = 1; g <= 8; ++g) {
        const std::string graph = std::to_string(200000 + table * 20 + g);
        xml += "<row ID_DGP=\"" + graph + "\" NUMBER_DGP=\"" + std::to_string(g) + "\" NAME_DGP=\"Графа " +
               std::to_string(g) + "\" ISLEAF=\"" + (g == 4 ? "0" : "1") + "\" LVL=\"1\"/>";
        if (g == 4)
            for (int s = 1; s <= 2; ++s)
                xml += "<row ID_DGP=\"" + std::to_string(200000 + table * 20 + 10 + s) + "\" ID_PARENT_DGP=\"" + graph +
                       "\" NUMBER_DGP=\"" + std::to_string(s) + "\" NAME_DGP=\"Прографка\" ISLEAF=\"1\" LVL=\"2\"/>";
    }
    xml += "</GRAPH_PROGRAPH><ROW_IN_TABLE>";
    for (int r = 0; r < kRowsPerTable; ++r) {
        const int type = r % 10 == 9 ? 3 : 1;
        xml += "<row ID_DROW=\"" + std::to_string(300000 + table * kRowsPerTable + r) + "\" CODE_DROW=\"" +
               std::to_string(100 + r) + "\" NUMBER_DROW=\"" + std::to_string(r + 1) +
               "\" NAME_DROW=\"Показатель производства продукции по строке " + std::to_string(r + 1) +
               "\" TYPE_ROW=\"" + std::to_string(type) + "\"" +
               (type == 3 ? " ID_REFLST=\"" + std::to_string(900 + r % kLists) + "\"" : std::string()) +
               " IS_FILL_FULL_RESULT=\"0\"/>";
    }
    xml += "</ROW_IN_TABLE><DEATH_GRAPH_CELL>";
    for (int d = 0; d < 10; ++d)
        xml += "<row ID_DROW=\"" + std::to_string(300000 + table * kRowsPerTable + d * 3) + "\" ID_DGP=\"" +
               std::to_string(200000 + table * 20 + 1 + d % 3) + "\"/>";
    xml += "</DEATH_GRAPH_CELL></row>";
}

void appendList(std::string& xml, int list)
{
    const int first = 1000000 + list * kPositionsPerList;
    xml += "<row ID_REFLST=\"" + std::to_string(900 + list) + "\" NAME_REFLST=\"Справочник " + std::to_string(list) +
           "\" TYPE_REFLST=\"1\"><REFERENCE_POSITIONS>";
    for (int p = 0; p < kPositionsPerList; ++p) {
        const bool group = p % 50 == 0;
        xml += "<row ID_REF=\"" + std::to_string(first + p) + "\"" +
               (group ? std::string() : " ID_PARENT_REF=\"" + std::to_string(first + p / 50 * 50) + "\"") +
               " CODE_REF=\"" + std::to_string(p) + "\" NAME_REF=\"Позиция справочника продукции " + std::to_string(p) +
               "\" IS_FULL_RESULT=\"" + (group ? "1" : "0") + "\" ISLEAF=\"" + (group ? "0" : "1") + "\"/>";
    }
    xml += "</REFERENCE_POSITIONS><REFERENCE_UOM>";
    for (int p = 0; p < kPositionsPerList; ++p)
        if (p % 50 != 0)
            xml += "<row ID_REF=\"" + std::to_string(first + p) + "\" ID_UOM=\"" + std::to_string(10 + p % 3) +
                   "\" FORMAT_UOM=\"12.3\"/>";
    xml += "</REFERENCE_UOM></row>";
}

const std::string& largeTemplate()
{
    static const std::string xml = [] {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TEMPLATE_ROOT><TEMPLATE_GSN>"
            "<DESCRIPTION ID_FT=\"77\" INDEX_FT=\"1-бенч\" NAME_FT=\"Большой макет\" OKUD_FT=\"0600000\" "
            "ID_ESNT=\"1\" ID_PT=\"3\" IS_HAVE_DETAIL=\"0\" INDEX_TEMPLATE=\"1-бенч\" VER_NUMBER=\"1\"/>"
            "<PARTS><row ID_DPART=\"1\" NUMBER_DPART=\"1\" NAME_DPART=\"Раздел\"><TABLES>";
        for (int t = 0; t < kTables; ++t) appendTable(text, t);
        text += "</TABLES></row></PARTS><REFERENCES>";
        for (int l = 0; l < kLists; ++l) appendList(text, l);
        text += "</REFERENCES><UNIT_OF_MEASURE>";
        for (int u = 5; u < 13; ++u)
            text += "<row ID_UOM=\"" + std::to_string(u) + "\" CODE_UOM=\"" + std::to_string(100 + u) +
                    "\" NAME_UOM=\"единица\"/>";
        text +=
            "</UNIT_OF_MEASURE><PERIOD_TYPE ID_PT=\"3\" NAME_PT=\"Месячная\">"
            "<PERIOD ID_P=\"1\" NAME_P=\"январь\" BEGINDATE_P=\"20240101\" FINALDATE_P=\"20240131\"/>"
            "</PERIOD_TYPE></TEMPLATE_GSN><FORMULA_ROOT/></TEMPLATE_ROOT>";
        return text;
    }();
    return xml;
}

// Parsing the text and projecting every metadata dataset.
void BM_ParseAndProjectTemplate(benchmark::State& state)
{
    for (auto _ : state) {
        const auto document = ovidat::templates::TemplateDocument::parse(largeTemplate());
        const auto data = document.datasets();
        if (data->reference.size() != kLists * kPositionsPerList ||
            data->descriptionRow.size() != kTables * kRowsPerTable)
            state.SkipWithError("unexpected template size");
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ParseAndProjectTemplate)->Unit(benchmark::kMillisecond);

// Projecting only, on an already parsed document.
void BM_ProjectTemplate(benchmark::State& state)
{
    const auto document = ovidat::templates::TemplateDocument::parse(largeTemplate());
    for (auto _ : state) {
        const auto data = ovidat::templates::projectTemplate(document.xml().handle());
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ProjectTemplate)->Unit(benchmark::kMillisecond);

// The template builder of the CSV import over the same document.
void BM_BuildTemplate(benchmark::State& state)
{
    ovidat::templates::TTAVRO_TEMPLATE_BUILDER builder;
    builder.SetXml(largeTemplate());
    for (auto _ : state) {
        builder.BuildTemplate();
        benchmark::DoNotOptimize(builder.Template());
    }
}
BENCHMARK(BM_BuildTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
