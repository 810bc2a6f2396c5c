/*
 * Generates a synthetic template and a CSV report for it, for the import benchmark. The id and
 * code helpers are shared by both, so each CSV line names a table number, graph number, row code,
 * position code and unit code that the template declares. generateTemplate checks the parameters
 * and writes tables with a grouped graph header, fixed, free and reference rows, and never-filled
 * cells, then the reference lists and units. writeCsv walks the tables through emitTable, whose
 * CsvEmitter fills cells at random from a fixed seed, writes some malformed lines and stops at the
 * line budget.
 */
#include "CsvWorkload.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace ovidat::bench {

namespace {

// Units have ids 50 to 69 and codes 100 to 119; unit choices below take an index modulo this
// count.
constexpr int kUnits = 20;

std::string str(long long value)
{
    return std::to_string(value);
}

long long tableId(int t) { return 1'000'000LL + t; }
// Graph and row ids stay distinct while g and r are under 1000, which generateTemplate requires;
// positions per list likewise stay under 1,000,000.
long long graphId(int t, int g) { return 10'000'000LL + t * 1000LL + g; }  // g = 0: the common header
long long rowId(int t, int r) { return 20'000'000LL + t * 1000LL + r; }
long long listId(int l) { return 30'000'000LL + l; }
long long positionId(int l, int i) { return 40'000'000LL + l * 1'000'000LL + i; }
long long unitId(int u) { return 50 + u; }
std::string unitCode(int u) { return str(100 + u); }
std::string positionCode(int i) { return str(1000 + i); }

// Even tables carry units on their fixed rows, odd tables one unit for the whole table.
bool isPriority(int t) { return t % 2 == 0; }
bool graphHasUnit(int g) { return g % 5 == 0; }
// Reference blocks share at most three lists, e.g. five blocks use lists 0, 1, 2, 0, 1; the max
// keeps the modulus at least 1 when there are no blocks.
int listOf(const CsvWorkloadParams& p, int block) { return block % std::max(1, std::min(p.referenceBlocks, 3)); }
// Every tenth position has a second unit.
bool hasTwoUnits(int i) { return i % 10 == 0; }

// Row numbering in a table: fixed rows first, then free blocks, then reference blocks.
int freeRowIndex(const CsvWorkloadParams& p, int block) { return p.fixedRows + block + 1; }
// E.g. 10 fixed rows and 2 free blocks put reference block 0 at row 13, which rowCode turns into
// 130.
int referenceRowIndex(const CsvWorkloadParams& p, int block) { return p.fixedRows + p.freeBlocks + block + 1; }
std::string rowCode(int r) { return str(r * 10); }

void appendGraphs(std::string& xml, const CsvWorkloadParams& p, int t)
{
    xml += "<GRAPH_PROGRAPH>";
    // With three or more graphs, the last two become children of a header row that takes
    // graphId(t, 0) and is written just before them, with the first child's number.
    const int grouped = p.graphs >= 3 ? 2 : 0;
    for (int g = 1; g <= p.graphs; ++g) {
        if (g == p.graphs - grouped + 1)
            xml += "<row ID_DGP=\"" + str(graphId(t, 0)) + "\" NUMBER_DGP=\"" + str(g) +
                   "\" NAME_DGP=\"Группа\" ISLEAF=\"0\" LVL=\"1\"/>";
        const bool child = g > p.graphs - grouped;
        xml += "<row ID_DGP=\"" + str(graphId(t, g)) + "\"";
        if (child) xml += " ID_PARENT_DGP=\"" + str(graphId(t, 0)) + "\"";
        xml += " NUMBER_DGP=\"" + str(g) + "\" NAME_DGP=\"Графа " + str(g) + "\" WIDTH_GRAPH=\"100\"";
        // Every fifth graph has its own unit, e.g. graph 5 gets unit id 55.
        if (graphHasUnit(g)) xml += " ID_UOM=\"" + str(unitId(g % kUnits)) + "\" FORMAT_UOM=\"+15.3\"";
        xml += " ISLEAF=\"1\" LVL=\"" + std::string(child ? "2" : "1") + "\"/>";
    }
    xml += "</GRAPH_PROGRAPH>";
}

void appendRows(std::string& xml, const CsvWorkloadParams& p, int t)
{
    xml += "<ROW_IN_TABLE>";
    const auto row = [&](int r, const std::string& kind, const std::string& extra) {
        xml += "<row ID_DROW=\"" + str(rowId(t, r)) + "\" CODE_DROW=\"" + rowCode(r) + "\" NUMBER_DROW=\"" + str(r) +
               "\" NAME_DROW=\"Строка " + str(r) + "\"" + extra + " TYPE_ROW=\"" + kind +
               "\" IS_FILL_FULL_RESULT=\"0\"/>";
    };
    for (int r = 1; r <= p.fixedRows; ++r)
        row(r, "1", isPriority(t) ? " ID_UOM=\"" + str(unitId(r % kUnits)) + "\" FORMAT_UOM=\"14.2\"" : "");
    for (int b = 0; b < p.freeBlocks; ++b) row(freeRowIndex(p, b), "2", " FORMAT_UOM=\"+14.2\"");
    for (int b = 0; b < p.referenceBlocks; ++b) {
        // When there are two or more reference blocks, the last gets TYPE_ROW 4; a single block
        // keeps 3.
        const bool second = b > 0 && b == p.referenceBlocks - 1;
        row(referenceRowIndex(p, b), second ? "4" : "3", " ID_REFLST=\"" + str(listId(listOf(p, b))) + "\"");
    }
    xml += "</ROW_IN_TABLE><DEATH_GRAPH_CELL>";
    // The never-filled cells are fixed row 1 in the last graph and position 1 in graph 1 of each
    // reference row; emitTable skips the same cells.
    if (p.fixedRows > 0)
        xml += "<row ID_DROW=\"" + str(rowId(t, 1)) + "\" ID_DGP=\"" + str(graphId(t, p.graphs)) + "\"/>";
    for (int b = 0; b < p.referenceBlocks; ++b)
        xml += "<row ID_DROW=\"" + str(rowId(t, referenceRowIndex(p, b))) + "\" ID_DGP=\"" + str(graphId(t, 1)) +
               "\" ID_REF=\"" + str(positionId(listOf(p, b), 1)) + "\"/>";
    xml += "</DEATH_GRAPH_CELL>";
}

void appendReferences(std::string& xml, const CsvWorkloadParams& p)
{
    xml += "<REFERENCES>";
    for (int l = 0; l < std::max(1, std::min(p.referenceBlocks, 3)); ++l) {
        xml += "<row ID_REFLST=\"" + str(listId(l)) + "\" NAME_REFLST=\"Справочник " + str(l) +
               "\" TYPE_REFLST=\"1\"><REFERENCE_POSITIONS>";
        for (int i = 1; i <= p.referenceSize; ++i)
            xml += "<row ID_REF=\"" + str(positionId(l, i)) + "\" CODE_REF=\"" + positionCode(i) +
                   "\" NAME_REF=\"Позиция " + str(i) + "\" ISLEAF=\"1\"/>";
        xml += "</REFERENCE_POSITIONS><REFERENCE_UOM>";
        // Each position gets unit i % 20 with three decimals, and every tenth also gets the next
        // unit with one, e.g. position 10 gets ids 60 and 61.
        for (int i = 1; i <= p.referenceSize; ++i) {
            const std::string position = "<row ID_REF=\"" + str(positionId(l, i)) + "\" ID_UOM=\"";
            xml += position + str(unitId(i % kUnits)) + "\" FORMAT_UOM=\"14.3\"/>";
            if (hasTwoUnits(i)) xml += position + str(unitId((i + 1) % kUnits)) + "\" FORMAT_UOM=\"14.1\"/>";
        }
        xml += "</REFERENCE_UOM></row>";
    }
    xml += "</REFERENCES>";
}

}  // namespace

