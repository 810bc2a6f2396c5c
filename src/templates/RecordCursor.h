#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "templates/AttributeValues.h"

namespace ovidat::templates {

// A cursor over one vector of records inside a shared, read-only data set: a current
// record, an optional range of record indices (master/detail links), an optional list of
// candidate indices and a filter. The visible records are always in ascending index
// order. Range, candidates and filter take effect at the next refresh().
template <class Record, class Data>
class RecordCursor {
public:
    using Records = std::vector<Record> Data::*;
    static constexpr std::uint32_t kNoRecord = std::numeric_limits<std::uint32_t>::max();

    explicit RecordCursor(Records records) : records_(records) {}
    virtual ~RecordCursor() = default;
    RecordCursor(const RecordCursor&) = delete;
    RecordCursor& operator=(const RecordCursor&) = delete;

    bool active() const { return active_; }
    void close()
    {
        active_ = false;
        refresh();
    }

    bool first()
    {
        cursor_ = 0;
        afterScroll();
        return !eof();
    }
    bool next()
    {
        if (cursor_ < visible_.size()) ++cursor_;
        afterScroll();
        return !eof();
    }
    bool eof() const { return cursor_ >= visible_.size(); }
    std::size_t recordCount() const { return visible_.size(); }
    // The current record; null when closed or past the last record.
    const Record* currentRecord() const { return eof() ? nullptr : &all()[visible_[cursor_]]; }

    // The current position as a record index (kNoRecord when there is none).
    std::uint32_t bookmark() const { return eof() ? kNoRecord : visible_[cursor_]; }
    // Goes back to a saved position; false (position unchanged) when it is not visible now.
    bool gotoBookmark(std::uint32_t bookmark) { return moveTo(bookmark); }

    // The filter in force as text, empty without one.
    const std::string& filterText() const { return filterText_; }

protected:
    using Predicate = std::function<bool(const Record&)>;

    // Called after every change of the current record (details follow their master here).
    virtual void afterScroll() {}

    // Takes the data and opens on the first record (stays closed without data).
    void load(std::shared_ptr<const Data> data)
    {
        data_ = std::move(data);
        active_ = data_ != nullptr;
        refresh();
    }
    // Opens again on the data already loaded, if any.
    void reopen()
    {
        if (data_ == nullptr) return;
        active_ = true;
        refresh();
    }

    const std::vector<Record>& all() const
    {
        static const std::vector<Record> none;
        return data_ == nullptr ? none : (*data_).*records_;
    }
    const Data* data() const { return data_.get(); }
    const std::shared_ptr<const Data>& sharedData() const { return data_; }

    // Limits the records to [begin, end) of the index order.
    void setRange(std::uint32_t begin, std::uint32_t end)
    {
        rangeBegin_ = begin;
        rangeEnd_ = end;
        ranged_ = true;
    }
    // Limits the records to those whose leading index field equals `key`.
    template <class Key>
    void setRangeOf(Key Record::*field, Key key)
    {
        const auto& records = all();
        const auto [lo, hi] = std::equal_range(records.begin(), records.end(), key, KeyLess<Key>{field});
        setRange(static_cast<std::uint32_t>(lo - records.begin()), static_cast<std::uint32_t>(hi - records.begin()));
    }
    void clearRange() { ranged_ = false; }
    // Limits the records to a precomputed list of record indices in index order.
    void setCandidates(const std::vector<std::uint32_t>* candidates) { candidates_ = candidates; }
    void setFilter(std::string text, Predicate predicate)
    {
        filterText_ = std::move(text);
        filter_ = std::move(predicate);
    }
    void clearFilter()
    {
        filterText_.clear();
        filter_ = nullptr;
    }

    // Recomputes the visible records (when active) and goes to the first one.
    void refresh()
    {
        visible_.clear();
        cursor_ = 0;
        if (active_) collectVisible();
        afterScroll();
    }
    // Visible record indices in index order.
    const std::vector<std::uint32_t>& visible() const { return visible_; }
    bool isVisible(std::uint32_t index) const { return active_ && positionOf(index) != kNoRecord; }

    // Moves to a visible record; false (position unchanged) when it is not visible.
    bool moveTo(std::uint32_t index)
    {
        const std::uint32_t position = index == kNoRecord ? kNoRecord : positionOf(index);
        if (position == kNoRecord) return false;
        cursor_ = position;
        afterScroll();
        return true;
    }

    // The first visible record matching a predicate, kNoRecord when none.
    template <class Pred>
    std::uint32_t findVisible(Pred pred) const
    {
        for (std::uint32_t i : visible_)
            if (pred(all()[i])) return i;
        return kNoRecord;
    }

    // Readers of the current record shared by all record kinds.
    std::int64_t readId(std::int64_t Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? -1 : idOrNone(r->*field);
    }
    std::string readText(std::string_view Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? std::string() : std::string(r->*field);
    }

private:
    template <class Key>
    struct KeyLess {
        Key Record::*field;
        bool operator()(const Record& r, Key key) const { return r.*field < key; }
        bool operator()(Key key, const Record& r) const { return key < r.*field; }
    };

    bool accepted(std::uint32_t index) const
    {
        if (ranged_ && (index < rangeBegin_ || index >= rangeEnd_)) return false;
        return !filter_ || filter_(all()[index]);
    }

    void collectVisible()
    {
        if (candidates_ != nullptr) {
            for (std::uint32_t i : *candidates_)
                if (accepted(i)) visible_.push_back(i);
            return;
        }
        const auto size = static_cast<std::uint32_t>(all().size());
        const std::uint32_t begin = ranged_ ? std::min(rangeBegin_, size) : 0;
        const std::uint32_t end = ranged_ ? std::min(rangeEnd_, size) : size;
        for (std::uint32_t i = begin; i < end; ++i)
            if (accepted(i)) visible_.push_back(i);
    }

    // Position of a record among the visible ones (they are in ascending record order).
    std::uint32_t positionOf(std::uint32_t index) const
    {
        const auto it = std::lower_bound(visible_.begin(), visible_.end(), index);
        if (it == visible_.end() || *it != index) return kNoRecord;
        return static_cast<std::uint32_t>(it - visible_.begin());
    }

    Records records_;
    std::shared_ptr<const Data> data_;
    bool active_ = false;
    std::vector<std::uint32_t> visible_;
    std::size_t cursor_ = 0;
    bool ranged_ = false;
    std::uint32_t rangeBegin_ = 0;
    std::uint32_t rangeEnd_ = 0;
    const std::vector<std::uint32_t>* candidates_ = nullptr;
    Predicate filter_;
    std::string filterText_;
};

}  // namespace ovidat::templates
