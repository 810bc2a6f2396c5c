/*
 * Wraps a libxml2 XPath context over one document and caches compiled expressions by their text.
 * Every query goes through evaluate, which takes the compiled form from compiled and runs it from
 * the given node, the object's own node or the document. The typed methods read the result and
 * free it through ObjectPtr. During compiling and evaluating, an XmlErrorScope sits in the
 * context's userData, where the context's error handler delivers messages. The context and the
 * cached expressions are freed together in release, which the destructor and move assignment call.
 */
#include "common/XPath.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "common/Errors.h"
#include "common/XmlDocument.h"
#include "common/XmlErrorScope.h"

namespace ovidat::common {
namespace {

// Dynamic expressions (with values written into them) must not grow the cache without end.
constexpr std::size_t kCacheLimit = 256;

// Lets ObjectPtr free an evaluation result with xmlXPathFreeObject on every path, including when
// nodesOf throws.
struct ObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using ObjectPtr = std::unique_ptr<xmlXPathObject, ObjectDeleter>;

const xmlChar* xml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

[[noreturn]] void raiseXPathError(std::string_view expression, const XmlErrorScope& scope)
{
    std::string reason = scope.errorText();
    // When nothing was collected the reason falls back to a fixed text, so the message never ends
    // in a bare colon.
    if (reason.empty()) reason = "evaluation failed";
    throw Error("XPath expression \"" + std::string(expression) + "\": " + reason);
}

std::vector<XmlNode> nodesOf(const xmlXPathObject* object, std::string_view expression)
{
    // Only node-set results qualify; a number, string or boolean result such as count(//a) raises
    // Error, and a null set yields an empty vector.
    if (object->type != XPATH_NODESET)
        throw Error("XPath expression \"" + std::string(expression) + "\" does not select nodes");
    std::vector<XmlNode> nodes;
    const xmlNodeSet* set = object->nodesetval;
    if (set == nullptr) return nodes;
    nodes.reserve(static_cast<std::size_t>(set->nodeNr));
    for (int i = 0; i < set->nodeNr; ++i) {
        xmlNode* node = set->nodeTab[i];
        // Namespace nodes are copies owned by the result; documents are not nodes of ours.
        if (node->type == XML_NAMESPACE_DECL || node->type == XML_DOCUMENT_NODE) continue;
        nodes.emplace_back(node);
    }
    return nodes;
}

}  // namespace

XPath::XPath(const XmlDocument& document) : XPath(document.handle(), XmlNode()) {}

// The null check sits inside the delegation because a delegating constructor cannot run code
// before its target; a null node never reaches handle().
XPath::XPath(XmlNode context)
    : XPath(context ? context.handle()->doc : throw std::logic_error("XPath over a null node"), context)
{
}

XPath::XPath(_xmlDoc* document, XmlNode context) : defaultNode_(context)
{
    if (document == nullptr) throw std::logic_error("XPath over an empty document");
    initialiseXmlLibraries();
    context_ = xmlXPathNewContext(document);
    if (context_ == nullptr) throw OutOfMemoryError();
    // Errors of this context go to structuredHandler with context_->userData as its scope;
    // userData is null outside compiled and evaluate, and the handler ignores a null scope.
    context_->error = &XmlErrorScope::structuredHandler;
}

XPath::~XPath()
{
    release();
}

// The source is left with no context and an empty cache, so its destructor frees nothing that now
// belongs here.
XPath::XPath(XPath&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      defaultNode_(other.defaultNode_),
      cache_(std::move(other.cache_))
{
    other.cache_.clear();
}

XPath& XPath::operator=(XPath&& other) noexcept
{
    if (this != &other) {
        release();
        context_ = std::exchange(other.context_, nullptr);
        defaultNode_ = other.defaultNode_;
        cache_ = std::move(other.cache_);
        other.cache_.clear();
    }
    return *this;
}

void XPath::release()
{
    for (auto& entry : cache_) xmlXPathFreeCompExpr(entry.second);
    cache_.clear();
    if (context_ != nullptr) xmlXPathFreeContext(context_);
    context_ = nullptr;
}

void XPath::registerNamespace(const std::string& prefix, const std::string& uri)
{
    if (xmlXPathRegisterNs(context_, xml(prefix), xml(uri)) != 0)
        throw Error("XPath namespace prefix \"" + prefix + "\" cannot be registered");
}

_xmlXPathCompExpr* XPath::compiled(std::string_view expression)
{
    // std::less<> lets the string_view search the std::string keys without building a string; a
    // hit skips compilation.
    if (auto found = cache_.find(expression); found != cache_.end()) return found->second;
    XmlErrorScope scope;
    context_->userData = &scope;
    const std::string text(expression);
    xmlXPathCompExpr* expr = xmlXPathCtxtCompile(context_, xml(text));
    context_->userData = nullptr;
    if (expr == nullptr) raiseXPathError(expression, scope);
    // At the limit the whole cache is emptied rather than one entry evicted, so the 257th distinct
    // expression starts a fresh cache holding only itself.
    if (cache_.size() >= kCacheLimit) {
        for (auto& entry : cache_) xmlXPathFreeCompExpr(entry.second);
        cache_.clear();
    }
    cache_.emplace(text, expr);
    return expr;
}

_xmlXPathObject* XPath::evaluate(std::string_view expression, XmlNode context)
{
    xmlXPathCompExpr* expr = compiled(expression);
    // An explicit node wins, then the object's own node; for a document object the document itself
    // is the context, cast because libxml2 takes an xmlNode pointer.
    XmlNode node = context ? context : defaultNode_;
    context_->node = node ? node.handle() : reinterpret_cast<xmlNode*>(context_->doc);
    XmlErrorScope scope;
    context_->userData = &scope;
    xmlXPathObject* result = xmlXPathCompiledEval(expr, context_);
    // userData is cleared before raising, so the context never keeps a pointer to the scope once
    // that scope is destroyed.
    context_->userData = nullptr;
    if (result == nullptr) raiseXPathError(expression, scope);
    return result;
}

std::vector<XmlNode> XPath::selectNodes(std::string_view expression, XmlNode context)
{
    const ObjectPtr result(evaluate(expression, context));
    return nodesOf(result.get(), expression);
}

XmlNode XPath::selectNode(std::string_view expression, XmlNode context)
{
    const ObjectPtr result(evaluate(expression, context));
    const std::vector<XmlNode> nodes = nodesOf(result.get(), expression);
    return nodes.empty() ? XmlNode() : nodes.front();
}

std::string XPath::evaluateString(std::string_view expression, XmlNode context)
{
    const ObjectPtr result(evaluate(expression, context));
    // XPath string() rules: a node set gives its first node's string value and an empty set an
    // empty string; libxml2's copy is freed once copied into value.
    xmlChar* text = xmlXPathCastToString(result.get());
    if (text == nullptr) throw OutOfMemoryError();
    std::string value(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

double XPath::evaluateNumber(std::string_view expression, XmlNode context)
{
    const ObjectPtr result(evaluate(expression, context));
    // XPath number() rules apply, so non-numeric text or an empty node set yields NaN rather than
    // an error.
    return xmlXPathCastToNumber(result.get());
}

bool XPath::evaluateBoolean(std::string_view expression, XmlNode context)
{
    const ObjectPtr result(evaluate(expression, context));
    return xmlXPathCastToBoolean(result.get()) != 0;
}

std::vector<XmlNode> XPath::select(const XmlDocument& document, std::string_view expression)
{
    // Each one-off call builds and frees its own XPath, so nothing is cached between calls.
    return XPath(document).selectNodes(expression);
}

std::vector<XmlNode> XPath::select(XmlNode context, std::string_view expression)
{
    return XPath(context).selectNodes(expression);
}

XmlNode XPath::selectSingle(const XmlDocument& document, std::string_view expression)
{
    return XPath(document).selectNode(expression);
}

XmlNode XPath::selectSingle(XmlNode context, std::string_view expression)
{
    return XPath(context).selectNode(expression);
}

std::string XPath::stringValue(const XmlDocument& document, std::string_view expression)
{
    return XPath(document).evaluateString(expression);
}

std::string XPath::stringValue(XmlNode context, std::string_view expression)
{
    return XPath(context).evaluateString(expression);
}

}  // namespace ovidat::common
