#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "controls/FormulaDatasets.h"
#include "templates/AttributeValues.h"
#include "templates/RecordCursor.h"

namespace ovidat::controls {

// Base of the formula dataset classes: one projected formula dataset with a current
// record, a master range (the records of one formula or step) and a filter. Readers on a
// closed dataset or past the last record yield -1, an empty text or false. Range and
// filter changes take effect at once.
template <class Record>
class FormulaStorage : public templates::RecordCursor<Record, FormulaDatasets> {
    using Base = templates::RecordCursor<Record, FormulaDatasets>;

public:
    using Base::kNoRecord;
    using typename Base::Records;

    explicit FormulaStorage(Records records) : Base(records) {}

    // Projects the formulas of the document and opens the dataset on its first record.
    virtual void OpenDataPacket(const templates::TemplateDocument& document) { this->load(projectFormulas(document)); }
    // Opens the dataset over formulas already projected (details share their master's).
    virtual void OpenDataPacket(std::shared_ptr<const FormulaDatasets> data) { this->load(std::move(data)); }

    const FormulaDatasets* datasets() const { return this->data(); }
    std::shared_ptr<const FormulaDatasets> sharedDatasets() const { return this->sharedData(); }

protected:
    using typename Base::Predicate;

    // Master/detail link: only the records [begin, end) are visible.
    void setRange(std::pair<std::uint32_t, std::uint32_t> range)
    {
        Base::setRange(range.first, range.second);
        this->refresh();
    }
    void setFilter(std::string text, Predicate predicate)
    {
        Base::setFilter(std::move(text), std::move(predicate));
        this->refresh();
    }
    void clearFilter()
    {
        Base::clearFilter();
        this->refresh();
    }

    std::int32_t readInt(std::int32_t Record::*field) const
    {
        const Record* r = this->currentRecord();
        return r == nullptr || templates::isEmpty(r->*field) ? -1 : r->*field;
    }
    std::int32_t readInt(std::int16_t Record::*field) const
    {
        const Record* r = this->currentRecord();
        return r == nullptr || templates::isEmpty(r->*field) ? -1 : r->*field;
    }
};

}  // namespace ovidat::controls
