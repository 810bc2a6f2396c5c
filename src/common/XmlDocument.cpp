/*
 * Parses XML text or files into owned libxml2 documents, builds new ones and serialises them back
 * to UTF-8 text. Text and file parsing both end in parseWith, which configures one parser context,
 * routes its messages into an XmlErrorScope through the context's _private field, and turns
 * collected errors into XmlParseError. Files are pulled through a stream callback instead of being
 * loaded whole. Serialisation starts with the fixed declaration and lets libxml2 append the rest
 * through appendToString.
 */
#include "common/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/XmlEntities.h"
#include "common/XmlErrorScope.h"

namespace ovidat::common {
namespace {

// toString writes this itself and saves with XML_SAVE_NO_DECL, so the declaration is the same
// whatever version or encoding the document holds.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Outside input never reaches beyond its own text: no network, no external
// entities, no external DTD, no validation against a DTD; a document that
// declares entities is refused (XmlEntities.h).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_COMPACT;

const xmlChar* xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

struct ParserDeleter {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};

// The parser hands its own context to the handler; the scope rides in _private.
void parserErrorHandler(void* context, xmlError* error)
{
    auto* parser = static_cast<xmlParserCtxt*>(context);
    XmlErrorScope::structuredHandler(parser != nullptr ? parser->_private : nullptr, error);
}

[[noreturn]] void raiseParseError(const XmlErrorScope& scope, int fallbackCode)
{
    // The first error-level issue gives the code and the out-of-memory flag; otherwise the
    // parser's errNo is used, and 0 becomes XML_ERR_INTERNAL_ERROR so a failure never carries code
    // 0.
    if (const XmlIssue* issue = scope.firstError())
        throw XmlParseError(describeIssue(*issue), issue->code, issue->code == XML_ERR_NO_MEMORY);
    throw XmlParseError("Document is not well-formed", fallbackCode != 0 ? fallbackCode : XML_ERR_INTERNAL_ERROR,
                        fallbackCode == XML_ERR_NO_MEMORY);
}

// Parses what the parser context reads; the url becomes the document's base.
XmlDocument parseWith(xmlParserCtxt* created, XmlErrorScope& scope, const std::string& url, bool cdataAsText)
{
    // Owning the context first means every raise below still frees it; a null context means
    // creation failed for lack of memory.
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(created);
    if (!parser) raiseParseError(scope, XML_ERR_NO_MEMORY);
    parser->_private = &scope;
    parser->sax->serror = &parserErrorHandler;
    refuseEntityDeclarations(*parser->sax);
    xmlCtxtUseOptions(parser.get(), kParseOptions | (cdataAsText ? XML_PARSE_NOCDATA : 0));
    // These are assigned after the options are applied, so they end off whatever the option bits
    // did: entity references stay unreplaced, no external subset is loaded, nothing is validated.
    parser->replaceEntities = 0;
    parser->loadsubset = 0;
    parser->validate = 0;
    xmlParseDocument(parser.get());
    // The document moves into an XmlDocument before any check, so it is freed if raiseParseError
    // throws; clearing myDoc keeps the context from holding it.
    XmlDocument document(parser->myDoc);
    parser->myDoc = nullptr;
    // A parse can yield a document and still fail; an entity declaration that stopped the parser,
    // for example, is recorded only in the scope, so collected errors are checked too.
    if (document.isNull() || !parser->wellFormed || !parser->nsWellFormed || scope.hasErrors())
        raiseParseError(scope, parser->errNo);
    // Only file parses pass a url; set on the document node, it becomes the document's URL and the
    // base for relative references.
    if (!url.empty()) xmlNodeSetBase(reinterpret_cast<xmlNode*>(document.handle()), xml(url.c_str()));
    return document;
}

XmlDocument parseText(std::string_view text, bool cdataAsText)
{
    if (text.empty()) throw XmlParseError("Document is empty", XML_ERR_DOCUMENT_EMPTY);
    // libxml2 takes the length as an int, so longer text cannot be handed to it and is reported
    // like running out of memory.
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        throw XmlParseError("Document is too large", XML_ERR_NO_MEMORY, true);
    XmlErrorScope scope;
    return parseWith(xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())), scope, {}, cdataAsText);
}

int appendToString(void* context, const char* data, int length)
{
    static_cast<std::string*>(context)->append(data, static_cast<std::size_t>(length));
    return length;
}

