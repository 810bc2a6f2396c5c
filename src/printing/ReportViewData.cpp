/*
 * Builds the printable view of a TReport. A document title comes from the settings' caption
 * composer. Each part gets a caption, and each of its tables gets a header grid from
 * HeaderBuilder, data lines from RecordBuilder, merging of equal neighbouring cells and a caption.
 * Tables with no values, and parts left with no tables, are dropped unless the ShowAll flag is
 * set. HeaderBuilder fills the list of leaf graphs that RecordBuilder then uses for its value
 * columns, so the header and the data line up column for column. Free helpers give Roman numerals,
 * digit grouping and letter numbering of columns.
 */
#include "printing/ReportViewData.h"

#include <algorithm>

#include "common/Errors.h"
#include "printing/ViewMerging.h"

namespace ovidat::printing {

namespace {

// Widths used when the template gives none; widthOf turns absent or negative widths into 0.
constexpr int kDefaultNameWidth = 300;
constexpr int kDefaultCodeWidth = 40;
constexpr int kDefaultUomWidth = 80;
constexpr int kDefaultGraphWidth = 100;
constexpr int kMaxHeaderLevels = 64;

// Upper case of Russian and Latin letters in UTF-8; other characters unchanged.
std::string upperCase(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 32);
        } else if (c == 0xD0 && next >= 0xB0 && next <= 0xBF) {  // а..п
            out += static_cast<char>(0xD0);
            out += static_cast<char>(next - 0x20);
            ++i;
        } else if (c == 0xD1 && next >= 0x80 && next <= 0x8F) {  // р..я
            out += static_cast<char>(0xD0);
            out += static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD1 && next == 0x91) {  // ё
            out += "\xD0\x81";
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A date of the form yyyy-mm-dd (a time or zone after it ignored) as dd.mm.yyyy; any
// other text unchanged.
std::string dateText(const std::string& date)
{
    const auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (i >= date.size() || date[i] < '0' || date[i] > '9') return false;
        return true;
    };
    // The day is taken from positions 8–9, the month from 5–6 and the year from 0–3. The digits
    // lambda checks bounds, so a text too short for any of these is returned unchanged.
    if (date.size() < 10 || !digits(0, 4) || date[4] != '-' || !digits(5, 2) || date[7] != '-' || !digits(8, 2))
        return date;
    return date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4);
}

TRPTViewCell captionCell(int kind, std::string value, int align, int span)
{
    TRPTViewCell cell;
    cell.kind = kind;
    cell.value = std::move(value);
    cell.align = align;
    // For caption cells the span is stored in col.
    cell.col = span;
    return cell;
}

// The header of one table: stub columns and the graph tree.
class HeaderBuilder {
public:
    HeaderBuilder(const TRPTTable& table, bool showUom, const TdmSettings& settings)
        : table_(table), showUom_(showUom), settings_(settings)
    {
        // Parents come before their children, so one pass gives every graph's level.
        std::vector<int> levels(table.graphs.size(), 1);
        // A single forward pass is enough because linkGraphs gives every child a larger index than
        // its parent. Example: a chain A→B→C gets levels 1, 2 and 3, so the depth is 3. With no
        // graphs the depth is still 1.
        for (std::size_t g = 0; g < table.graphs.size(); ++g)
            for (std::size_t child : table.graphs[g].children) levels[child] = levels[g] + 1;
        for (int level : levels) depth_ = std::max(depth_, level);
        depth_ = std::max(depth_, 1);
        if (depth_ > kMaxHeaderLevels)
            throw Error("Структура XML-файла макета некорректна. Заголовок таблицы " + std::to_string(table.number) +
                        " имеет более " + std::to_string(kMaxHeaderLevels) + " уровней граф");
    }

