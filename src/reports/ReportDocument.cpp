/*
 * Holds a report as a DOM plus flat row and cell records, and turns it back into text. Cell values
 * share one text buffer addressed by offset and length, which caps that buffer at UINT32_MAX
 * bytes. toString serialises the DOM with a unique comment placed inside each list element, then
 * swaps each comment for hand-written rows or cells, so the bulk lists never become DOM nodes. A
 * new document is built in order: startReport, then a list start, then its records.
 */
#include "reports/ReportDocument.h"

#include <libxml/tree.h>

#include <atomic>
#include <chrono>
#include <random>

namespace ovidat::reports {
namespace {

void appendAttribute(std::string& out, const char* name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendEscapedAttribute(out, value);
    out += '"';
}

void appendInteger(std::string& out, const char* name, std::int64_t value)
{
    // An absent value (kNull) writes no attribute at all.
    if (!isNull(value)) appendAttribute(out, name, integerText(value));
}

void appendRow(std::string& out, const StoredRow& row)
{
    out += "<row";
    appendInteger(out, "ID_REF", row.ID_REF);
    appendInteger(out, "ID_REFLST", row.ID_REFLST);
    appendInteger(out, "ID_UOM", row.ID_UOM);
    appendInteger(out, "ID_ROWRPT", row.ID_ROWRPT);
    appendInteger(out, "ID_DTABLE", row.ID_DTABLE);
    // VALUE_FREE_ROW is written whenever it is set, even when empty.
    if (row.VALUE_FREE_ROW) appendAttribute(out, "VALUE_FREE_ROW", *row.VALUE_FREE_ROW);
    appendInteger(out, "NUMBER_ROW", row.NUMBER_ROW);
    appendInteger(out, "ID_DROW", row.ID_DROW);
    appendInteger(out, "TYPE_ROW", row.TYPE_ROW);
    out += "/>";
}

void appendCell(std::string& out, const StoredCell& cell, std::string_view value)
{
    out += "<row";
    appendInteger(out, "ID_ROWRPT", cell.ID_ROWRPT);
    appendInteger(out, "ID_DGP", cell.ID_DGP);
    appendInteger(out, "ID_UOM", cell.ID_UOM);
    // VALUE_GCELL is always written, even when empty.
    appendAttribute(out, "VALUE_GCELL", value);
    out += "/>";
}

// A comment text that no stored document will hold: marks where a list goes.
std::string uniqueMarker()
{
    // The process-wide counter keeps two calls apart, concurrent ones included. The random number
    // and the clock make a match with a comment in the stored text improbable.
    static std::atomic<std::uint64_t> counter{0};
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "ovidat-list-" + std::to_string(device()) + "-" + std::to_string(now) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Places a marker comment as the last child of a list element for the life of the object.
class ListMarker {
public:
    ListMarker(common::XmlNode list, const std::string& text)
    {
        if (!list) return;
        // The comment is created in the list's own document so it can be linked as that list's
        // last child. A null list leaves the marker inert.
        node_ = xmlNewDocComment(list.handle()->doc, reinterpret_cast<const xmlChar*>(text.c_str()));
        if (node_ == nullptr) throw OutOfMemoryError();
        xmlAddChild(list.handle(), node_);
    }
    ~ListMarker()
    {
        if (node_ == nullptr) return;
        // The destructor runs even when serialising throws; unlinking first returns the DOM to its
        // own children.
        xmlUnlinkNode(node_);
        xmlFreeNode(node_);
    }
    ListMarker(const ListMarker&) = delete;
    ListMarker& operator=(const ListMarker&) = delete;

private:
    xmlNode* node_ = nullptr;
};

void splice(std::string& text, const std::string& marker, const std::string& content)
{
    const std::string comment = "<!--" + marker + "-->";
    const auto at = text.find(comment);
    // Only the first occurrence is replaced. If the comment is not found, the list stays empty in
    // the text.
    if (at != std::string::npos) text.replace(at, comment.size(), content);
}

}  // namespace

void appendEscapedAttribute(std::string& out, std::string_view value)
{
    for (char c : value) {
        // Tab, newline and carriage return become character references, because an XML parser
        // normalises them to spaces inside attribute values.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
}

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(ReportDocument&&) noexcept = default;
ReportDocument& ReportDocument::operator=(ReportDocument&&) noexcept = default;

ReportDocument::ReportDocument(ParsedReport parsed)
    : dom_(std::move(parsed.dom)),
      rows_(std::move(parsed.rows)),
      cells_(std::move(parsed.cells)),
      cellTexts_(std::move(parsed.cellTexts)),
      rowList_(parsed.rowList),
      cellList_(parsed.cellList)
{
}

ReportDocument ReportDocument::parse(std::string_view bytes)
{
    return ReportDocument(readReportXml(bytes));
}

ReportDocument ReportDocument::read(std::istream& in)
{
    return ReportDocument(readReportXml(in));
}

ReportDocument ReportDocument::fromParsed(ParsedReport parsed)
{
    return ReportDocument(std::move(parsed));
}

bool ReportDocument::empty() const
{
    // A null DOM, or one without a root element, is empty.
    return dom_.isNull() || !dom_.root();
}

std::string_view ReportDocument::cellValue(const StoredCell& cell) const
{
    // substr clamps the length to the buffer's end; an offset past the end throws
    // std::out_of_range.
    return std::string_view(cellTexts_).substr(cell.valueOffset, cell.valueLength);
}

void ReportDocument::clear()
{
    dom_ = common::XmlDocument();
    rows_.clear();
    cells_.clear();
    cellTexts_.clear();
    rowList_ = {};
    cellList_ = {};
}

common::XmlNode ReportDocument::startReport()
{
    clear();
    dom_ = common::XmlDocument::createWithRoot("REPORT_ROOT");
    return dom_.root().appendChild("REPORT").appendChild("DESCRIPTION");
}

void ReportDocument::startRowList()
{
    // A repeat call reuses the existing list. startReport must have run first, because root and
    // REPORT are used unchecked.
    if (!rowList_) rowList_ = dom_.root().firstChild("REPORT").appendChild("ROW_REPORT");
}

void ReportDocument::startCellList()
{
    if (!cellList_) cellList_ = dom_.root().firstChild("REPORT").appendChild("GRAPH_CELL");
}

void ReportDocument::addRow(StoredRow row)
{
    rows_.push_back(std::move(row));
}

void ReportDocument::addCell(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom, std::string_view value)
{
    // Checked before appending so offsets and lengths fit in 32 bits. For example, a buffer of
    // UINT32_MAX - 2 bytes refuses a 3-byte value.
    if (cellTexts_.size() + value.size() > UINT32_MAX) throw OutOfMemoryError();
    // The final 0 is the line, marking a cell written in memory.
    cells_.push_back({idRowRpt, idDgp, idUom, static_cast<std::uint32_t>(cellTexts_.size()),
                      static_cast<std::uint32_t>(value.size()), 0});
    cellTexts_.append(value);
}

void ReportDocument::reserveCells(std::size_t count, std::size_t textBytes)
{
    cells_.reserve(count);
    cellTexts_.reserve(textBytes);
}

std::string ReportDocument::toString() const
{
    if (empty()) return {};
    const std::string rowMarker = uniqueMarker() + "-rows";
    const std::string cellMarker = uniqueMarker() + "-cells";
    std::string text;
    {
        const ListMarker rowsHere(rowList_, rowMarker);
        const ListMarker cellsHere(cellList_, cellMarker);
        text = dom_.toString();
    }
    if (rowList_) {
        std::string rows;
        // The reserves assume 120 bytes per row and 80 per cell.
        rows.reserve(rows_.size() * 120);
        for (const StoredRow& row : rows_) appendRow(rows, row);
        // The rows land where their marker sat, after any children the list element already had.
        splice(text, rowMarker, rows);
    }
    if (cellList_) {
        std::string cells;
        cells.reserve(cells_.size() * 80);
        for (const StoredCell& cell : cells_) appendCell(cells, cell, cellValue(cell));
        splice(text, cellMarker, cells);
    }
    return text;
}

}  // namespace ovidat::reports