std::string generateTemplate(const CsvWorkloadParams& p)
{
    // These bounds keep the ids above from overlapping.
    if (p.tables < 1 || p.graphs < 1 || p.graphs > 999 || p.referenceSize > 999'999 ||
        p.fixedRows + p.freeBlocks + p.referenceBlocks > 999)
        throw std::invalid_argument("workload parameters out of range");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEMPLATE_ROOT><TEMPLATE_GSN>";
    xml += "<DESCRIPTION ID_FT=\"7001\" INDEX_FT=\"synthetic\" NAME_FT=\"Синтетический макет\" OKUD_FT=\"0000000\" "
           "ID_ESNT=\"1\" ID_PT=\"4\" IS_HAVE_DETAIL=\"0\" INDEX_TEMPLATE=\"synthetic\" VER_NUMBER=\"1\"/>";
    xml += "<PARTS><row ID_DPART=\"7101\" NUMBER_DPART=\"1\" NAME_DPART=\"Раздел 1\"><TABLES>";
    for (int t = 1; t <= p.tables; ++t) {
        xml += "<row ID_DTABLE=\"" + str(tableId(t)) + "\" NUMBER_DTABLE=\"" + str(t) + "\" NAME_DTABLE=\"Таблица " +
               str(t) + "\" ORDER_DTABLE=\"" + str(t) + "\"";
        // Priority tables take units from their rows, so only non-priority tables get unit 50
        // here.
        xml += isPriority(t) ? " IS_PRIORITY_ROW=\"1\"" : " ID_UOM=\"" + str(unitId(0)) +
                                                              "\" FORMAT_UOM=\"12.2\" IS_PRIORITY_ROW=\"0\"";
        xml += " HEIGHT_HEADER=\"40\" NAME_HEADER_GRAPH=\"Показатель\" WIDTH_COL_CODE=\"40\" WIDTH_COL_NAME=\"300\" "
               "WIDTH_COL_UOM=\"90\">";
        appendGraphs(xml, p, t);
        appendRows(xml, p, t);
        xml += "</row>";
    }
    xml += "</TABLES></row></PARTS>";
    appendReferences(xml, p);
    xml += "<UNIT_OF_MEASURE>";
    for (int u = 0; u < kUnits; ++u)
        xml += "<row ID_UOM=\"" + str(unitId(u)) + "\" CODE_UOM=\"" + unitCode(u) + "\" NAME_UOM=\"Единица " +
               str(u) + "\"/>";
    // ID_P 20241 is the period code the benchmark passes with --period.
    xml += "</UNIT_OF_MEASURE><PERIOD_TYPE ID_PT=\"4\" NAME_PT=\"Квартальная\"><PERIOD ID_P=\"20241\" "
           "NAME_P=\"I квартал 2024\" BEGINDATE_P=\"20240101\" FINALDATE_P=\"20240331\" IS_LONG_TIME_STORE=\"0\"/>"
           "</PERIOD_TYPE></TEMPLATE_GSN><FORMULA_ROOT/></TEMPLATE_ROOT>\n";
    return xml;
}

