/*
 * Converts a CSV report file into an XML report document for one template, and collects a text
 * protocol of what was accepted and what was rejected. build runs three stages in order: it builds
 * the template from its XML text, reads the CSV file line by line, then writes the document. Each
 * stage runs only if the one before it succeeded, and any exception becomes a single error text.
 * For each line, the table, row and graph are found through one-entry lookup caches, the report
 * row comes from RowMerger, and the checked value is stored as a cell in fGraphList. The document
 * is either built whole in one pre-reserved string or handed to a sink in pieces of about a
 * mebibyte.
 */
#include "reports/csv/ReportBuilder.h"

#include <algorithm>
#include <exception>
#include <new>

#include "reports/csv/CsvFileReader.h"
#include "reports/csv/ErrorClassName.h"
#include "reports/csv/TextEncoding.h"
#include "reports/csv/ValueFormatCheck.h"
#include "reports/csv/XmlTextWriter.h"
#include "templates/TAVRO_TEMPLATE_BUILDER.h"

namespace ovidat::reports {

namespace {

using templates::TTAVRO_Graph;
using templates::TTAVRO_Table;

// Appends one protocol entry: a prefix, the 1-based line number, ": ", the message and a CRLF, so
// every entry ends with its own line break.
void addProtocolLine(std::string& protocol, std::size_t number, std::string_view message)
{
    protocol += "Строка номер ";
    protocol += std::to_string(number);
    protocol += ": ";
    protocol += message;
    protocol += "\r\n";
}

// Carries what the document's sink raised through the conversion's own error handling.
struct SinkFailure {
    std::exception_ptr error;
};

// Pieces of about this size go to the sink.
constexpr std::size_t kSinkPiece = 1 << 20;

// Passes the unsent text to the sink and empties it only once the sink has returned. Anything the
// sink throws is wrapped in SinkFailure, so build's catch of std::exception cannot turn it into a
// report error; the sink overload of BuildReport then rethrows the original exception.
void handOver(const TReportBuilder::TextSink& sink, std::string& text)
{
    try {
        sink(text);
    } catch (...) {
        throw SinkFailure{std::current_exception()};
    }
    text.clear();
}

// The error text is the prefix, then the exception's class name as errorClassName gives it, then
// its message.
std::string failureText(const char* prefix, const std::exception& error)
{
    return prefix + errorClassName(error) + ": " + error.what();
}

// The unit of a cell: the graph's own, else the row's or the table's as the table gives priority.
std::int64_t cellUnit(const TTAVRO_Graph& graph, const TTAVRO_Table& table, const TRowReport& row)
{
    // A negative unit means none. Example: graph -1, table priority row 1, row 5, table 7 gives 5.
    // The same values without row priority give 7, and a table unit of -1 gives the row's 5.
    if (graph.fID_UOM >= 0) return graph.fID_UOM;
    if (table.fIS_PRIORITY_ROW == 1) return row.fId_uom >= 0 ? row.fId_uom : table.fID_UOM;
    return table.fID_UOM >= 0 ? table.fID_UOM : row.fId_uom;
}

// The number format of a cell, chosen the same way as its unit.
const std::string& cellFormat(const TTAVRO_Graph& graph, const TTAVRO_Table& table, const TRowReport& row)
{
    // An empty format string means none, and the same order of graph, then row or table, applies
    // as for the unit.
    if (!graph.fFORMAT_UOM.empty()) return graph.fFORMAT_UOM;
    if (table.fIS_PRIORITY_ROW == 1) return row.fFORMAT_UOM.empty() ? table.fFORMAT_UOM : row.fFORMAT_UOM;
    return table.fFORMAT_UOM.empty() ? row.fFORMAT_UOM : table.fFORMAT_UOM;
}

}  // namespace

// The row identifier counter starts at firstRowId, and reset returns it there, so every conversion
// by one instance numbers its rows from the same value.
TReportBuilder::TReportBuilder(std::int64_t firstRowId) : fFirstRowId(firstRowId), curID_ROWRPT(firstRowId) {}

TReportBuilder::~TReportBuilder() = default;

void TReportBuilder::reset()
{
    fRowList.clear();
    fGraphList.clear(fFirstRowId);
    fRowMerger.clear();
    fLineCache.clear();
    fCellKeys.clear();
    curID_ROWRPT = fFirstRowId;
    fAccepted = 0;
    // Clearing the three lookup caches keeps a lookup from answering with a pointer into the
    // template of an earlier conversion.
    fLastTable = fLastRow = fLastGraph = LastLookup{};
}

template <class Found, class Find>
const Found* TReportBuilder::remembered(LastLookup& last, const void* owner, std::string_view text, Find find)
{
    // A hit needs both the same dictionary owner and the same text, because a row code or graph
    // number means something different in another table. A nullptr answer is remembered too, so
    // consecutive lines that name a missing table skip the lookup as well.
    if (last.owner == owner && sameShortText(last.text, text)) return static_cast<const Found*>(last.found);
    const Found* found = find();
    last.owner = owner;
    last.text.assign(text);
    last.found = found;
    return found;
}

bool TReportBuilder::BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath,
                                 const std::string& pCodeEsni, std::int64_t pID_REF, std::int64_t pID_P,
                                 const std::string& pAppVer, std::string& xmlReport, std::string& errorMsg)
{
    // No sink, so writeReport reserves room for the whole document in xmlReport.
    return build(pXmlString, pCsvPath, ReportHeader{pCodeEsni, pID_REF, pID_P, pAppVer}, xmlReport, nullptr, errorMsg);
}

