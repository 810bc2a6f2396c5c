#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Decimal.h"

namespace ovidat::controls {

// The display map of one formula: item number -> the text shown for a constant or a
// template object. Constants keep the text of the document; objects keep their value,
// turned into text (in parentheses when negative) only when the formula is rendered.
class TDisplayMap {
public:
    void clear() { entries_.clear(); }
    void setText(std::int32_t item, std::string text);
    void setValue(std::int32_t item, const common::Decimal& value);
    // The display text of an item; false when the map has none.
    bool text(std::int32_t item, std::string& out) const;
    bool contains(std::int32_t item) const { return find(item) != nullptr; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::int32_t item = 0;
        bool isText = false;
        std::string text;
        common::Decimal value;
    };
    Entry& slot(std::int32_t item);
    const Entry* find(std::int32_t item) const;

    std::vector<Entry> entries_;
};

}  // namespace ovidat::controls
