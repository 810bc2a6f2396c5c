#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

struct _xmlNode;

namespace ovidat::common {

// A non-owning handle to a node of an XmlDocument: cheap to copy, valid while
// its document lives and the node has not been removed. A default handle is
// null; reading from a null handle yields empty values, changing it throws.
// Names are local names (without a namespace prefix).
class XmlNode {
public:
    class ChildIterator;
    class ChildRange;

    XmlNode() = default;
    explicit XmlNode(_xmlNode* node) : node_(node) {}

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const XmlNode& other) const = default;

    bool isElement() const;
    // The local name; the view lives as long as the node.
    std::string_view name() const;
    // The namespace URI of an element or attribute; empty when it has none.
    std::string_view namespaceUri() const;
    // Line of the node in the parsed text; 0 when it was built in memory.
    int line() const;

    bool hasAttribute(std::string_view name) const;
    std::optional<std::string> attribute(std::string_view name) const;
    std::string attribute(std::string_view name, std::string_view fallback) const;
    // The attribute as a whole decimal 64-bit number; fallback when missing or not a number.
    std::int64_t attributeInt(std::string_view name, std::int64_t fallback) const;
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::string_view name);

    // The text of the node and all its descendants.
    std::string text() const;
    // Replaces the children by one text node holding the text literally.
    void setText(std::string_view text);

    XmlNode parent() const;
    XmlNode nextSibling() const;  // next element
    XmlNode nextSibling(std::string_view name) const;
    XmlNode firstChild() const;  // first element child
    XmlNode firstChild(std::string_view name) const;
    // Element children, optionally only those with the given name.
    ChildRange children() const;
    ChildRange children(std::string_view name) const;

    // Appends a new element (in the namespace of this element) and returns it.
    XmlNode appendChild(std::string_view name);
    XmlNode appendChild(std::string_view name, std::string_view text);
    // Appends a deep copy of a node of any document and returns the copy.
    XmlNode appendCopy(XmlNode source);
    // Unlinks and frees the node with its subtree; every handle to it dangles afterwards.
    void remove();

    _xmlNode* handle() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

class XmlNode::ChildIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = XmlNode;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = XmlNode;

    ChildIterator() = default;
    ChildIterator(_xmlNode* node, const std::string* name);

    XmlNode operator*() const { return XmlNode(node_); }
    ChildIterator& operator++();
    ChildIterator operator++(int);
    bool operator==(const ChildIterator& other) const { return node_ == other.node_; }

private:
    _xmlNode* node_ = nullptr;
    const std::string* name_ = nullptr;  // nullptr: every element
};

// Element children of one node; the range keeps the name it filters by.
class XmlNode::ChildRange {
public:
    ChildRange(_xmlNode* parent, std::optional<std::string> name) : parent_(parent), name_(std::move(name)) {}
    ChildIterator begin() const;
    ChildIterator end() const { return {}; }
    bool empty() const { return begin() == end(); }

private:
    _xmlNode* parent_;
    std::optional<std::string> name_;
};

}  // namespace ovidat::common