    // Adds the header rows and the numbering row; fills the column widths and leaves.
    void build(ViewTable& view, std::vector<std::size_t>& leaves)
    {
        // The order here (name, code, optional unit, then the stub columns) must match
        // RecordBuilder::stub and stubCount, or the data would sit under the wrong headers.
        std::vector<std::pair<std::string, int>> stubColumns = {
            {"Наименование", table_.widthName > 0 ? table_.widthName : kDefaultNameWidth},
            {"Код", table_.widthCode > 0 ? table_.widthCode : kDefaultCodeWidth}};
        if (showUom_) stubColumns.emplace_back("Ед. изм.", table_.widthUom > 0 ? table_.widthUom : kDefaultUomWidth);
        for (const TRPTStub& stub : table_.stubs)
            stubColumns.emplace_back(stub.name, stub.width > 0 ? stub.width : kDefaultGraphWidth);
        const int stubs = static_cast<int>(stubColumns.size());
        // Leaves are gathered depth first, which is the same order in which placeGraph assigns
        // columns, so leaf i sits in column stubs + i.
        for (std::size_t root : table_.roots) collectLeaves(root, leaves);
        const int columns = stubs + static_cast<int>(leaves.size());
        view.headers.assign(depth_, ViewRow(columns));
        // Stub headers span all header rows.
        for (int s = 0; s < stubs; ++s) place(view, 0, s, depth_, 1, stubColumns[s].first, stubColumns[s].second);
        int column = stubs;
        for (std::size_t root : table_.roots) column = placeGraph(view, root, 0, column);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            const int width = table_.graphs[leaves[i]].width;
            // Widths are set on the bottom header row because every leaf reaches that row, either
            // as its origin or as a cell covered by its span.
            view.headers[depth_ - 1][stubs + i].width = width > 0 ? width : kDefaultGraphWidth;
        }
        for (const TRPTViewCell& cell : view.headers[depth_ - 1]) view.widths.push_back(cell.width);
        // The bottom-row cells of the stub columns are covered cells that carry no width of their
        // own, so the stub widths are written directly.
        for (int s = 0; s < stubs; ++s) view.widths[s] = stubColumns[s].second;
        ViewRow numbering(columns);
        for (int c = 0; c < columns; ++c) {
            numbering[c].kind = kHeaderCell;
            numbering[c].align = kAlignCentreBoth;
            const bool stub = c < stubs;
            // Stub columns and graph columns are numbered separately. With the unit column shown,
            // the stubs are 1, 2, 3 and the graphs start again at 1.
            const int n = stub ? c + 1 : c - stubs + 1;
            const bool letters = settings_.flag(stub ? "StubNumeration" : "GraphNumeration");
            numbering[c].value = letters ? stubLetter(n) : std::to_string(n);
        }
        view.headers.push_back(std::move(numbering));
    }

private:
    void collectLeaves(std::size_t graph, std::vector<std::size_t>& leaves) const
    {
        const auto& children = table_.graphs[graph].children;
        // A graph with no children is a leaf whatever its ISLEAF attribute says.
        if (children.empty()) leaves.push_back(graph);
        for (std::size_t child : children) collectLeaves(child, leaves);
    }

    int placeGraph(ViewTable& view, std::size_t graph, int level, int column)
    {
        const TRPTGraph& g = table_.graphs[graph];
        std::vector<std::size_t> leaves;
        collectLeaves(graph, leaves);
        // A leaf stretches down to the last header row; a group takes one row and spans its
        // leaves. Example: with depth 3, a group at level 0 holding two leaves is 1×2, and each
        // leaf is 2×1 starting at level 1.
        const int rows = g.children.empty() ? depth_ - level : 1;
        place(view, level, column, rows, static_cast<int>(leaves.size()), g.name, g.width);
        int next = column;
        for (std::size_t child : g.children) next = placeGraph(view, child, level + 1, next);
        // Returns the first column after this graph's span, which is where its next sibling
        // starts.
        return column + static_cast<int>(leaves.size());
    }

    static void place(ViewTable& view, int row, int column, int rows, int columns, const std::string& text, int width)
    {
        for (int r = row; r < row + rows; ++r)
            for (int c = column; c < column + columns; ++c) {
                TRPTViewCell& cell = view.headers[r][c];
                cell.kind = kHeaderCell;
                cell.align = kAlignCentreBoth;
                // The origin cell keeps the text and the spans, and every other covered cell is
                // marked as merged. Covered cells in the origin column get vmerge 2 and the column
                // span; the rest get hmerge 2.
                if (r == row && c == column) continue;
                cell.inMerge = true;
                if (c == column) {
                    cell.vmerge = 2;
                    cell.col = columns;
                } else {
                    cell.hmerge = 2;
                }
            }
        TRPTViewCell& origin = view.headers[row][column];
        origin.value = text;
        origin.row = rows;
        origin.col = columns;
        origin.width = width;
        origin.vmerge = rows > 1 ? 1 : 0;
        origin.hmerge = columns > 1 ? 1 : 0;
    }

    const TRPTTable& table_;
    bool showUom_;
    const TdmSettings& settings_;
    int depth_ = 0;
};

