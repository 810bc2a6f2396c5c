#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace ovidat::reports {

// Mixes 64-bit values into a well-spread hash (splitmix64 finaliser).
constexpr std::uint64_t mixHash(std::uint64_t value)
{
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    value ^= value >> 31;
    return value;
}

constexpr std::uint64_t combineHash(std::uint64_t seed, std::int64_t value)
{
    return mixHash(seed ^ (static_cast<std::uint64_t>(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)));
}

// An open-addressing hash of record numbers kept beside the records it indexes:
// the records stay in their own contiguous vector, the index holds only the
// number of each record and its hash (8 bytes a slot). Equality is decided by
// the caller, who reads the records. Linear probing, at most half full,
// deletion by backward shift (no tombstones).
class FlatIndex {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    void clear()
    {
        slots_.clear();
        count_ = 0;
    }
    std::size_t size() const { return count_; }
    void reserve(std::size_t count)
    {
        if (count * 2 > slots_.size()) rehash(capacityFor(count));
    }

    // The first stored record with this hash for which same(record) holds, kNone when none.
    template <class Same>
    std::uint32_t find(std::uint64_t hash, Same same) const
    {
        if (slots_.empty()) return kNone;
        const std::uint32_t h = fold(hash);
        for (std::size_t i = h & mask(); slots_[i].record != kNone; i = (i + 1) & mask())
            if (slots_[i].hash == h && same(slots_[i].record)) return slots_[i].record;
        return kNone;
    }

    // Calls visit(record) for every stored record with this hash value (callers filter).
    template <class Visit>
    void forEachCandidate(std::uint64_t hash, Visit visit) const
    {
        if (slots_.empty()) return;
        const std::uint32_t h = fold(hash);
        for (std::size_t i = h & mask(); slots_[i].record != kNone; i = (i + 1) & mask())
            if (slots_[i].hash == h) visit(slots_[i].record);
    }

    // Adds a record number; the caller has made sure no equal record is stored when keys are unique.
    void insert(std::uint64_t hash, std::uint32_t record)
    {
        if ((count_ + 1) * 2 > slots_.size()) rehash(capacityFor(count_ + 1));
        const std::uint32_t h = fold(hash);
        std::size_t i = h & mask();
        while (slots_[i].record != kNone) i = (i + 1) & mask();
        slots_[i] = {h, record};
        ++count_;
    }

    // find() and, when nothing is found, insert() of `record`, in one probe: the first
    // stored record for which same(record) holds, or kNone once `record` is added.
    template <class Same>
    std::uint32_t findOrInsert(std::uint64_t hash, std::uint32_t record, Same same)
    {
        if ((count_ + 1) * 2 > slots_.size()) rehash(capacityFor(count_ + 1));
        const std::uint32_t h = fold(hash);
        std::size_t i = h & mask();
        for (; slots_[i].record != kNone; i = (i + 1) & mask())
            if (slots_[i].hash == h && same(slots_[i].record)) return slots_[i].record;
        slots_[i] = {h, record};
        ++count_;
        return kNone;
    }

    // Removes the slot of a record number stored under this hash; false when absent.
    bool erase(std::uint64_t hash, std::uint32_t record)
    {
        if (slots_.empty()) return false;
        const std::uint32_t h = fold(hash);
        std::size_t i = h & mask();
        for (; slots_[i].record != record; i = (i + 1) & mask())
            if (slots_[i].record == kNone) return false;
        shiftBack(i);
        --count_;
        return true;
    }

    // Replaces the record number of a slot (records renumbered by the owner).
    void renumber(std::uint64_t hash, std::uint32_t from, std::uint32_t to)
    {
        const std::uint32_t h = fold(hash);
        for (std::size_t i = h & mask(); slots_[i].record != kNone; i = (i + 1) & mask()) {
            if (slots_[i].record == from) {
                slots_[i].record = to;
                return;
            }
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t record = kNone;
    };

    static std::uint32_t fold(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }
    static std::size_t capacityFor(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < count * 2) capacity *= 2;
        return capacity;
    }
    std::size_t mask() const { return slots_.size() - 1; }

    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.record == kNone) continue;
            std::size_t i = slot.hash & mask();
            while (slots_[i].record != kNone) i = (i + 1) & mask();
            slots_[i] = slot;
        }
    }

    // Backward-shift deletion keeps every probe chain unbroken.
    void shiftBack(std::size_t hole)
    {
        std::size_t i = hole;
        for (;;) {
            i = (i + 1) & mask();
            if (slots_[i].record == kNone) break;
            const std::size_t home = slots_[i].hash & mask();
            const bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
            if (movable) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = Slot{};
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace ovidat::reports