namespace {

// Emits the lines of one CSV file, cell by cell, until the line budget is used up.
class CsvEmitter {
public:
    // The generator is seeded from the parameters, so the same parameters give the same file.
    CsvEmitter(const CsvWorkloadParams& p, std::ofstream& out) : p_(p), out_(out), random_(p.seed) {}

    // maxLines 0 means no limit.
    bool full() const { return p_.maxLines != 0 && lines_ >= p_.maxLines; }
    std::size_t lines() const { return lines_; }

    // One cell: "table;graph;row;position;unit;value", written with the fill ratio.
    void cell(int t, int g, const std::string& code, const std::string& position, const std::string& unit)
    {
        // One draw decides, with probability fillRatio, whether the cell is written at all; once
        // the budget is used up, further cells are dropped.
        if (full() || chance_(random_) >= p_.fillRatio) return;
        // Of the cells that pass, an errorRatio share become malformed lines instead.
        if (p_.errorRatio > 0 && chance_(random_) < p_.errorRatio) return wrongLine(t, g, code);
        // The value is in tenths below 10^11, e.g. 12345 prints as 1234.5 and 12340 as 1234.
        const unsigned long long tenths = random_() % 100'000'000'000ULL;
        line_.clear();
        line_ += std::to_string(t) + ';' + std::to_string(g) + ';' + code + ';' + position + ';' + unit + ';';
        line_ += std::to_string(tenths / 10);
        if (tenths % 10 != 0) line_ += '.' + std::to_string(tenths % 10);
        emit();
    }

private:
    void wrongLine(int t, int g, const std::string& code)
    {
        // The three malformed kinds are the value field left out, table 999999, and a value with a
        // comma decimal.
        switch (random_() % 3) {
            case 0: line_ = std::to_string(t) + ';' + std::to_string(g) + ';' + code + ";;"; break;
            case 1: line_ = "999999;1;" + code + ";;;1"; break;
            default: line_ = std::to_string(t) + ';' + std::to_string(g) + ';' + code + ";;;1,5"; break;
        }
        emit();
    }

