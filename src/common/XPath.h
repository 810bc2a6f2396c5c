#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/XmlNode.h"

struct _xmlDoc;
struct _xmlXPathContext;
struct _xmlXPathCompExpr;
struct _xmlXPathObject;

namespace ovidat::common {

class XmlDocument;

// XPath 1.0 queries over one document. Expressions are compiled once and kept,
// so the same query over thousands of rows costs one compilation. Without an
// explicit context node, expressions are evaluated relative to the node the
// object was made for (the document for a document).
//
// An expression that cannot be compiled or evaluated raises ovidat::Error.
// One object is used by one thread at a time.
class XPath {
public:
    explicit XPath(const XmlDocument& document);
    explicit XPath(XmlNode context);
    ~XPath();
    XPath(XPath&& other) noexcept;
    XPath& operator=(XPath&& other) noexcept;
    XPath(const XPath&) = delete;
    XPath& operator=(const XPath&) = delete;

    void registerNamespace(const std::string& prefix, const std::string& uri);

    // Selected nodes in document order (elements, attributes, text...; namespace nodes are left out).
    std::vector<XmlNode> selectNodes(std::string_view expression, XmlNode context = {});
    // The first selected node, or a null node.
    XmlNode selectNode(std::string_view expression, XmlNode context = {});
    // The XPath string value of the result (of the first node for a node set).
    std::string evaluateString(std::string_view expression, XmlNode context = {});
    double evaluateNumber(std::string_view expression, XmlNode context = {});
    bool evaluateBoolean(std::string_view expression, XmlNode context = {});

    // One-off queries.
    static std::vector<XmlNode> select(const XmlDocument& document, std::string_view expression);
    static std::vector<XmlNode> select(XmlNode context, std::string_view expression);
    static XmlNode selectSingle(const XmlDocument& document, std::string_view expression);
    static XmlNode selectSingle(XmlNode context, std::string_view expression);
    static std::string stringValue(const XmlDocument& document, std::string_view expression);
    static std::string stringValue(XmlNode context, std::string_view expression);

private:
    XPath(_xmlDoc* document, XmlNode context);
    // The result object, owned by the caller; never nullptr.
    _xmlXPathObject* evaluate(std::string_view expression, XmlNode context);
    _xmlXPathCompExpr* compiled(std::string_view expression);
    void release();

    _xmlXPathContext* context_ = nullptr;
    XmlNode defaultNode_;
    std::map<std::string, _xmlXPathCompExpr*, std::less<>> cache_;
};

}  // namespace ovidat::common
