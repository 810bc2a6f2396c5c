/*
 * Serialises view data to XML. Under the DOCUMENT root come the document TITLE and then PARTS,
 * where each part is a ROW with its TITLE and TABLES, and each table is a ROW with TITLE, HEADERS
 * and RECORDS. One counter y runs through the whole output, so every line ROW's POSY is its index
 * among all lines in document order.
 */
#include "printing/ReportViewData.h"

namespace ovidat::printing {

namespace {

// POSX is the cell's index in its row; FORMAT is always "@", and kind and newSheet are not
// written.
void writeCell(common::XmlNode row, int x, const TRPTViewCell& cell)
{
    common::XmlNode node = row.appendChild("CELL");
    node.setAttribute("POSX", std::to_string(x));
    node.setAttribute("ROW", std::to_string(cell.row));
    node.setAttribute("COL", std::to_string(cell.col));
    node.setAttribute("INMERGE", cell.inMerge ? "1" : "0");
    node.setAttribute("VALUE", cell.value);
    node.setAttribute("ALIGN", std::to_string(cell.align));
    node.setAttribute("COLOR", std::to_string(cell.color));
    node.setAttribute("VMERGE", std::to_string(cell.vmerge));
    node.setAttribute("HMERGE", std::to_string(cell.hmerge));
    node.setAttribute("FORMAT", "@");
    node.setAttribute("WIDTH", std::to_string(cell.width));
}

// A TITLE node is added even when there are no lines; each line becomes a ROW with a single cell
// at POSX 0.
void writeLines(common::XmlNode parent, const std::vector<TRPTViewCell>& lines, int& y)
{
    common::XmlNode title = parent.appendChild("TITLE");
    for (const TRPTViewCell& line : lines) {
        common::XmlNode row = title.appendChild("ROW");
        row.setAttribute("POSY", std::to_string(y++));
        writeCell(row, 0, line);
    }
}

void writeRows(common::XmlNode parent, const char* name, const std::vector<ViewRow>& rows, int& y)
{
    common::XmlNode list = parent.appendChild(name);
    for (const ViewRow& cells : rows) {
        common::XmlNode row = list.appendChild("ROW");
        row.setAttribute("POSY", std::to_string(y++));
        for (std::size_t x = 0; x < cells.size(); ++x) writeCell(row, static_cast<int>(x), cells[x]);
    }
}

}  // namespace

common::XmlDocument TReportViewData::toXml() const
{
    common::XmlDocument document = common::XmlDocument::createWithRoot("DOCUMENT");
    common::XmlNode root = document.root();
    int y = 0;
    writeLines(root, title, y);
    common::XmlNode partsNode = root.appendChild("PARTS");
    for (const ViewPart& part : parts) {
        common::XmlNode partRow = partsNode.appendChild("ROW");
        // Set before the captions advance y, so a part's POSY is its first caption line, or its
        // first table's line when the part has no caption.
        partRow.setAttribute("POSY", std::to_string(y));
        writeLines(partRow, part.title, y);
        common::XmlNode tablesNode = partRow.appendChild("TABLES");
        for (const ViewTable& table : part.tables) {
            common::XmlNode tableRow = tablesNode.appendChild("ROW");
            // A table's POSY is likewise its first caption line: after two document title lines
            // and one part caption, the first table's ROW and caption both get 3.
            tableRow.setAttribute("POSY", std::to_string(y));
            writeLines(tableRow, table.title, y);
            writeRows(tableRow, "HEADERS", table.headers, y);
            writeRows(tableRow, "RECORDS", table.records, y);
        }
    }
    return document;
}

}  // namespace ovidat::printing