[[noreturn]] void raiseReadError(const std::filesystem::path& file, int error)
{
    std::string text = "Cannot read file \"" + file.string() + "\"";
    if (error != 0) text += std::string(": ") + std::strerror(error);
    throw XmlParseError(text, XML_IO_LOAD_ERROR);
}

// The parser pulls the file in pieces: libxml2's parser over memory would first copy
// the whole text, so a file read whole would be held twice while it is parsed.
int readStream(void* context, char* buffer, int length)
{
    auto& stream = *static_cast<std::istream*>(context);
    stream.read(buffer, length);
    // A short last read sets only eof and fail, so gcount gives the remaining bytes and 0 ends the
    // input; only bad() counts as an error.
    return stream.bad() ? -1 : static_cast<int>(stream.gcount());
}

int closeNothing(void*)
{
    return 0;
}

XmlDocument parseStream(std::ifstream& stream, const std::filesystem::path& file)
{
    // peek reads the first byte, so an empty file is reported as empty rather than as a parse
    // error; bad() here means the read itself failed.
    if (stream.peek() == std::ifstream::traits_type::eof()) {
        if (stream.bad()) raiseReadError(file, 0);
        throw XmlParseError("Document is empty", XML_ERR_DOCUMENT_EMPTY);
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size > static_cast<std::uintmax_t>(INT_MAX))
        throw XmlParseError("Document is too large", XML_ERR_NO_MEMORY, true);
    XmlErrorScope scope;
    xmlParserCtxt* parser = xmlCreateIOParserCtxt(nullptr, nullptr, &readStream, &closeNothing, &stream,
                                                  XML_CHAR_ENCODING_NONE);
    // A read failure is reported as such even when parsing failed too, since the parser then saw
    // only part of the text.
    try {
        XmlDocument document = parseWith(parser, scope, file.string(), false);
        if (stream.bad()) raiseReadError(file, 0);
        return document;
    } catch (const XmlParseError&) {
        if (stream.bad()) raiseReadError(file, 0);
        throw;
    }
}

}  // namespace

void XmlDocument::Deleter::operator()(_xmlDoc* document) const
{
    xmlFreeDoc(document);
}

XmlDocument XmlDocument::parse(std::string_view text, bool cdataAsText)
{
    return parseText(text, cdataAsText);
}

XmlDocument XmlDocument::parseFile(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) raiseReadError(file, errno);
    return parseStream(stream, file);
}

XmlDocument XmlDocument::createWithRoot(std::string_view rootName)
{
    initialiseXmlLibraries();
    XmlDocument document(xmlNewDoc(xml("1.0")));
    if (document.isNull()) throw OutOfMemoryError();
    const std::string name(rootName);
    xmlNode* root = xmlNewDocNode(document.handle(), nullptr, xml(name.c_str()), nullptr);
    if (root == nullptr) throw OutOfMemoryError();
    xmlDocSetRootElement(document.handle(), root);
    return document;
}

XmlNode XmlDocument::root() const
{
    return XmlNode(document_ ? xmlDocGetRootElement(document_.get()) : nullptr);
}

XmlDocument XmlDocument::clone() const
{
    if (!document_) return {};
    // The 1 asks for a recursive copy, so the clone shares no nodes with the original.
    XmlDocument copy(xmlCopyDoc(document_.get(), 1));
    if (copy.isNull()) throw OutOfMemoryError();
    return copy;
}

std::string XmlDocument::toString(bool indent) const
{
    std::string text = kDeclaration;
    if (!document_) return text;
    XmlErrorScope scope;
    const int options = XML_SAVE_NO_DECL | (indent ? XML_SAVE_FORMAT : 0);
    xmlSaveCtxt* save = xmlSaveToIO(&appendToString, nullptr, &text, "UTF-8", options);
    if (save == nullptr) throw OutOfMemoryError();
    const long written = xmlSaveDoc(save, document_.get());
    // Closing flushes any buffered output into text, so it must come before text is returned.
    xmlSaveClose(save);
    if (written < 0) throw Error("XML document cannot be serialised: " + scope.errorText());
    return text;
}

void XmlDocument::saveToFile(const std::filesystem::path& file, bool indent) const
{
    // The whole text is built before the file is touched, so a serialisation error leaves the file
    // alone.
    writeFileAtomically(file, toString(indent));
}

}  // namespace ovidat::common