bool TReportBuilder::BuildReport(std::string_view pXmlString, const std::filesystem::path& pCsvPath,
                                 const std::string& pCodeEsni, std::int64_t pID_REF, std::int64_t pID_P,
                                 const std::string& pAppVer, const TextSink& sink, std::string& errorMsg)
{
    // Holds only the part of the document written since the last handover to the sink.
    std::string buffer;
    try {
        return build(pXmlString, pCsvPath, ReportHeader{pCodeEsni, pID_REF, pID_P, pAppVer}, buffer, &sink, errorMsg);
    } catch (const SinkFailure& failure) {
        // Only what the sink raised leaves through here. The builder's own failures have already
        // become a false result with an error text inside build.
        std::rethrow_exception(failure.error);
    }
}

bool TReportBuilder::build(std::string_view pXmlString, const std::filesystem::path& pCsvPath,
                           const ReportHeader& header, std::string& xmlReport, const TextSink* sink,
                           std::string& errorMsg)
{
    // Outputs and state are cleared first, so nothing from an earlier call leaks into this result,
    // even when a later stage fails.
    xmlReport.clear();
    errorMsg.clear();
    reset();
    bool result = true;
    // `built` points into this builder, so it stays valid only until the builder is released at
    // the end of build.
    fTemplateBuilder = std::make_unique<templates::TTAVRO_TEMPLATE_BUILDER>();
    const templates::TTAVRO_Template* built = nullptr;
    try {
        fTemplateBuilder->SetXml(pXmlString);
        fTemplateBuilder->BuildTemplate();
        built = fTemplateBuilder->Template();
        // Dead-cell positions must be known before any line is read, because addCell consults them
        // for every cell.
        fDeadCells.assign(*built);
    } catch (const std::exception& error) {
        errorMsg = failureText("Ошибка в структуре макета. ", error);
        result = false;
    }
    if (result) {
        try {
            // The protocol is written straight into errorMsg, so on success errorMsg carries the
            // protocol.
            readFile(*built, pCsvPath, errorMsg);
        } catch (const std::exception& error) {
            // A failure of the file as a whole replaces the protocol gathered so far with this one
            // error text.
            errorMsg = failureText("Ошибка при загрузке csv файла.", error);
            result = false;
        }
    }
    if (result) {
        try {
            writeReport(header, built->fID_FT, xmlReport, sink);
        } catch (const std::exception& error) {
            // Drops the partly written document and its memory so that xmlReport is empty on
            // false. With a sink, the pieces already handed over stay with the caller.
            xmlReport.clear();
            xmlReport.shrink_to_fit();
            errorMsg = failureText("Ошибка при формировании XML представления отчёта.", error);
            result = false;
        }
    }
    fTemplateBuilder.reset();
    return result;
}

