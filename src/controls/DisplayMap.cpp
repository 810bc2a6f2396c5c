/*
 * Keeps the display entries in a vector searched linearly by item number. slot finds an item's
 * entry or appends a new one, so a later setText or setValue overwrites an earlier entry of either
 * kind for the same item. text turns a stored value into text only when it is read.
 */
#include "controls/DisplayMap.h"

#include "controls/ControlTexts.h"

namespace ovidat::controls {

TDisplayMap::Entry& TDisplayMap::slot(std::int32_t item)
{
    for (Entry& e : entries_)
        if (e.item == item) return e;
    Entry& e = entries_.emplace_back();
    e.item = item;
    return e;
}

const TDisplayMap::Entry* TDisplayMap::find(std::int32_t item) const
{
    for (const Entry& e : entries_)
        if (e.item == item) return &e;
    return nullptr;
}

void TDisplayMap::setText(std::int32_t item, std::string text)
{
    Entry& e = slot(item);
    e.isText = true;
    e.text = std::move(text);
}

void TDisplayMap::setValue(std::int32_t item, const common::Decimal& value)
{
    Entry& e = slot(item);
    e.isText = false;
    e.value = value;
}

bool TDisplayMap::text(std::int32_t item, std::string& out) const
{
    const Entry* e = find(item);
    if (e == nullptr) return false;
    // A value entry is formatted by valueText on each call, so a negative value comes out in
    // parentheses here rather than when it was stored.
    out = e->isText ? e->text : valueText(e->value);
    return true;
}

}  // namespace ovidat::controls
