#pragma once

// Fast, allocation-free walking of libxml2 element nodes for the template
// projections and the template builder. Internal to the templates subsystem.

#include <libxml/tree.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ovidat::templates::xmlwalk {

inline bool isElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

inline const xmlNode* firstElement(const xmlNode* parent, const char* name)
{
    if (parent == nullptr) return nullptr;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (isElement(child, name)) return child;
    return nullptr;
}

// Calls f(child) for every child element of `parent` with the given name, in document order.
template <class F>
void forEachElement(const xmlNode* parent, const char* name, F&& f)
{
    if (parent == nullptr) return;
    for (const xmlNode* child = parent->children; child != nullptr; child = child->next)
        if (isElement(child, name)) f(child);
}

// Calls f(item) for every `row` item of every container element `container` under `parent`.
template <class F>
void forEachRow(const xmlNode* parent, const char* container, F&& f)
{
    forEachElement(parent, container, [&f](const xmlNode* list) { forEachElement(list, "row", f); });
}

// The attributes of one element, read once; values are views into the document.
class NodeAttributes {
public:
    explicit NodeAttributes(const xmlNode* node)
    {
        for (const xmlAttr* attr = node->properties; attr != nullptr && count_ < kMax; attr = attr->next) {
            names_[count_] = reinterpret_cast<const char*>(attr->name);
            values_[count_] = valueOf(attr);
            ++count_;
        }
    }
    NodeAttributes(const NodeAttributes&) = delete;
    NodeAttributes& operator=(const NodeAttributes&) = delete;

    // The attribute's text; empty when absent.
    std::string_view get(const char* name) const
    {
        for (std::size_t i = 0; i < count_; ++i)
            if (std::strcmp(names_[i], name) == 0) return values_[i];
        return {};
    }
    bool has(const char* name) const
    {
        for (std::size_t i = 0; i < count_; ++i)
            if (std::strcmp(names_[i], name) == 0) return true;
        return false;
    }

private:
    static constexpr std::size_t kMax = 32;

    std::string_view valueOf(const xmlAttr* attr)
    {
        const xmlNode* text = attr->children;
        if (text == nullptr) return {};
        if (text->next == nullptr && text->type == XML_TEXT_NODE && text->content != nullptr)
            return reinterpret_cast<const char*>(text->content);
        // Values made of several nodes (entity references) are joined once.
        xmlChar* joined = xmlNodeListGetString(attr->doc, text, 1);
        if (owned_.empty()) owned_.reserve(kMax);  // views below must not move
        owned_.emplace_back(joined == nullptr ? "" : reinterpret_cast<const char*>(joined));
        xmlFree(joined);
        return owned_.back();
    }

    std::array<const char*, kMax> names_{};
    std::array<std::string_view, kMax> values_{};
    std::vector<std::string> owned_;
    std::size_t count_ = 0;
};

}  // namespace ovidat::templates::xmlwalk