void TReportBuilder::readFile(const templates::TTAVRO_Template& built, const std::filesystem::path& file,
                              std::string& protocol)
{
    CsvFileReader reader(file);
    // Room for the cells of lines of about 16 bytes and their values; pages that stay
    // unused cost no memory.
    std::error_code ignored;
    // The error_code overload does not throw. When the size is unknown, no reservation is made and
    // the list grows as needed. Example: a 160 MB file reserves 10 million cells and 160 MB of
    // values, within the caps of 64 Mi cells and 1 GiB.
    const auto bytes = std::filesystem::file_size(file, ignored);
    if (!ignored)
        fGraphList.reserve(std::min<std::uintmax_t>(bytes / 16, 64u << 20), std::min<std::uintmax_t>(bytes, 1u << 30));
    std::string_view line;
    reader.readLine(line);
    std::size_t number = 1;
    addProtocolLine(protocol, number, kHeadingLine);
    while (reader.readLine(line)) {
        ++number;
        try {
            // An exception while processing one line costs only that line: it is logged with its
            // class name and message, and reading goes on. Errors raised by readLine are outside
            // this try and fail the whole file.
            processLine(built, line, number, protocol);
        } catch (const std::exception& error) {
            addProtocolLine(protocol, number, "непредвиденная ошибка (" + errorClassName(error) + "): " + error.what());
        }
    }
    // The processed count includes the heading line. The accepted count is the number of cells
    // stored.
    protocol += "Итого обработано " + std::to_string(number) + " строк\r\n";
    protocol += "Успешно загружено " + std::to_string(fAccepted) + " строк";
}

void TReportBuilder::processLine(const templates::TTAVRO_Template& built, std::string_view line, std::size_t number,
                                 std::string& protocol)
{
    std::string message;
    if (!fParser.parseCsvRow(line, message)) return addProtocolLine(protocol, number, message);
    const std::string_view tableNumber = fParser.GetNumberDtable();
    // Tables are cached per template, and rows and graphs per table, matching the dictionary each
    // lookup searches.
    const auto* table =
        remembered<TTAVRO_Table>(fLastTable, &built, tableNumber, [&] { return built.GetTable(tableNumber); });
    if (table == nullptr) return addProtocolLine(protocol, number, kTableNotFound);
    const std::string_view rowCode = fParser.GetCodeDrow();
    const auto* templateRow =
        remembered<templates::TTAVRO_Row>(fLastRow, table, rowCode, [&] { return table->GetRow(rowCode); });
    if (templateRow == nullptr) return addProtocolLine(protocol, number, kRowNotFound);
    const std::string_view graphNumber = fParser.GetNumberDgp();
    const auto* graph =
        remembered<TTAVRO_Graph>(fLastGraph, table, graphNumber, [&] { return table->GetGraph(graphNumber); });
    if (graph == nullptr) return addProtocolLine(protocol, number, kGraphNotFound);

    // Template row types 3 and 4 take the reference-line cache path.
    const bool reference = templateRow->fTYPE_ROW == 3 || templateRow->fTYPE_ROW == 4;
    // The key holds everything createRowReport uses to pick the row of a reference line: the
    // template row, the block code, the unit code and whether the graph has its own positive unit.
    const ReferenceLineCache::Key key{templateRow, fParser.GetCodeRef(), fParser.GetCodeUom(), graph->fID_UOM > 0};
    if (reference) {
        // A repeated reference line skips createRowReport and RowMerger. The cached index gives
        // the report row, and the cached note is repeated so that the protocol reads as it did the
        // first time.
        if (const auto known = fLineCache.find(key); known.rowIndex != ReferenceLineCache::kNone) {
            if (!known.note.empty()) addProtocolLine(protocol, number, known.note);
            const TRowReport& row = fRowList[known.rowIndex];
            return addCell(*table, *graph, row, row.fId_rowrpt, number, protocol);
        }
    }
    // message can carry notes even when a row is returned, so it is logged before the null check.
    auto row = TRowReport::createRowReport(*templateRow, table->fID_DTABLE, built, key.codeRef, key.codeUom,
                                           key.graphUnit, message);
    if (!message.empty()) addProtocolLine(protocol, number, message);
    if (!row) return;
    // Returns the identifier of the existing or newly added report row. The local row's own
    // identifier is not set, which is why idRowrpt is passed to addCell separately.
    const std::int64_t idRowrpt = fRowMerger.merge(*row, fRowList, curID_ROWRPT);
    // Must follow merge, because rememberLine reads the row index that this merge recorded.
    if (reference) rememberLine(built, key, message);
    addCell(*table, *graph, *row, idRowrpt, number, protocol);
}

// Remembers the row of a reference-block line (ReferenceLineCache), for either kind of
// graph when the position has fewer than two units: its unit code is then ignored
// either way (TRowReport::createRowReport), so both give the line the same row and note.
void TReportBuilder::rememberLine(const templates::TTAVRO_Template& built, const ReferenceLineCache::Key& key,
                                  const std::string& note)
{
    // RowMerger throws before a row index reaches FlatIndex::kNone, a 32-bit value, which bounds
    // the narrowing below.
    const templates::TTAVRO_ref* position = built.GetRef(key.row->fid_reflst, key.codeRef);
    const bool anyGraphUnit = position != nullptr && position->UomCount() < 2;
    fLineCache.remember(key, static_cast<std::uint32_t>(fRowMerger.lastReferenceRow()), note, anyGraphUnit);
}