// The data lines of one table.
class RecordBuilder {
public:
    RecordBuilder(const TReport& report, const TRPTTable& table, const TdmSettings& settings, bool showUom,
                  const std::vector<std::size_t>& leaves)
        : report_(report), table_(table), settings_(settings), showUom_(showUom), leaves_(leaves)
    {
    }

    // Adds the lines; answers whether any value was written.
    bool build(ViewTable& view)
    {
        bool any = false;
        const bool showAll = settings_.flag("ShowAll");
        for (const TRPTItem& row : table_.rows) {
            const auto reportRows = report_.reportRows(row.idDrow);
            // A type-1 row prints as one line, using only its first report row by NUMBER_ROW. Any
            // other type is a block: a heading line followed by one line for each report row.
            if (row.type == 1) {
                ViewRow line = line_(row, reportRows.empty() ? nullptr : reportRows.front(), row.name,
                                     std::to_string(row.code), row.idUom);
                if (keep(line, showAll, any)) view.records.push_back(std::move(line));
                continue;
            }
            std::vector<ViewRow> block;
            for (const TRPTItem* item : reportRows) {
                std::string name = item->name;
                std::string code;
                // A row with a reference position shows the position's name and code instead of
                // its own free text.
                if (const TRPTReference* position = report_.reference(item->idRef)) {
                    name = position->name;
                    code = position->code;
                }
                // The report row's own unit is used when it has one; otherwise the template row's
                // unit.
                ViewRow line = line_(row, item, name, code, item->idUom > 0 ? item->idUom : row.idUom);
                if (keep(line, showAll, any)) block.push_back(std::move(line));
            }
            // A block whose lines were all dropped loses its heading too, unless ShowAll is set.
            if (!showAll && block.empty()) continue;
            view.records.push_back(blockLine(row));
            for (ViewRow& line : block) view.records.push_back(std::move(line));
        }
        return any;
    }

    // Whether any row of the table has a unit to show.
    static bool hasUnits(const TReport& report, const TRPTTable& table)
    {
        for (const TRPTItem& row : table.rows) {
            if (!report.unitName(row.idUom).empty()) return true;
            for (const TRPTItem* item : report.reportRows(row.idDrow))
                if (!report.unitName(item->idUom).empty()) return true;
        }
        return false;
    }

private:
    // The stub of a line; `reportRow` gives the stub cells of a table of the second kind.
    ViewRow stub(const std::string& name, const std::string& code, Id idUom, const TRPTItem* reportRow) const
    {
        ViewRow line;
        line.push_back(cell(name, kAlignLeft));
        line.push_back(cell(code, kAlignCentre));
        if (showUom_) line.push_back(cell(report_.unitName(idUom), kAlignCentre));
        for (const TRPTStub& column : table_.stubs)
            line.push_back(cell(reportRow ? stubText(report_.stubCell(*reportRow, column.id)) : std::string(), kAlignLeft));
        return line;
    }

    // The text of a stub cell: its string, else its number (digits grouped), else its date
    // (dd.mm.yyyy), else the name of its reference position, else the name of its unit.
    std::string stubText(const TRPTStubCell* stubCell) const
    {
        if (!stubCell) return {};
        if (!stubCell->text.empty()) return stubCell->text;
        if (!stubCell->number.empty()) return groupDigits(stubCell->number);
        if (!stubCell->date.empty()) return dateText(stubCell->date);
        if (const TRPTReference* position = report_.reference(stubCell->idRef)) return position->name;
        return report_.unitName(stubCell->idUom);
    }

