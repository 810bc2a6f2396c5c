#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/FlatIndex.h"

namespace ovidat::templates {
struct TTAVRO_Row;
}

namespace ovidat::reports {

// The report rows that lines of reference blocks were taken into, by the texts of
// the line that decide the row: template row, position code, unit code and whether
// the graph brings its own unit. The row of such a line, and the notes it gets,
// depend on nothing else, so a line whose texts were seen before needs neither the
// position lookup nor the row merge: the report row found then is the row now.
//
// Large files repeat the same sequence of positions graph after graph (or give the
// cells of one row together), so every entry remembers the entry that followed it
// last time, and that one is tried first (then the one after it, the same entry
// again and the next one remembered): most lines are answered by a comparison of
// texts, without a hash lookup.
class ReferenceLineCache {
public:
    struct Key {
        const templates::TTAVRO_Row* row;
        std::string_view codeRef;
        std::string_view codeUom;
        bool graphUnit;
    };
    struct Found {
        std::uint32_t rowIndex;  // in the report rows
        std::string_view note;   // the line's protocol note; empty for none
    };

    // The row of a line with this key, if one was remembered; Found::rowIndex is kNone otherwise.
    Found find(const Key& key);
    // anyGraphUnit: the line gives the same row and note whether the graph brings a unit
    // or not (a position with fewer than two units), so the entry answers both.
    void remember(const Key& key, std::uint32_t rowIndex, std::string_view note, bool anyGraphUnit);
    void clear();

    static constexpr std::uint32_t kNone = FlatIndex::kNone;

private:
    struct Entry {
        const templates::TTAVRO_Row* row;
        std::uint32_t textStart;  // codeRef, then codeUom, in texts_
        std::uint16_t refSize;
        std::uint16_t uomSize;
        std::uint32_t rowIndex;
        std::uint32_t next;  // the entry found after this one last time; kNone at first
        std::uint16_t note;  // index in notes_
        bool graphUnit;
        bool anyGraphUnit;
    };

    static std::uint64_t hashOf(const Key& key);
    bool matches(const Entry& entry, const Key& key) const;
    Found answer(std::size_t index);

    std::vector<Entry> entries_;
    std::string texts_;
    std::vector<std::string> notes_{std::string()};
    FlatIndex index_;
    std::size_t last_ = kNone;  // the entry found last
};

}  // namespace ovidat::reports
