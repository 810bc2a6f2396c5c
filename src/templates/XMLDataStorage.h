#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "templates/AttributeValues.h"
#include "templates/RecordCursor.h"
#include "templates/TemplateDatasets.h"
#include "templates/TemplateDocument.h"

namespace ovidat::templates {

// What LockTableEvents suspends.
enum class TableLock { tlkControls = 1, tlkConstraints = 2, tlkAll = 3 };

// Base of the metadata dataset classes: one projected dataset of a template
// document with a current record, an optional master range and a filter.
// Readers on a closed dataset (or with no current record) yield -1, an empty
// text, false or an empty date. Filter and range changes take effect at refresh().
template <class Record>
class XMLDataStorage : public RecordCursor<Record, TemplateDatasets> {
    using Base = RecordCursor<Record, TemplateDatasets>;

public:
    using typename Base::Records;
    static_assert(Base::kNoRecord == IdIndex::kNone);
    static constexpr std::uint32_t kNoRecord = IdIndex::kNone;

    explicit XMLDataStorage(Records records) : Base(records) {}

    // Loads the dataset's projection of the document and opens it on its first record.
    virtual void OpenDataPacket(const TemplateDocument& document) { this->load(document.datasets()); }

    // Opens the loaded dataset (nothing happens when no document was loaded).
    void open() { this->reopen(); }

    void LockTableEvents(TableLock flags) { lockCounts(flags, +1); }
    void UnLockTableEvents(TableLock flags) { lockCounts(flags, -1); }
    bool controlsLocked() const { return controlLocks_ > 0; }
    bool constraintsLocked() const { return constraintLocks_ > 0; }

protected:
    using Base::findVisible;

    // The first visible record with the id (through a hashed index), kNoRecord when none.
    std::uint32_t findVisible(const IdIndex& index, std::int64_t id) const
    {
        for (std::uint32_t i = index.first(id); i != IdIndex::kNone; i = index.next(i))
            if (this->isVisible(i)) return i;
        return kNoRecord;
    }

    // Readers of the current record.
    template <class T>
    std::int32_t readNumber(T Record::*field) const
    {
        const Record* r = this->currentRecord();
        return r == nullptr ? -1 : numberOrNone(r->*field);
    }
    template <class T>
    bool readFlag(T Record::*field) const
    {
        const Record* r = this->currentRecord();
        return r != nullptr && r->*field == 1;
    }
    Date readDate(Date Record::*field) const
    {
        const Record* r = this->currentRecord();
        return r == nullptr ? Date{} : r->*field;
    }

private:
    void lockCounts(TableLock flags, int delta)
    {
        if (!this->active()) return;
        if ((static_cast<int>(flags) & 1) != 0) controlLocks_ = std::max(0, controlLocks_ + delta);
        if ((static_cast<int>(flags) & 2) != 0) constraintLocks_ = std::max(0, constraintLocks_ + delta);
    }

    int controlLocks_ = 0;
    int constraintLocks_ = 0;
};

}  // namespace ovidat::templates
