/*
 * Wraps libxml2 nodes in the XmlNode handle and its child iterators, with helpers that convert
 * between xmlChar and std::string, walk sibling lists to the next element, and look up attributes
 * by local name. Reads through a null handle or a non-element give empty values. Changing
 * operations first pass requireNode or requireElement, which throw std::logic_error, and
 * checkedAlloc turns a null libxml2 allocation into OutOfMemoryError. ChildRange hands
 * ChildIterator a pointer to its own name string, so an iterator is usable only while the range
 * that made it lives.
 */
#include "common/XmlNode.h"

#include <libxml/tree.h>

#include <charconv>
#include <limits>
#include <stdexcept>

#include "common/Errors.h"

namespace ovidat::common {
namespace {

// The pointer is valid only while the std::string lives; call sites pass a temporary, which lasts
// to the end of the full expression and so covers the libxml2 call.
const xmlChar* xml(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// A null libxml2 string reads as an empty view, so callers need not check names or contents for
// null.
std::string_view view(const xmlChar* text)
{
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Takes ownership of a string libxml2 allocated: it copies the text into a std::string and frees
// the original. Null yields an empty string.
std::string takeString(xmlChar* text)
{
    if (text == nullptr) return {};
    std::string result(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

bool isElementNode(const xmlNode* node)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE;
}

// A null name means no filter, so every element matches. Names compare with the local name only,
// so a prefix or namespace never takes part.
bool hasName(const xmlNode* node, const std::string* name)
{
    return name == nullptr || view(node->name) == *name;
}

// The first element from `node` on (inclusive) whose name matches.
xmlNode* elementFrom(xmlNode* node, const std::string* name)
{
    while (node != nullptr && !(isElementNode(node) && hasName(node, name))) node = node->next;
    return node;
}

// Matches by local name in document order. If two attributes in different namespaces share a local
// name, the first one wins. Null and non-element nodes have no attributes.
xmlAttr* findAttribute(const xmlNode* node, std::string_view name)
{
    if (!isElementNode(node)) return nullptr;
    for (xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next)
        if (view(attr->name) == name) return attr;
    return nullptr;
}

// This guard and requireElement below throw std::logic_error naming the operation, e.g.
// "XmlNode::setText on a null node".
xmlNode* requireNode(xmlNode* node, const char* operation)
{
    if (node == nullptr) throw std::logic_error(std::string("XmlNode::") + operation + " on a null node");
    return node;
}

xmlNode* requireElement(xmlNode* node, const char* operation)
{
    if (!isElementNode(requireNode(node, operation)))
        throw std::logic_error(std::string("XmlNode::") + operation + " needs an element");
    return node;
}

xmlNode* checkedAlloc(xmlNode* node)
{
    if (node == nullptr) throw OutOfMemoryError();
    return node;
}

}  // namespace

bool XmlNode::isElement() const
{
    return isElementNode(node_);
}

std::string_view XmlNode::name() const
{
    return node_ != nullptr ? view(node_->name) : std::string_view();
}

std::string_view XmlNode::namespaceUri() const
{
    if (node_ == nullptr) return {};
    // Attribute nodes are read through xmlAttr, the struct libxml2 uses for them; other
    // non-element nodes report no namespace.
    if (node_->type == XML_ATTRIBUTE_NODE) {
        const auto* attr = reinterpret_cast<const xmlAttr*>(node_);
        return attr->ns != nullptr ? view(attr->ns->href) : std::string_view();
    }
    return isElementNode(node_) && node_->ns != nullptr ? view(node_->ns->href) : std::string_view();
}

int XmlNode::line() const
{
    return node_ != nullptr ? static_cast<int>(xmlGetLineNo(node_)) : 0;
}

bool XmlNode::hasAttribute(std::string_view name) const
{
    return findAttribute(node_, name) != nullptr;
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const
{
    const xmlAttr* attr = findAttribute(node_, name);
    if (attr == nullptr) return std::nullopt;
    // The value is stored as a child node list. No children means an empty value, not a missing
    // attribute.
    const xmlNode* value = attr->children;
    if (value == nullptr) return std::string();
    // The usual case, a single text child, is read in place.
    if (value->next == nullptr && value->type == XML_TEXT_NODE) return std::string(view(value->content));
    // With several children, e.g. text mixed with entity references, libxml2 joins them with
    // entities substituted (third argument 1). takeString frees the buffer it allocates.
    return takeString(xmlNodeListGetString(node_->doc, value, 1));
}

std::string XmlNode::attribute(std::string_view name, std::string_view fallback) const
{
    auto value = attribute(name);
    // The fallback is used only when the attribute is absent, so an empty attribute returns an
    // empty string.
    return value ? std::move(*value) : std::string(fallback);
}

std::int64_t XmlNode::attributeInt(std::string_view name, std::int64_t fallback) const
{
    const auto value = attribute(name);
    if (!value) return fallback;
    // Only spaces are trimmed, not tabs or newlines. " 42 " gives 42. "4 2", "+42", "42.0", an
    // all-space value or a number beyond the int64 range gives fallback.
    std::string_view digits = *value;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return fallback;
    return result;
}

void XmlNode::setAttribute(std::string_view name, std::string_view value)
{
    // xmlSetProp replaces an attribute of the same name or adds a new one. A null return is
    // treated as an allocation failure.
    requireElement(node_, "setAttribute");
    // xmlSetProp stores the value literally; markup characters are escaped when saved.
    if (xmlSetProp(node_, xml(std::string(name)), xml(std::string(value))) == nullptr) throw OutOfMemoryError();
}

void XmlNode::removeAttribute(std::string_view name)
{
    // A missing attribute makes this a no-op. A null or non-element handle still throws, because
    // the check runs first.
    if (xmlAttr* attr = findAttribute(requireElement(node_, "removeAttribute"), name)) xmlRemoveProp(attr);
}

std::string XmlNode::text() const
{
    // The content of the node and its descendants is copied out, and libxml2's buffer is freed.
    return node_ != nullptr ? takeString(xmlNodeGetContent(node_)) : std::string();
}

void XmlNode::setText(std::string_view text)
{
    requireNode(node_, "setText");
    // libxml2 takes the length as an int, so text longer than INT_MAX is reported as
    // OutOfMemoryError rather than truncated.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw OutOfMemoryError();
    const auto length = static_cast<int>(text.size());
    const auto* data = reinterpret_cast<const xmlChar*>(text.data());
    // Text, CDATA and comment nodes take the text as their own content. Any other non-element type
    // throws.
    if (!isElementNode(node_)) {
        if (node_->type != XML_TEXT_NODE && node_->type != XML_CDATA_SECTION_NODE && node_->type != XML_COMMENT_NODE)
            throw std::logic_error("XmlNode::setText needs an element or a text node");
        xmlNodeSetContentLen(node_, data, length);
        return;
    }
    // Every child, elements included, is unlinked and freed. next is saved first because freeing
    // the child invalidates it. Handles to those children dangle afterwards.
    xmlNode* child = node_->children;
    while (child != nullptr) {
        xmlNode* next = child->next;
        xmlUnlinkNode(child);
        xmlFreeNode(child);
        child = next;
    }
    // Empty text leaves the element with no children rather than an empty text node. The node is
    // built from raw characters, so "<" is stored literally.
    if (!text.empty()) xmlAddChild(node_, checkedAlloc(xmlNewDocTextLen(node_->doc, data, length)));
}

XmlNode XmlNode::parent() const
{
    // The parent is returned only when it is an element, so the document node above the root reads
    // as a null handle.
    return XmlNode(node_ != nullptr && isElementNode(node_->parent) ? node_->parent : nullptr);
}

XmlNode XmlNode::nextSibling() const
{
    // Skips text, comments and other non-element siblings. Past the last element the result is
    // null.
    return XmlNode(node_ != nullptr ? elementFrom(node_->next, nullptr) : nullptr);
}

XmlNode XmlNode::nextSibling(std::string_view name) const
{
    const std::string wanted(name);
    // wanted only needs to live for this call, because elementFrom does not keep the pointer.
    return XmlNode(node_ != nullptr ? elementFrom(node_->next, &wanted) : nullptr);
}

XmlNode XmlNode::firstChild() const
{
    return XmlNode(isElementNode(node_) ? elementFrom(node_->children, nullptr) : nullptr);
}

XmlNode XmlNode::firstChild(std::string_view name) const
{
    const std::string wanted(name);
    return XmlNode(isElementNode(node_) ? elementFrom(node_->children, &wanted) : nullptr);
}

XmlNode::ChildRange XmlNode::children() const
{
    return ChildRange(isElementNode(node_) ? node_ : nullptr, std::nullopt);
}

XmlNode::ChildRange XmlNode::children(std::string_view name) const
{
    // The range stores its own copy of the name, so the caller's view may die before iteration. A
    // non-element gives a null parent and so an empty range.
    return ChildRange(isElementNode(node_) ? node_ : nullptr, std::string(name));
}

XmlNode XmlNode::appendChild(std::string_view name)
{
    requireElement(node_, "appendChild");
    // The child takes this element's document and namespace, so under a default namespace it stays
    // in that namespace.
    xmlNode* child = checkedAlloc(xmlNewDocNode(node_->doc, node_->ns, xml(std::string(name)), nullptr));
    xmlAddChild(node_, child);
    return XmlNode(child);
}

XmlNode XmlNode::appendChild(std::string_view name, std::string_view text)
{
    XmlNode child = appendChild(name);
    child.setText(text);
    return child;
}

XmlNode XmlNode::appendCopy(XmlNode source)
{
    requireElement(node_, "appendCopy");
    requireNode(source.node_, "appendCopy");
    // Deep copy (flag 1) made in this element's document, so a node from another document can be
    // appended.
    xmlNode* copy = checkedAlloc(xmlDocCopyNode(source.node_, node_->doc, 1));
    // Adjacent text merges into the existing text node, which then stands for the copy.
    xmlNode* added = xmlAddChild(node_, copy);
    // When xmlAddChild refuses the node it returns null. The copy then belongs to no tree, so it
    // is freed before throwing.
    if (added == nullptr) {
        xmlFreeNode(copy);
        throw std::logic_error("XmlNode::appendCopy: the node cannot be added here");
    }
    return XmlNode(added);
}

void XmlNode::remove()
{
    requireNode(node_, "remove");
    // Unlinking first detaches the node from its parent and siblings, so freeing it leaves them no
    // pointer to freed memory. Only this handle is cleared.
    xmlUnlinkNode(node_);
    xmlFreeNode(node_);
    node_ = nullptr;
}

// Starts at the first match at or after node, so a new iterator already points to a match. A null
// node gives the end iterator.
XmlNode::ChildIterator::ChildIterator(_xmlNode* node, const std::string* name)
    : node_(elementFrom(node, name)), name_(name)
{
}

XmlNode::ChildIterator& XmlNode::ChildIterator::operator++()
{
    // Advancing an end iterator leaves it at end.
    if (node_ != nullptr) node_ = elementFrom(node_->next, name_);
    return *this;
}

XmlNode::ChildIterator XmlNode::ChildIterator::operator++(int)
{
    ChildIterator previous = *this;
    ++*this;
    return previous;
}

XmlNode::ChildIterator XmlNode::ChildRange::begin() const
{
    // The name pointer is read again on every increment, so this range must outlive the iterators
    // it returns.
    return parent_ != nullptr ? ChildIterator(parent_->children, name_ ? &*name_ : nullptr) : ChildIterator();
}

}  // namespace ovidat::common
