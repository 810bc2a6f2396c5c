#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/FormulaDatasets.h"
#include "templates/AttributeValues.h"

namespace ovidat::controls {

// Base of the formula dataset classes: one projected formula dataset with a current
// record, a master range (the records of one formula or step) and a filter. Readers on a
// closed dataset or past the last record yield -1, an empty text or false.
template <class Record>
class FormulaStorage {
public:
    using Records = std::vector<Record> FormulaDatasets::*;
    static constexpr std::uint32_t kNoRecord = std::numeric_limits<std::uint32_t>::max();

    explicit FormulaStorage(Records records) : records_(records) {}
    virtual ~FormulaStorage() = default;
    FormulaStorage(const FormulaStorage&) = delete;
    FormulaStorage& operator=(const FormulaStorage&) = delete;

    // Projects the formulas of the document and opens the dataset on its first record.
    virtual void OpenDataPacket(const templates::TemplateDocument& document) { load(projectFormulas(document)); }
    // Opens the dataset over formulas already projected (details share their master's).
    virtual void OpenDataPacket(std::shared_ptr<const FormulaDatasets> data) { load(std::move(data)); }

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
    const Record* currentRecord() const { return eof() ? nullptr : &all()[visible_[cursor_]]; }
    std::uint32_t bookmark() const { return eof() ? kNoRecord : visible_[cursor_]; }
    // Goes back to a saved record; false (position unchanged) when it is not visible now.
    bool gotoBookmark(std::uint32_t index)
    {
        for (std::size_t i = 0; i < visible_.size(); ++i) {
            if (visible_[i] != index) continue;
            cursor_ = i;
            afterScroll();
            return true;
        }
        return false;
    }
    // The filter in force as text, empty without one.
    const std::string& filterText() const { return filterText_; }
    const FormulaDatasets* datasets() const { return data_.get(); }
    std::shared_ptr<const FormulaDatasets> sharedDatasets() const { return data_; }

protected:
    using Predicate = std::function<bool(const Record&)>;

    virtual void afterScroll() {}

    void load(std::shared_ptr<const FormulaDatasets> data)
    {
        data_ = std::move(data);
        active_ = data_ != nullptr;
        refresh();
    }
    const std::vector<Record>& all() const
    {
        static const std::vector<Record> none;
        return data_ == nullptr ? none : (*data_).*records_;
    }
    // Master/detail link: only the records [begin, end) are visible.
    void setRange(std::pair<std::uint32_t, std::uint32_t> range)
    {
        range_ = range;
        ranged_ = true;
        refresh();
    }
    void setFilter(std::string text, Predicate predicate)
    {
        filterText_ = std::move(text);
        filter_ = std::move(predicate);
        refresh();
    }
    void clearFilter()
    {
        filterText_.clear();
        filter_ = nullptr;
        refresh();
    }
    void refresh()
    {
        visible_.clear();
        cursor_ = 0;
        if (active_) {
            const auto& records = all();
            const std::uint32_t size = static_cast<std::uint32_t>(records.size());
            const std::uint32_t begin = ranged_ ? std::min(range_.first, size) : 0;
            const std::uint32_t end = ranged_ ? std::min(range_.second, size) : size;
            for (std::uint32_t i = begin; i < end; ++i)
                if (!filter_ || filter_(records[i])) visible_.push_back(i);
        }
        afterScroll();
    }
    // Visible record indices in index order.
    const std::vector<std::uint32_t>& visible() const { return visible_; }

    std::int64_t readId(std::int64_t Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? -1 : templates::idOrNone(r->*field);
    }
    std::int32_t readInt(std::int32_t Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr || templates::isEmpty(r->*field) ? -1 : r->*field;
    }
    std::int32_t readInt(std::int16_t Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr || templates::isEmpty(r->*field) ? -1 : r->*field;
    }
    std::string readText(std::string_view Record::*field) const
    {
        const Record* r = currentRecord();
        return r == nullptr ? std::string() : std::string(r->*field);
    }

private:
    Records records_;
    std::shared_ptr<const FormulaDatasets> data_;
    bool active_ = false;
    bool ranged_ = false;
    std::pair<std::uint32_t, std::uint32_t> range_{0, 0};
    Predicate filter_;
    std::string filterText_;
    std::vector<std::uint32_t> visible_;
    std::size_t cursor_ = 0;
};

}  // namespace ovidat::controls
