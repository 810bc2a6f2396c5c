#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "templates/AttributeValues.h"
#include "templates/TemplateDatasets.h"
#include "templates/TemplateDocument.h"

namespace ovidat::templates {

// What LockTableEvents suspends.
enum class TableLock { tlkControls = 1, tlkConstraints = 2, tlkAll = 3 };

// Base of the metadata dataset classes: one projected dataset of a template
// document with a current record, an optional master range and a filter.
// Readers on a closed dataset (or with no current record) yield -1, an empty
// text, false or an empty date.
template <class Record>
class XMLDataStorage {
public:
    using Records = std::vector<Record> TemplateDatasets::*;
    static constexpr std::uint32_t kNoRecord = IdIndex::kNone;

    explicit XMLDataStorage(Records records) : records_(records) {}
    virtual ~XMLDataStorage() = default;
    XMLDataStorage(const XMLDataStorage&) = delete;
    XMLDataStorage& operator=(const XMLDataStorage&) = delete;

    // Loads the dataset's projection of the document and opens it on its first record.
    virtual void OpenDataPacket(const TemplateDocument& document) { load(document.datasets()); }

    bool active() const { return active_; }
    // Opens the loaded dataset (nothing happens when no document was loaded).
    void open()
    {
        if (data_ == nullptr) return;
        active_ = true;
        refresh();
    }
    void close()
    {
        active_ = false;
        visible_.clear();
        cursor_ = 0;
        afterScroll();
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

    // The filter in force as text ("ID_REFLST=5 AND ISLEAF=1"), empty without filter.
    const std::string& filterText() const { return filterText_; }

    void LockTableEvents(TableLock flags) { lockCounts(flags, +1); }
    void UnLockTableEvents(TableLock flags) { lockCounts(flags, -1); }
    bool controlsLocked() const { return controlLocks_ > 0; }
    bool constraintsLocked() const { return constraintLocks_ > 0; }

protected:
    using Predicate = std::function<bool(const Record&)>;

    // Called after every change of the current record (details follow their master here).
    virtual void afterScroll() {}

    void load(std::shared_ptr<const TemplateDatasets> data)
    {
        data_ = std::move(data);
        active_ = true;
        refresh();
    }

    const std::vector<Record>& all() const
    {
        static const std::vector<Record> none;
        return data_ == nullptr ? none : (*data_).*records_;
    }
    const TemplateDatasets* data() const { return data_.get(); }

    // Limits the records to [begin, end) of the index order (master/detail links).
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

    // The first visible record with the id (through a hashed index), kNoRecord when none.
    std::uint32_t findVisible(const IdIndex& index, std::int64_t id) const
    {
        for (std::uint32_t i = index.first(id); i != IdIndex::kNone; i = index.next(i))
            if (positionOf(i) != kNoRecord) return i;
        return kNoRecord;
    }

    // The first visible record matching a predicate, kNoRecord when none.
    template <class Pred>
    std::uint32_t findVisible(Pred pred) const
    {
        for (std::uint32_t i : visible_)
            if (pred(all()[i])) return i;
        return kNoRecord;
    }

    // Readers of the current record.
    std::int64_t readId(std::int64_t Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? -1 : idOrNone(r->*field);
    }
    template <class T>
    std::int32_t readNumber(T Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? -1 : numberOrNone(r->*field);
    }
    template <class T>
    bool readFlag(T Record::*field) const
    {
        const Record* r = currentRecord();
        return r != nullptr && r->*field == 1;
    }
    std::string readText(std::string_view Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? std::string() : std::string(r->*field);
    }
    Date readDate(Date Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? Date{} : r->*field;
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
        const auto& records = all();
        if (candidates_ != nullptr) {
            for (std::uint32_t i : *candidates_)
                if (accepted(i)) visible_.push_back(i);
            return;
        }
        const std::uint32_t begin = ranged_ ? rangeBegin_ : 0;
        const std::uint32_t end = ranged_
                                      ? std::min<std::uint32_t>(rangeEnd_, static_cast<std::uint32_t>(records.size()))
                                      : static_cast<std::uint32_t>(records.size());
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

    void lockCounts(TableLock flags, int delta)
    {
        if (!active_) return;
        if ((static_cast<int>(flags) & 1) != 0) controlLocks_ = std::max(0, controlLocks_ + delta);
        if ((static_cast<int>(flags) & 2) != 0) constraintLocks_ = std::max(0, constraintLocks_ + delta);
    }

    Records records_;
    std::shared_ptr<const TemplateDatasets> data_;
    bool active_ = false;
    std::vector<std::uint32_t> visible_;
    std::size_t cursor_ = 0;
    bool ranged_ = false;
    std::uint32_t rangeBegin_ = 0;
    std::uint32_t rangeEnd_ = 0;
    const std::vector<std::uint32_t>* candidates_ = nullptr;
    Predicate filter_;
    std::string filterText_;
    int controlLocks_ = 0;
    int constraintLocks_ = 0;
};

}  // namespace ovidat::templates
