/*
 * Holds a report's responsible persons as a small in-memory dataset with a current record and one
 * pending insert or edit. A single field table drives loading from and writing to USERS elements
 * as well as the required-field checks, through pointers to ResponsiblePerson members. Append or
 * Edit fill pending_, and editedRecord_ tells Post whether to overwrite that record or push a new
 * one. Post checks the pending values first. Delete removes the current record and announces it
 * through the event subscriber.
 */
#include "reports/Users.h"

#include "platform/EventSubscriber.h"
#include "platform/UserInteraction.h"

namespace ovidat::reports {
namespace {

// Table order sets the attribute order when writing and which empty field is reported first;
// DEPARTMENT is the only optional field.
const TUsers::Field kFields[] = {
    {"NAME", "ФИО", true, &ResponsiblePerson::NAME},
    {"DEPARTMENT", "Отдел", false, &ResponsiblePerson::DEPARTMENT},
    {"PHONE", "Телефон", true, &ResponsiblePerson::PHONE},
    {"EMAIL", "Эл. адрес", true, &ResponsiblePerson::EMAIL},
};

}  // namespace

std::span<const TUsers::Field> TUsers::Fields()
{
    return kFields;
}

void TUsers::CreateEmptyDS()
{
    records_.clear();
    pending_.reset();
    editedRecord_.reset();
    current_ = 0;
    active_ = true;
}

void TUsers::LoadFromDescription(common::XmlNode description)
{
    CreateEmptyDS();
    for (common::XmlNode user : description.children("USERS")) {
        ResponsiblePerson person;
        for (const Field& field : kFields) person.*field.member = user.attribute(field.name, "");
        records_.push_back(std::move(person));
    }
}

void TUsers::FillNodeFromDS(common::XmlNode node) const
{
    for (const ResponsiblePerson& person : records_) {
        common::XmlNode user = node.appendChild("USERS");
        for (const Field& field : kFields) user.setAttribute(field.name, person.*field.member);
    }
}

void TUsers::setCurrent(std::size_t position)
{
    // Out-of-range positions are ignored, leaving the current record unchanged.
    if (position < records_.size()) current_ = position;
}

void TUsers::Append()
{
    active_ = true;
    // Clearing editedRecord_ makes the next Post push a new record instead of overwriting one.
    pending_ = ResponsiblePerson{};
    editedRecord_.reset();
}

void TUsers::Edit()
{
    // With no valid current record, for example on an empty list, an edit becomes an insert.
    if (current_ >= records_.size()) {
        Append();
        return;
    }
    pending_ = records_[current_];
    editedRecord_ = current_;
}

ResponsiblePerson& TUsers::buffer()
{
    // Touching the buffer without a pending record starts an edit of the current one.
    if (!pending_) Edit();
    return *pending_;
}

void TUsers::Post()
{
    if (!pending_) return;
    // A missing required value throws here, before anything is stored; pending_ stays filled so
    // the values can be completed and posted again.
    CheckFillRequiredFieldsForCurrentRecord(true);
    if (editedRecord_) {
        records_[*editedRecord_] = std::move(*pending_);
        current_ = *editedRecord_;
    } else {
        records_.push_back(std::move(*pending_));
        current_ = records_.size() - 1;
    }
    pending_.reset();
    editedRecord_.reset();
}

void TUsers::Delete()
{
    // A pending insert or edit is dropped even when there is nothing to delete.
    pending_.reset();
    editedRecord_.reset();
    if (current_ >= records_.size()) return;
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(current_));
    // With three records and current 2, the erase leaves two records and current moves to 1.
    // Deleting the only record leaves current at 0 on an empty list.
    if (current_ >= records_.size() && current_ > 0) --current_;
    platform::TUserEvent event;
    event.Sender = this;
    // Fired only when a record was actually removed.
    platform::EventSubscriber().FireEvent(platform::kEventResponsiblePersonDeleted, event);
}

bool TUsers::complete(const ResponsiblePerson& person, const Field** missing)
{
    for (const Field& field : kFields) {
        if (field.required && (person.*field.member).empty()) {
            // The first empty required field in table order is reported; with NAME and PHONE both
            // empty it is NAME.
            if (missing != nullptr) *missing = &field;
            return false;
        }
    }
    return true;
}

bool TUsers::CheckFillRequiredFieldsForCurrentRecord(bool show) const
{
    const ResponsiblePerson* person = pending_ ? &*pending_ : nullptr;
    if (person == nullptr && current_ < records_.size()) person = &records_[current_];
    if (person == nullptr) return true;
    const Field* missing = nullptr;
    if (complete(*person, &missing)) return true;
    // missing is set whenever complete returns false, so it is non-null here.
    if (show) throw RequiredFieldError(std::string("Поле \"") + missing->label + "\" обязательно для заполнения.");
    return false;
}

bool TUsers::CheckFillRequiredFieldsForAllRecords(platform::IUserInteraction& ui)
{
    if (pending_) {
        // A RequiredFieldError from Post propagates from here, so no warning is shown and no value
        // is returned.
        Post();
    } else {
        active_ = true;
    }
    // An empty list counts as incomplete.
    bool allComplete = !records_.empty();
    for (const ResponsiblePerson& person : records_) allComplete = allComplete && complete(person, nullptr);
    if (!allComplete) platform::showWarning(ui, kResponsiblePersonMissing);
    return allComplete;
}

}  // namespace ovidat::reports
