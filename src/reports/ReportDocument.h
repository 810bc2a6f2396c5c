#pragma once

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/XmlDocument.h"
#include "reports/ReportFields.h"

struct _xmlSchema;

namespace ovidat::common {
class XmlErrorScope;
}  // namespace ovidat::common

namespace ovidat::reports {

// The stream a report was being read from failed (not the text: that is an XmlParseError).
class ReportReadError : public Error {
public:
    ReportReadError() : Error("Не удалось прочитать отчет") {}
};

// A `row` of REPORT/ROW_REPORT as the document holds it (kNull<T>: attribute absent).
struct StoredRow {
    std::int64_t ID_REF = kNull<std::int64_t>;
    std::int64_t ID_REFLST = kNull<std::int64_t>;
    std::int64_t ID_UOM = kNull<std::int64_t>;
    std::int64_t ID_ROWRPT = kNull<std::int64_t>;
    std::int64_t ID_DTABLE = kNull<std::int64_t>;
    std::optional<std::string> VALUE_FREE_ROW;
    std::int64_t NUMBER_ROW = kNull<std::int64_t>;
    std::int64_t ID_DROW = kNull<std::int64_t>;
    std::int64_t TYPE_ROW = kNull<std::int64_t>;
    int line = 0;  // line in the parsed text, 0 when written in memory
};

// A `row` of REPORT/GRAPH_CELL; the value text lies in the document's text buffer.
struct StoredCell {
    std::int64_t ID_ROWRPT = kNull<std::int64_t>;
    std::int64_t ID_DGP = kNull<std::int64_t>;
    std::int64_t ID_UOM = kNull<std::int64_t>;
    std::uint32_t valueOffset = 0;
    std::uint32_t valueLength = 0;
    int line = 0;
};

// What the reader of the stored text hands over to a ReportDocument.
struct ParsedReport;

// The in-memory report document (REPORT_ROOT). The two bulk lists, the `row`
// elements of REPORT/ROW_REPORT and of REPORT/GRAPH_CELL, are kept as typed
// records instead of DOM nodes, so that a report with a million cells costs
// tens of megabytes instead of a gigabyte; everything else (DESCRIPTION, the
// persons, a signature, elements the program does not know) is an ordinary
// DOM. Serialising puts the lists back into their container elements.
class ReportDocument {
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(ReportDocument&&) noexcept;
    ReportDocument& operator=(ReportDocument&&) noexcept;

    // Reads stored bytes (the declaration's encoding applies). An empty text gives an
    // empty document. Raises XmlParseError for text that is not well-formed XML and
    // ReportFormatError for a row or cell whose identifiers are missing or not integers.
    static ReportDocument parse(std::string_view bytes);
    // The same from a stream, read in small pieces (the text is never held whole); raises
    // ReportReadError when the stream fails.
    static ReportDocument read(std::istream& in);
    // The document of what readReportXml read.
    static ReportDocument fromParsed(ParsedReport parsed);

    // True when the document has no element at all.
    bool empty() const;
    // The DOM part of the document.
    common::XmlDocument& dom() { return dom_; }
    const common::XmlDocument& dom() const { return dom_; }

    const std::vector<StoredRow>& rows() const { return rows_; }
    const std::vector<StoredCell>& cells() const { return cells_; }
    std::string_view cellValue(const StoredCell& cell) const;

    // Empties the document and starts REPORT_ROOT/REPORT/DESCRIPTION; returns DESCRIPTION.
    common::XmlNode startReport();
    // Creates REPORT/ROW_REPORT (GRAPH_CELL) for the rows (cells) that follow.
    void startRowList();
    void startCellList();
    void addRow(StoredRow row);
    void addCell(std::int64_t idRowRpt, std::int64_t idDgp, std::int64_t idUom, std::string_view value);
    void reserveCells(std::size_t count, std::size_t textBytes);

    // The document as UTF-8 text with the declaration version "1.0", encoding "UTF-8";
    // empty for an empty document.
    std::string toString() const;

private:
    explicit ReportDocument(ParsedReport parsed);
    void clear();

    common::XmlDocument dom_;
    std::vector<StoredRow> rows_;
    std::vector<StoredCell> cells_;
    std::string cellTexts_;
    common::XmlNode rowList_;   // where the rows are serialised (the first ROW_REPORT)
    common::XmlNode cellList_;  // where the cells are serialised (the first GRAPH_CELL)
};

struct ParsedReport {
    common::XmlDocument dom;
    std::vector<StoredRow> rows;
    std::vector<StoredCell> cells;
    std::string cellTexts;
    common::XmlNode rowList;
    common::XmlNode cellList;
};

// A schema validation that rides along one read of the stored text: the validator sees
// every element as the parser meets it, so the document is checked without a DOM of it.
struct SchemaPass {
    _xmlSchema* schema = nullptr;
    // Receives the validator's complaints, each with the line of the element it concerns.
    common::XmlErrorScope* issues = nullptr;
    // Set when the validator itself failed (an internal error, memory).
    bool failed = false;
    // A row the reader refused (ReportFormatError): kept here instead of raised, and the
    // read goes on without taking rows and cells, so that the rest is still validated.
    std::exception_ptr rowError;
};

// Reads the stored text of a report into its parts (ReportDocument::parse); with a
// schema pass, validates it in the same pass.
ParsedReport readReportXml(std::string_view bytes, SchemaPass* schemaPass = nullptr);
ParsedReport readReportXml(std::istream& in, SchemaPass* schemaPass = nullptr);

// An attribute value with the XML escapes of an attribute in double quotes.
void appendEscapedAttribute(std::string& out, std::string_view value);

}  // namespace ovidat::reports
