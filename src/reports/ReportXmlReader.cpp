/*
 * Parses a stored report in one streaming pass with libxml2's SAX2 parser, pulling input through
 * read callbacks from memory or from a stream. Custom handlers keep a stack of element kinds in
 * ReaderState. Ordinary elements are forwarded to the default SAX2 handlers and become the DOM,
 * while each row under ROW_REPORT or GRAPH_CELL is decoded straight into StoredRow or StoredCell
 * records and kept out of the tree. When a SchemaPass carries a compiled schema, a SchemaPlug
 * splices the XSD validator into the same handler chain, and its complaints are re-lined and
 * collected in the pass's scope. Exceptions thrown inside callbacks are caught there, stored and
 * rethrown by readFrom after parsing.
 */
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <cstring>
#include <algorithm>
#include <exception>
#include <istream>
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

// Root, Report and the two list kinds mark the recognised path REPORT_ROOT > REPORT > list.
// Captured marks a taken row and everything nested in it, none of which reach the DOM.
enum class Kind : unsigned char { Other, Root, Report, RowList, CellList, Captured };

// There is one state per read, reached from handlers through the parser's _private pointer.
struct ReaderState {
    XmlErrorScope* scope = nullptr;
    ParsedReport* out = nullptr;
    // Holds one entry per open element, pushed in startElement and popped in endElement, so the
    // top is the current element's kind.
    std::vector<Kind> open;
    // Holds an exception raised by a handler that stops the parse; readFrom rethrows it once
    // xmlParseDocument returns.
    std::exception_ptr failure;
    SchemaPass* pass = nullptr;
    bool capturing = true;    // false once a schema pass kept a refused row
    std::vector<int> lines;   // with a schema pass: the start line of every open element
    int elementLine = 0;      // the line of the element the validator looks at next
};

// With a schema pass the parser hands the validator's plug to the error handler instead
// of its own context, so the reader's state is found through the thread.
thread_local ReaderState* validatingState = nullptr;

std::string_view text(const xmlChar* value)
{
    return value == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(value));
}

ReaderState& stateOf(void* context)
{
    // Works only for the parser's own context; readFrom sets _private before any handler can run.
    return *static_cast<ReaderState*>(static_cast<xmlParserCtxt*>(context)->_private);
}

void errorHandler(void* context, xmlError* error)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    auto* state = parser != nullptr ? static_cast<ReaderState*>(parser->_private) : nullptr;
    // A null context or state still reaches structuredHandler, with a null scope.
    XmlErrorScope::structuredHandler(state != nullptr ? state->scope : nullptr, error);
}

void validatingErrorHandler(void*, xmlError* error)
{
    XmlErrorScope::structuredHandler(validatingState != nullptr ? validatingState->scope : nullptr, error);
}

// The validator's complaint, with the line of the element it concerns, as a validation
// of the parsed tree gives it: the start tag's line, also for what is found at the end tag.
void schemaIssueHandler(void* context, xmlError* error)
{
    auto& state = *static_cast<ReaderState*>(context);
    if (error == nullptr) return;
    // The error is copied so that its line can be replaced without changing libxml2's own record.
    // A zero elementLine keeps the parser's line.
    xmlError located = *error;
    if (state.elementLine > 0) located.line = state.elementLine;
    XmlErrorScope::structuredHandler(state.pass->issues, &located);
}