    // Lines are counted only here, so good and malformed lines alike use up the budget.
    void emit()
    {
        line_ += '\n';
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        ++lines_;
    }

    // Both references must outlive the emitter.
    const CsvWorkloadParams& p_;
    std::ofstream& out_;
    std::mt19937_64 random_;
    std::uniform_real_distribution<double> chance_{0.0, 1.0};
    std::string line_;
    std::size_t lines_ = 0;
};

void emitTable(CsvEmitter& csv, const CsvWorkloadParams& p, int t)
{
    // Cells go graph by graph, and within a graph through fixed rows, then free rows, then
    // reference positions.
    for (int g = 1; g <= p.graphs; ++g) {
        for (int r = 1; r <= p.fixedRows; ++r)
            if (!(r == 1 && g == p.graphs)) csv.cell(t, g, rowCode(r), "", "");
        for (int b = 0; b < p.freeBlocks; ++b)
            for (int k = 1; k <= p.freeRows; ++k)
                csv.cell(t, g, rowCode(freeRowIndex(p, b)), "Позиция " + std::to_string(k), "");
        for (int b = 0; b < p.referenceBlocks; ++b) {
            for (int i = 1; i <= p.referenceSize; ++i) {
                if (i == 1 && g == 1) continue;  // a cell that is never filled
                const std::string code = rowCode(referenceRowIndex(p, b));
                // A position with one unit, or a graph with its own unit, needs no unit field.
                if (!hasTwoUnits(i) || graphHasUnit(g)) {
                    csv.cell(t, g, code, positionCode(i), "");
                    continue;
                }
                // A position with two units needs the unit; the second unit is a cell of its own
                // only where the units come from the rows.
                csv.cell(t, g, code, positionCode(i), unitCode(i % kUnits));
                // Only priority tables write the second unit as a separate cell.
                if (isPriority(t)) csv.cell(t, g, code, positionCode(i), unitCode((i + 1) % kUnits));
            }
        }
    }
}

}  // namespace

std::size_t writeCsv(const CsvWorkloadParams& p, const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The header line is counted by the + 1 in the result.
    out << "Таблица;Графа;Код строки;Позиция;Единица измерения;Значение\n";
    CsvEmitter csv(p, out);
    // The budget is checked between tables, and cell stops writing mid-table once the budget is
    // full.
    for (int t = 1; t <= p.tables && !csv.full(); ++t) emitTable(csv, p, t);
    out.close();
    // Write errors show in the stream state only after close flushes it.
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return csv.lines() + 1;
}

}  // namespace ovidat::bench
