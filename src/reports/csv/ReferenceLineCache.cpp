/*
 * Remembers the report row and note found for a line, per key of template row, position code, unit
 * code and graph unit. Entries are compact: their texts live in one shared buffer and their notes
 * are pooled. find tries the entries predicted by the next links before the hash index. Every hit
 * and every remember links the previously found entry to the current one, so the links follow the
 * order in which lines arrive.
 */
#include "reports/csv/ReferenceLineCache.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "reports/csv/TextEncoding.h"

namespace ovidat::reports {

namespace {

constexpr std::size_t kMaxText = std::numeric_limits<std::uint16_t>::max();

}  // namespace

std::uint64_t ReferenceLineCache::hashOf(const Key& key)
{
    // graphUnit stays out of the hash, because an entry made with anyGraphUnit must be found by
    // keys with either value; matches decides that.
    const std::hash<std::string_view> text;
    std::uint64_t value = mixHash(reinterpret_cast<std::uintptr_t>(key.row));
    value = combineHash(value, static_cast<std::int64_t>(text(key.codeRef)));
    return combineHash(value, static_cast<std::int64_t>(text(key.codeUom)));
}

bool ReferenceLineCache::matches(const Entry& entry, const Key& key) const
{
    return entry.row == key.row && (entry.anyGraphUnit || entry.graphUnit == key.graphUnit) &&
           entry.refSize == key.codeRef.size() && entry.uomSize == key.codeUom.size() &&
           sameShortText(std::string_view(texts_).substr(entry.textStart, entry.refSize), key.codeRef) &&
           sameShortText(std::string_view(texts_).substr(entry.textStart + entry.refSize, entry.uomSize), key.codeUom);
}

ReferenceLineCache::Found ReferenceLineCache::answer(std::size_t index)
{
    // A repeat of the same entry leaves its link alone, so a run of equal lines does not break the
    // chain.
    if (last_ != kNone && last_ != index) entries_[last_].next = static_cast<std::uint32_t>(index);
    last_ = index;
    const Entry& entry = entries_[index];
    return Found{entry.rowIndex, notes_[entry.note]};
}

ReferenceLineCache::Found ReferenceLineCache::find(const Key& key)
{
    if (last_ != kNone) {
        const std::size_t next = entries_[last_].next;
        const std::size_t afterNext = next == kNone ? kNone : entries_[next].next;
        // last_ + 1 is the entry remembered right after the last one. kNone and guesses beyond the
        // entries fail the size test.
        for (const std::size_t guess : {next, afterNext, last_, last_ + 1})
            if (guess < entries_.size() && matches(entries_[guess], key)) return answer(guess);
    }
    const std::uint32_t at =
        index_.find(hashOf(key), [&](std::uint32_t record) { return matches(entries_[record], key); });
    if (at == FlatIndex::kNone) return Found{kNone, {}};
    return answer(at);
}

void ReferenceLineCache::remember(const Key& key, std::uint32_t rowIndex, std::string_view note, bool anyGraphUnit)
{
    // Lines that do not fit the compact entry simply go the long way every time.
    if (key.codeRef.size() > kMaxText || key.codeUom.size() > kMaxText || entries_.size() >= FlatIndex::kNone - 1 ||
        texts_.size() + key.codeRef.size() + key.codeUom.size() > std::numeric_limits<std::uint32_t>::max())
        return;
    // notes_[0] is the empty note, so a line without a note gets index 0 and adds no text.
    auto noteIndex = static_cast<std::size_t>(std::find(notes_.begin(), notes_.end(), note) - notes_.begin());
    if (noteIndex == notes_.size()) {
        if (notes_.size() > std::numeric_limits<std::uint16_t>::max()) return;
        notes_.emplace_back(note);
    }
    const auto textStart = static_cast<std::uint32_t>(texts_.size());
    texts_.append(key.codeRef);
    texts_.append(key.codeUom);
    index_.insert(hashOf(key), static_cast<std::uint32_t>(entries_.size()));
    entries_.push_back(Entry{key.row, textStart, static_cast<std::uint16_t>(key.codeRef.size()),
                             static_cast<std::uint16_t>(key.codeUom.size()), rowIndex, kNone,
                             static_cast<std::uint16_t>(noteIndex), key.graphUnit, anyGraphUnit});
    // Links the previously found entry to the new one and makes the new one the last found.
    answer(entries_.size() - 1);
}

void ReferenceLineCache::clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
    notes_.assign(1, std::string());
    index_.clear();
    last_ = kNone;
}

}  // namespace ovidat::reports