// Attribute values reach SAX2 with "&" kept as "&#38;" unless entities are replaced.
std::string attributeValue(const xmlChar* begin, const xmlChar* end, bool entitiesReplaced)
{
    std::string value(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    if (entitiesReplaced) return value;
    // The search resumes one past the inserted "&", so a decoded result is not decoded again:
    // "&#38;#38;" becomes "&#38;", not "&".
    for (std::size_t at = value.find("&#38;"); at != std::string::npos; at = value.find("&#38;", at + 1))
        value.replace(at, 5, "&");
    return value;
}

// The attributes of one captured `row`, by name.
class RowAttributes {
public:
    // Wraps the startElementNs attribute array, which holds five pointers per attribute: local
    // name, prefix, namespace URI, value start and value end.
    RowAttributes(int count, const xmlChar** attributes, bool entitiesReplaced)
        : count_(count), attributes_(attributes), entitiesReplaced_(entitiesReplaced)
    {
    }

    std::optional<std::string> find(std::string_view name) const
    {
        std::string scratch;
        const auto value = view(name, scratch);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }

    // The value as it stands in the parser's buffer, or decoded into `scratch` when it
    // holds an escaped "&".
    std::optional<std::string_view> view(std::string_view name, std::string& scratch) const
    {
        for (int i = 0; i < count_; ++i) {
            const xmlChar** a = attributes_ + 5 * i;
            // Attributes in a namespace are skipped, and the first attribute with a matching local
            // name wins.
            if (a[2] != nullptr || text(a[0]) != name) continue;
            const std::string_view raw(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
            // When there is no "&", the returned view points into the parser's buffer without a
            // copy.
            if (entitiesReplaced_ || raw.find('&') == std::string_view::npos) return raw;
            scratch = attributeValue(a[3], a[4], entitiesReplaced_);
            return std::string_view(scratch);
        }
        return std::nullopt;
    }

    // An integer attribute: kNull (read as empty) when absent or empty, required or not, so
    // that one incomplete row does not make the whole report unreadable (the schema check
    // still lists it); an error for any other non-integer text.
    std::int64_t integer(std::string_view name, std::string_view list, int line) const
    {
        std::string scratch;
        const auto value = view(name, scratch);
        // For example, ID_UOM="" or no ID_UOM at all gives kNull, while ID_UOM="x" throws
        // ReportFormatError naming the attribute, the list and the line.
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
    bool entitiesReplaced_;
};

// Every field is read before the push, so a row that throws leaves no partial record in out.rows.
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
    // A cell with no unit is stored with -1 instead of the null marker.
    if (isNull(cell.ID_UOM)) cell.ID_UOM = -1;
    std::string scratch;
    const auto value = a.view("VALUE_GCELL", scratch).value_or(std::string_view());  // absent: an empty value
    // All cell values share one text buffer, and each offset is the buffer's size before its
    // append. For example, values "12" then "7" get offsets 0 and 2 with lengths 2 and 1.
    cell.valueOffset = static_cast<std::uint32_t>(out.cellTexts.size());
    cell.valueLength = static_cast<std::uint32_t>(value.size());
    cell.line = line;
    out.cellTexts.append(value);
    out.cells.push_back(cell);
}

// Only elements without a namespace on the exact path are recognised. For example, a ROW_REPORT
// directly under REPORT_ROOT is Other, so its rows go into the DOM like any other element.
Kind kindOf(bool rootLevel, Kind parent, bool hasNamespace, std::string_view name)
{
    if (hasNamespace) return Kind::Other;
    if (rootLevel) return name == "REPORT_ROOT" ? Kind::Root : Kind::Other;
    if (parent == Kind::Root && name == "REPORT") return Kind::Report;
    if (parent == Kind::Report && name == "ROW_REPORT") return Kind::RowList;
    if (parent == Kind::Report && name == "GRAPH_CELL") return Kind::CellList;
    return Kind::Other;
}

// Text, comments and similar nodes are dropped inside a captured row and directly inside a list
// element. As a result, the DOM list node keeps no whitespace between the rows taken out of it.
bool skipping(const ReaderState& state)
{
    if (state.open.empty()) return false;
    const Kind top = state.open.back();
    return top == Kind::Captured || top == Kind::RowList || top == Kind::CellList;
}

// Must be called inside a catch block, since the bare throw rethrows the exception being handled.
// With a schema pass, a ReportFormatError is recorded and capturing stops while parsing and
// validation continue. Any other exception, or any exception without a pass, stops the parser.
void stop(void* context, ReaderState& state)
{
    if (state.pass != nullptr) {
        try {
            throw;
        } catch (const ReportFormatError&) {
            // Validation goes on; the rows and cells are no longer taken.
            state.pass->rowError = std::current_exception();
            state.capturing = false;
            return;
        } catch (...) {
        }
    }
    state.failure = std::current_exception();
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// Lines are tracked only for a schema pass, and elementLine becomes the start line of the element
// just opened.
void enter(void* context, ReaderState& state, Kind kind)
{
    state.open.push_back(kind);
    if (state.pass == nullptr) return;
    state.elementLine = xmlSAX2GetLineNumber(context);
    state.lines.push_back(state.elementLine);
}

void startElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes)
{
    ReaderState& state = stateOf(context);
    try {
        // These are read before enter pushes the new element.
        const Kind parent = state.open.empty() ? Kind::Other : state.open.back();
        const bool rootLevel = state.open.empty();
        // A row element directly in a list, or any element inside a captured row, is kept out of
        // the DOM. It is still pushed so that endElement can pop it.
        if (parent == Kind::Captured ||
            ((parent == Kind::RowList || parent == Kind::CellList) && uri == nullptr && text(localName) == "row")) {
            enter(context, state, Kind::Captured);  // first: a refused row is still closed
            // Elements nested in a row, and every row after a refused one, are pushed but not
            // decoded.
            if (parent != Kind::Captured && state.capturing) {
                const RowAttributes row(attributeCount, attributes,
                                        static_cast<xmlParserCtxt*>(context)->replaceEntities != 0);
                const int line = xmlSAX2GetLineNumber(context);
                if (parent == Kind::RowList) {
                    captureRow(*state.out, row, line);
                } else {
                    captureCell(*state.out, row, line);
                }
            }
            return;
        }
        const Kind kind = kindOf(rootLevel, parent, uri != nullptr, text(localName));
        // The default handler creates the DOM node and makes it parser->node, which the lines
        // below keep for the first row list and the first cell list.
        enter(context, state, kind);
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
    // An end tag with no entry on the stack is ignored.
    if (state.open.empty()) return;
    const Kind kind = state.open.back();
    state.open.pop_back();
    // Restores elementLine to the start line of the element being closed, so a complaint raised at
    // the end tag carries that line.
    if (!state.lines.empty()) {
        state.elementLine = state.lines.back();
        state.lines.pop_back();
    }
    // Captured elements received no DOM node, so the default end handler must not run for them.
    if (kind != Kind::Captured) xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void characters(void* context, const xmlChar* chars, int length)
{
    ReaderState& state = stateOf(context);
    // Characters are attributed to the innermost open element for line reporting.
    if (!state.lines.empty()) state.elementLine = state.lines.back();
    if (!skipping(state)) xmlSAX2Characters(context, chars, length);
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

struct ValidatorDeleter {
    void operator()(xmlSchemaValidCtxt* validator) const { xmlSchemaFreeValidCtxt(validator); }
};

// The validator plugged into the parser's handlers for one read.
class SchemaPlug {
public:
    // serror is set before xmlSchemaSAXPlug takes over the parser's handler table and user data,
    // which is why validatingErrorHandler cannot rely on its context.
    SchemaPlug(xmlParserCtxt& parser, ReaderState& state)
    {
        SchemaPass& pass = *state.pass;
        validator_.reset(xmlSchemaNewValidCtxt(pass.schema));
        if (!validator_) throw OutOfMemoryError();
        xmlSchemaSetValidStructuredErrors(validator_.get(), &schemaIssueHandler, &state);
        parser.sax->serror = &validatingErrorHandler;
        plug_ = xmlSchemaSAXPlug(validator_.get(), &parser.sax, &parser.userData);
        if (plug_ == nullptr) throw OutOfMemoryError();
        validatingState = &state;
    }
    ~SchemaPlug()
    {
        // validatingState is cleared before unplugging, so a later error on this thread finds no
        // stale state.
        validatingState = nullptr;
        xmlSchemaSAXUnplug(plug_);
    }
    SchemaPlug(const SchemaPlug&) = delete;
    SchemaPlug& operator=(const SchemaPlug&) = delete;

    // xmlSchemaIsValid returns 1 only when validation ran and found no error.
    bool valid() const { return xmlSchemaIsValid(validator_.get()) == 1; }

private:
    std::unique_ptr<xmlSchemaValidCtxt, ValidatorDeleter> validator_;
    xmlSchemaSAXPlugPtr plug_ = nullptr;
};

// Frees a document the parser still owns. readFrom clears myDoc after handing the document over,
// so the document is not freed twice.
struct ParserDeleter {
    void operator()(xmlParserCtxt* parser) const
    {
        if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
        xmlFreeParserCtxt(parser);
    }
};

// The third argument is true only for an out-of-memory code. When no issue was recorded, errNo is
// used, or XML_ERR_INTERNAL_ERROR when errNo is 0.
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
    // Ignorable whitespace goes through characters so that it obeys the same skipping rule.
    sax.ignorableWhitespace = &characters;
    sax.cdataBlock = &cdataBlock;
    sax.comment = &comment;
    sax.processingInstruction = &processingInstruction;
    sax.reference = &reference;
    sax.serror = &errorHandler;
    common::refuseEntityDeclarations(sax);
}

// The parser pulls the text in small pieces from its source, so that it never holds a
// copy of the whole text (a parser over memory copies it first).
struct MemorySource {
    std::string_view rest;
};

// Returns 0 once the view is used up, which libxml2 takes as the end of input.
int readMemory(void* context, char* buffer, int length)
{
    auto& source = *static_cast<MemorySource*>(context);
    const std::size_t n = std::min(source.rest.size(), static_cast<std::size_t>(length));
    std::memcpy(buffer, source.rest.data(), n);
    source.rest.remove_prefix(n);
    return static_cast<int>(n);
}

// A short read at the end of the stream returns the bytes that were read. On a bad stream, -1
// makes libxml2 fail the parse.
int readStream(void* context, char* buffer, int length)
{
    auto& in = *static_cast<std::istream*>(context);
    in.read(buffer, length);
    if (in.bad()) return -1;
    return static_cast<int>(in.gcount());
}

// The source belongs to the caller, so closing it does nothing.
int closeNothing(void*)
{
    return 0;
}

ParsedReport readFrom(xmlInputReadCallback read, void* source, SchemaPass* schemaPass)
{
    ParsedReport out;
    common::initialiseXmlLibraries();
    XmlErrorScope scope;
    // The initialiser follows the field order of ReaderState: capturing starts true and
    // elementLine starts at 0.
    ReaderState state{&scope, &out, {}, nullptr, schemaPass, true, {}, 0};
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(
        xmlCreateIOParserCtxt(nullptr, nullptr, read, &closeNothing, source, XML_CHAR_ENCODING_NONE));
    if (!parser) throw OutOfMemoryError();
    parser->_private = &state;
    // XML_PARSE_BIG_LINES keeps line numbers exact past 65535, and XML_PARSE_NONET forbids network
    // access.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT);
    installHandlers(*parser->sax);
    // With replaceEntities at 0, attribute values arrive with "&" written as "&#38;", which
    // RowAttributes decodes.
    parser->replaceEntities = 0;
    parser->loadsubset = 0;
    parser->validate = 0;
    if (schemaPass == nullptr || schemaPass->schema == nullptr) {
        xmlParseDocument(parser.get());
    } else {
        // Values reach the validator as the tree would hold them ("&amp;" as "&").
        parser->replaceEntities = 1;
        // The plug exists only around xmlParseDocument and is unplugged before the parser is
        // freed.
        const SchemaPlug plug(*parser, state);
        xmlParseDocument(parser.get());
        schemaPass->failed = !plug.valid();
    }
    // A handler's own exception is rethrown first, so the caller sees it rather than a generic
    // parse error.
    if (state.failure) std::rethrow_exception(state.failure);
    if (parser->myDoc == nullptr || !parser->wellFormed || !parser->nsWellFormed || scope.hasErrors())
        raiseParseError(scope, parser->errNo);
    // A refused row empties every captured list, so the document carries no rows or cells.
    if (schemaPass != nullptr && schemaPass->rowError) {
        out.rows = {};
        out.cells = {};
        out.cellTexts = {};
    }
    // Ownership of the tree moves to out.dom. Clearing myDoc stops ParserDeleter from freeing it.
    out.dom = common::XmlDocument(parser->myDoc);
    parser->myDoc = nullptr;
    // The lists grew by doubling; they are kept as long as the document, at their size.
    out.rows.shrink_to_fit();
    out.cells.shrink_to_fit();
    out.cellTexts.shrink_to_fit();
    return out;
}

}  // namespace

ParsedReport readReportXml(std::string_view bytes, SchemaPass* schemaPass)
{
    // Empty input returns a report with no DOM and no rows, without parsing.
    if (bytes.empty()) return {};
    // Input longer than INT_MAX bytes is refused with an out-of-memory parse error before any
    // parsing starts.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw XmlParseError("Document is too large", XML_ERR_NO_MEMORY, true);
    MemorySource source{bytes};
    return readFrom(&readMemory, &source, schemaPass);
}

ParsedReport readReportXml(std::istream& in, SchemaPass* schemaPass)
{
    // peek tells an empty stream from a failed one: end of file with the bad bit set is a read
    // error, while plain end of file gives an empty report.
    if (in.peek() == std::char_traits<char>::eof()) {
        if (in.bad()) throw ReportReadError();
        return {};
    }
    ParsedReport out = [&] {
        try {
            return readFrom(&readStream, &in, schemaPass);
        } catch (const XmlParseError&) {
            if (in.bad()) throw ReportReadError();
            throw;
        }
    }();
    // A stream that went bad during reading still fails the read, even when the parse succeeded.
    if (in.bad()) throw ReportReadError();
    return out;
}

}  // namespace ovidat::reports