void TReportBuilder::addCell(const TTAVRO_Table& table, const TTAVRO_Graph& graph, const TRowReport& row,
                             std::int64_t idRowrpt, std::size_t number, std::string& protocol)
{
    const std::int64_t unit = cellUnit(graph, table, row);
    const std::string& format = cellFormat(graph, table, row);
    // The unit and format are chosen before this check, but a cell in a dead position is rejected
    // before its value is read.
    if (fDeadCells.contains(table, row.fId_drow, graph.fID_DGP, row.DeadCellPosition()))
        return addProtocolLine(protocol, number, kDeadCell);
    std::string value = fParser.GetValue();
    // The value is checked against the chosen format, and the checker's message gets the exclusion
    // suffix.
    if (std::string failure = fFormats.check(value, format); !failure.empty())
        return addProtocolLine(protocol, number, failure + kLineExcluded);
    // The cell is pushed first because the key set checks duplicates by index into fGraphList. On
    // a duplicate it is popped again, so the first value for a cell wins and later ones are
    // rejected.
    fGraphList.push(idRowrpt, graph.fID_DGP, unit, value);
    if (!fCellKeys.insert(fGraphList, fGraphList.size() - 1)) {
        fGraphList.pop();
        return addProtocolLine(protocol, number, kRepeatedValue);
    }
    ++fAccepted;
}

// More than the document can take (20 characters a number, every character of a text escaped),
// so that the text is never moved while it grows; the pages it does not use are never touched.
std::size_t TReportBuilder::documentSizeLimit(const ReportHeader& header) const
{
    // Example: an appVer of 5 and a codeEsn of 10 characters give 512 + 15 × 6 = 602. Each row
    // then adds 320 plus six times its free text, and each cell adds 120 plus its value length.
    constexpr std::size_t kEscaped = 6;  // "&quot;"
    std::size_t limit = 512 + (header.appVer.size() + header.codeEsn.size()) * kEscaped;
    for (const TRowReport& row : fRowList) limit += 320 + row.fvalue_free_row.size() * kEscaped;
    for (std::size_t i = 0; i < fGraphList.size(); ++i) limit += 120 + fGraphList.value(i).size();
    return limit;
}

void TReportBuilder::writeDescription(const ReportHeader& header, std::int64_t idFt, XmlTextWriter& node)
{
    node.startElement("DESCRIPTION");
    node.attribute("APP_VER", header.appVer);
    node.attribute("FT_VER", "1");
    node.attribute("ID_REF", header.idRef);
    node.attribute("ID_FT", idFt);
    node.attribute("ID_P", header.idP);
    node.attribute("CODE_ESN", header.codeEsn);
    node.attribute("NAME_ESN", "");
    node.endElement();
}

void TReportBuilder::writeReport(const ReportHeader& header, std::int64_t idFt, std::string& text,
                                 const TextSink* sink) const
{
    // With a sink, only one piece plus 4096 bytes is reserved. Text is handed over once it reaches
    // kSinkPiece, and the overshoot is at most one row or cell element.
    if (sink == nullptr)
        text.reserve(documentSizeLimit(header));
    else
        text.reserve(kSinkPiece + 4096);
    const auto pass = [&] {
        // Checked after each whole row or cell element, so a handover never splits an element.
        if (sink != nullptr && text.size() >= kSinkPiece) handOver(*sink, text);
    };
    XmlTextWriter node(text);
    node.startElement("REPORT_ROOT");
    node.startElement("REPORT");
    writeDescription(header, idFt, node);
    node.startElement("ROW_REPORT");
    for (const TRowReport& row : fRowList) {
        node.startElement("row");
        row.toXML(node);
        node.endElement();
        pass();
    }
    node.endElement();
    node.startElement("GRAPH_CELL");
    GraphCellList::CellXmlPieces pieces;
    for (std::size_t i = 0; i < fGraphList.size(); ++i) {
        // When appendXml returns false, the cell is written instead as a row element through
        // toXML.
        if (!fGraphList.appendXml(i, node.childText(), pieces)) {
            node.startElement("row");
            fGraphList.toXML(i, node);
            node.endElement();
        }
        pass();
    }
    node.finish();
    // The final remainder is handed over whatever its size, which leaves text empty.
    if (sink != nullptr) handOver(*sink, text);
}

}  // namespace ovidat::reports