    // Must equal the number of cells that stub() emits.
    std::size_t stubCount() const { return (showUom_ ? 3 : 2) + table_.stubs.size(); }

    ViewRow line_(const TRPTItem& row, const TRPTItem* reportRow, const std::string& name, const std::string& code,
                  Id idUom) const
    {
        ViewRow line = stub(name, code, idUom, reportRow);
        const Id idRef = reportRow ? reportRow->idRef : -1;
        for (std::size_t leaf : leaves_) {
            const Id idDgp = table_.graphs[leaf].id;
            TRPTViewCell value = cell({}, kAlignRight);
            // A dead cell stays empty and is coloured with DeathCellColor; NullToZero never fills
            // it.
            if (report_.isDead(table_, row.idDrow, idDgp, idRef)) {
                value.color = static_cast<std::uint32_t>(settings_.value("DeathCellColor"));
            } else {
                value.value = reportRow ? groupDigits(report_.cellValue(*reportRow, idDgp)) : std::string();
                if (value.value.empty() && settings_.flag("NullToZero")) value.value = "0";
            }
            line.push_back(std::move(value));
        }
        return line;
    }

    ViewRow blockLine(const TRPTItem& row) const
    {
        ViewRow line = stub(row.name, std::to_string(row.code), -1, nullptr);
        const auto color = static_cast<std::uint32_t>(settings_.value("StubEmptyColor"));
        // Every column from index 2 onward is coloured, so only the name and code cells of the
        // heading are left plain.
        for (std::size_t c = 2; c < line.size(); ++c) line[c].color = color;
        for (std::size_t i = 0; i < leaves_.size(); ++i) {
            line.push_back(cell({}, kAlignRight));
            line.back().color = color;
        }
        return line;
    }

    bool keep(const ViewRow& line, bool showAll, bool& any) const
    {
        bool has = false;
        for (std::size_t c = stubCount(); c < line.size(); ++c)
            if (!line[c].value.empty() && line[c].value != "0") has = true;
        any = any || has;
        return showAll || has;
    }

    static TRPTViewCell cell(std::string value, int align)
    {
        TRPTViewCell c;
        c.kind = kDataCell;
        c.value = std::move(value);
        c.align = align;
        return c;
    }

    const TReport& report_;
    const TRPTTable& table_;
    const TdmSettings& settings_;
    bool showUom_;
    const std::vector<std::size_t>& leaves_;
};

std::vector<TRPTViewCell> tableCaption(const TReport& report, const TRPTTable& table, int span)
{
    std::vector<TRPTViewCell> lines;
    if (table.number > 0) lines.push_back(captionCell(kTableCaption, "Таблица " + std::to_string(table.number), kAlignRight, span));
    if (!table.name.empty()) lines.push_back(captionCell(kTableCaption, table.name, kAlignCentreBoth, span));
    const std::string unit = report.unitName(table.idUom);
    if (!unit.empty()) lines.push_back(captionCell(kTableCaption, unit, kAlignRight, span));
    // A table without number, name or unit still gets one empty caption line, so front() is always
    // valid and the table always starts a new sheet.
    if (lines.empty()) lines.push_back(captionCell(kTableCaption, {}, kAlignCentre, span));
    lines.front().newSheet = true;
    return lines;
}

std::vector<TRPTViewCell> partCaption(const TRPTPart& part, const TdmSettings& settings)
{
    std::vector<TRPTViewCell> lines;
    const CaptionElement number = settings.captionElement("NUMBER_DPART");
    if (part.number > 0)
        lines.push_back(captionCell(kPartCaption, number.name + number.signBefore + " " + romanNumeral(part.number),
                                    kAlignCentre, 1));
    if (!part.name.empty()) lines.push_back(captionCell(kPartCaption, upperCase(part.name), kAlignCentre, 1));
    return lines;
}

}  // namespace

