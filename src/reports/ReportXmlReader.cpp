#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <climits>
#include <cstring>
#include <exception>
#include <memory>

#include "common/XmlEntities.h"
#include "common/XmlErrorScope.h"
#include "reports/ReportDocument.h"

// Reads a stored report with libxml2's SAX2 parser: the default SAX2 handlers
// build the DOM for everything except the `row` elements of the two bulk lists,
// which are taken straight into typed records.
namespace ovidat::reports {
namespace {

using common::XmlErrorScope;

enum class Kind : unsigned char { Other, Root, Report, RowList, CellList, Captured };

struct ReaderState {
    XmlErrorScope* scope = nullptr;
    ParsedReport* out = nullptr;
    std::vector<Kind> open;
    std::exception_ptr failure;
};

std::string_view text(const xmlChar* value)
{
    return value == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(value));
}

ReaderState& stateOf(void* context)
{
    return *static_cast<ReaderState*>(static_cast<xmlParserCtxt*>(context)->_private);
}

void errorHandler(void* context, xmlError* error)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    auto* state = parser != nullptr ? static_cast<ReaderState*>(parser->_private) : nullptr;
    XmlErrorScope::structuredHandler(state != nullptr ? state->scope : nullptr, error);
}

// Attribute values reach SAX2 with "&" kept as "&#38;" (entities are not replaced).
std::string attributeValue(const xmlChar* begin, const xmlChar* end)
{
    std::string value(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    for (std::size_t at = value.find("&#38;"); at != std::string::npos; at = value.find("&#38;", at + 1))
        value.replace(at, 5, "&");
    return value;
}

// The attributes of one captured `row`, by name.
class RowAttributes {
public:
    RowAttributes(int count, const xmlChar** attributes) : count_(count), attributes_(attributes) {}

    std::optional<std::string> find(std::string_view name) const
    {
        for (int i = 0; i < count_; ++i) {
            const xmlChar** a = attributes_ + 5 * i;
            if (a[2] == nullptr && text(a[0]) == name) return attributeValue(a[3], a[4]);
        }
        return std::nullopt;
    }

    // An integer attribute: kNull (read as empty) when absent or empty, required or not, so
    // that one incomplete row does not make the whole report unreadable (the schema check
    // still lists it); an error for any other non-integer text.
    std::int64_t integer(std::string_view name, std::string_view list, int line) const
    {
        const auto value = find(name);
        if (!value || value->empty()) return kNull<std::int64_t>;
        const auto number = parseInteger(*value);
        if (!number) throw ReportFormatError(invalidAttribute(name, list, line));
        return *number;
    }

    static std::string invalidAttribute(std::string_view name, std::string_view list, int line)
    {
        return "Ошибка в XML представлении отчета: строка " + std::to_string(line) + ", элемент <row> списка <" +
               std::string(list) + ">: атрибут " + std::string(name) + " не является целым числом.";
    }

private:
    int count_;
    const xmlChar** attributes_;
};

void captureRow(ParsedReport& out, const RowAttributes& a, int line)
{
    constexpr std::string_view list = "ROW_REPORT";
    StoredRow row;
    row.ID_REF = a.integer("ID_REF", list, line);
    row.ID_REFLST = a.integer("ID_REFLST", list, line);
    row.ID_UOM = a.integer("ID_UOM", list, line);
    row.ID_ROWRPT = a.integer("ID_ROWRPT", list, line);
    row.ID_DTABLE = a.integer("ID_DTABLE", list, line);
    row.VALUE_FREE_ROW = a.find("VALUE_FREE_ROW");
    row.NUMBER_ROW = a.integer("NUMBER_ROW", list, line);
    row.ID_DROW = a.integer("ID_DROW", list, line);
    row.TYPE_ROW = a.integer("TYPE_ROW", list, line);
    row.line = line;
    out.rows.push_back(std::move(row));
}

void captureCell(ParsedReport& out, const RowAttributes& a, int line)
{
    constexpr std::string_view list = "GRAPH_CELL";
    StoredCell cell;
    cell.ID_ROWRPT = a.integer("ID_ROWRPT", list, line);
    cell.ID_DGP = a.integer("ID_DGP", list, line);
    cell.ID_UOM = a.integer("ID_UOM", list, line);
    if (isNull(cell.ID_UOM)) cell.ID_UOM = -1;
    const auto value = a.find("VALUE_GCELL").value_or(std::string());  // absent: an empty value
    cell.valueOffset = static_cast<std::uint32_t>(out.cellTexts.size());
    cell.valueLength = static_cast<std::uint32_t>(value.size());
    cell.line = line;
    out.cellTexts.append(value);
    out.cells.push_back(cell);
}

Kind kindOf(bool rootLevel, Kind parent, bool hasNamespace, std::string_view name)
{
    if (hasNamespace) return Kind::Other;
    if (rootLevel) return name == "REPORT_ROOT" ? Kind::Root : Kind::Other;
    if (parent == Kind::Root && name == "REPORT") return Kind::Report;
    if (parent == Kind::Report && name == "ROW_REPORT") return Kind::RowList;
    if (parent == Kind::Report && name == "GRAPH_CELL") return Kind::CellList;
    return Kind::Other;
}

bool skipping(const ReaderState& state)
{
    if (state.open.empty()) return false;
    const Kind top = state.open.back();
    return top == Kind::Captured || top == Kind::RowList || top == Kind::CellList;
}

void stop(void* context, ReaderState& state)
{
    state.failure = std::current_exception();
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

void startElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes)
{
    ReaderState& state = stateOf(context);
    try {
        const Kind parent = state.open.empty() ? Kind::Other : state.open.back();
        const bool rootLevel = state.open.empty();
        if (parent == Kind::Captured ||
            ((parent == Kind::RowList || parent == Kind::CellList) && uri == nullptr && text(localName) == "row")) {
            if (parent != Kind::Captured) {
                const RowAttributes row(attributeCount, attributes);
                const int line = xmlSAX2GetLineNumber(context);
                if (parent == Kind::RowList) {
                    captureRow(*state.out, row, line);
                } else {
                    captureCell(*state.out, row, line);
                }
            }
            state.open.push_back(Kind::Captured);
            return;
        }
        const Kind kind = kindOf(rootLevel, parent, uri != nullptr, text(localName));
        state.open.push_back(kind);
        xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                              defaultedCount, attributes);
        auto* parser = static_cast<xmlParserCtxt*>(context);
        if (kind == Kind::RowList && !state.out->rowList) state.out->rowList = common::XmlNode(parser->node);
        if (kind == Kind::CellList && !state.out->cellList) state.out->cellList = common::XmlNode(parser->node);
    } catch (...) {
        stop(context, state);
    }
}

void endElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    ReaderState& state = stateOf(context);
    if (state.open.empty()) return;
    const Kind kind = state.open.back();
    state.open.pop_back();
    if (kind != Kind::Captured) xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void characters(void* context, const xmlChar* chars, int length)
{
    if (!skipping(stateOf(context))) xmlSAX2Characters(context, chars, length);
}

void cdataBlock(void* context, const xmlChar* value, int length)
{
    if (!skipping(stateOf(context))) xmlSAX2CDataBlock(context, value, length);
}

void comment(void* context, const xmlChar* value)
{
    if (!skipping(stateOf(context))) xmlSAX2Comment(context, value);
}

void processingInstruction(void* context, const xmlChar* target, const xmlChar* data)
{
    if (!skipping(stateOf(context))) xmlSAX2ProcessingInstruction(context, target, data);
}

void reference(void* context, const xmlChar* name)
{
    if (!skipping(stateOf(context))) xmlSAX2Reference(context, name);
}

struct ParserDeleter {
    void operator()(xmlParserCtxt* parser) const
    {
        if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
        xmlFreeParserCtxt(parser);
    }
};

[[noreturn]] void raiseParseError(const XmlErrorScope& scope, int code)
{
    if (const common::XmlIssue* issue = scope.firstError())
        throw XmlParseError(common::describeIssue(*issue), issue->code, issue->code == XML_ERR_NO_MEMORY);
    throw XmlParseError("Document is not well-formed", code != 0 ? code : XML_ERR_INTERNAL_ERROR,
                        code == XML_ERR_NO_MEMORY);
}

void installHandlers(xmlSAXHandler& sax)
{
    sax.startElementNs = &startElement;
    sax.endElementNs = &endElement;
    sax.characters = &characters;
    sax.ignorableWhitespace = &characters;
    sax.cdataBlock = &cdataBlock;
    sax.comment = &comment;
    sax.processingInstruction = &processingInstruction;
    sax.reference = &reference;
    sax.serror = &errorHandler;
    common::refuseEntityDeclarations(sax);
}

}  // namespace

ParsedReport readReportXml(std::string_view bytes)
{
    ParsedReport out;
    if (bytes.empty()) return out;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw XmlParseError("Document is too large", XML_ERR_NO_MEMORY, true);
    common::initialiseXmlLibraries();
    XmlErrorScope scope;
    ReaderState state{&scope, &out, {}, nullptr};
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(
        xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!parser) throw OutOfMemoryError();
    parser->_private = &state;
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT);
    installHandlers(*parser->sax);
    parser->replaceEntities = 0;
    parser->loadsubset = 0;
    parser->validate = 0;
    xmlParseDocument(parser.get());
    if (state.failure) std::rethrow_exception(state.failure);
    if (parser->myDoc == nullptr || !parser->wellFormed || !parser->nsWellFormed || scope.hasErrors())
        raiseParseError(scope, parser->errNo);
    out.dom = common::XmlDocument(parser->myDoc);
    parser->myDoc = nullptr;
    return out;
}

}  // namespace ovidat::reports