TReportViewData TReportViewData::build(const TReport& report, const TMetadataInfo& info, const TReportMeta& meta,
                                       const TdmSettings& settings, bool blank)
{
    TReportViewData view;
    std::string detailing;
    if (const TRPTReference* position = report.reference(meta.ID_REF)) detailing = position->name;
    // INDEX_FT falls back to INDEX_TEMPLATE. A blank copy leaves the period, the code and the
    // detailing position empty.
    const std::vector<CaptionValue> values = {{"INDEX_FT", info.INDEX_FT.empty() ? info.INDEX_TEMPLATE : info.INDEX_FT},
                                              {"ID_P", blank ? std::string() : report.periodName(meta.ID_P)},
                                              {"CODE_ESN", blank ? std::string() : meta.CODE_ESN},
                                              {"ID_REF", blank ? std::string() : detailing}};
    for (std::string& line : settings.composeCaption(values))
        view.title.push_back(captionCell(kDocumentTitle, std::move(line), kAlignCentre, 1));
    if (view.title.empty()) view.title.push_back(captionCell(kDocumentTitle, {}, kAlignCentre, 1));
    for (const TRPTPart& part : report.parts()) {
        ViewPart viewPart;
        viewPart.title = partCaption(part, settings);
        for (const TRPTTable& table : part.tables) {
            // The unit column is hidden only when HideEmptyUOM is set and no row of the table has
            // a named unit.
            const bool showUom = !settings.flag("HideEmptyUOM") || RecordBuilder::hasUnits(report, table);
            ViewTable viewTable;
            std::vector<std::size_t> leaves;
            HeaderBuilder(table, showUom, settings).build(viewTable, leaves);
            const bool any = RecordBuilder(report, table, settings, showUom, leaves).build(viewTable);
            if (!any && !settings.flag("ShowAll")) continue;
            // Merging runs after all lines are built. The caption span is the number of columns,
            // taken from widths.
            mergeEqualNeighbours(viewTable.headers);
            mergeEqualNeighbours(viewTable.records);
            viewTable.title = tableCaption(report, table, static_cast<int>(viewTable.widths.size()));
            viewPart.tables.push_back(std::move(viewTable));
        }
        if (!viewPart.tables.empty() || settings.flag("ShowAll")) view.parts.push_back(std::move(viewPart));
    }
    return view;
}

std::string romanNumeral(int number)
{
    // Values outside 1..3999 are returned as decimal digits. For example, 14 gives "XIV".
    if (number <= 0 || number >= 4000) return std::to_string(number);
    static const std::pair<int, const char*> table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                        {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                        {5, "V"},    {4, "IV"},   {1, "I"}};
    std::string out;
    for (const auto& [value, letters] : table)
        while (number >= value) {
            out += letters;
            number -= value;
        }
    return out;
}

std::string groupDigits(const std::string& text)
{
    // The sign is kept as it is, the integer part is grouped by threes from the right, and the
    // fraction is left untouched: "-1234567.891" gives "-1 234 567.891".
    std::size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    const std::size_t point = text.find('.');
    const std::size_t end = point == std::string::npos ? text.size() : point;
    if (end <= start) return text;
    for (std::size_t i = start; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return text;
    std::string out = text.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        if (i > start && (end - i) % 3 == 0) out += ' ';
        out += text[i];
    }
    return out + text.substr(end);
}

std::string stubLetter(int number)
{
    // The Russian alphabet without Ё, Й, Ъ, Ы, Ь, as forms letter their columns.
    static const char* letters[] = {"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К", "Л", "М", "Н", "О", "П",
                                    "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ", "Э", "Ю", "Я"};
    constexpr int count = static_cast<int>(std::size(letters));
    std::string out;
    // Numbering is bijective over 28 letters: 1 gives "А", 28 gives "Я" and 29 gives "АА". Zero or
    // a negative number gives "".
    while (number > 0) {
        --number;
        out.insert(0, letters[number % count]);
        number /= count;
    }
    return out;
}

}  // namespace ovidat::printing
