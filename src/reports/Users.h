#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/XmlNode.h"
#include "reports/ReportFields.h"

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::reports {

// One responsible person of a report.
struct ResponsiblePerson {
    std::string NAME;
    std::string DEPARTMENT;
    std::string PHONE;
    std::string EMAIL;

    bool operator==(const ResponsiblePerson&) const = default;
};

// A required field left empty when a responsible person is posted.
class RequiredFieldError : public Error {
public:
    using Error::Error;
};

inline constexpr const char* kResponsiblePersonMissing =
    "Не указано ответственное лицо.\r\nПожалуйста, заполните обязательные поля:\r\nФИО, телефон, эл. адрес";

// The responsible persons of a report (dataset TUsers): NAME, DEPARTMENT, PHONE, EMAIL
// with a current record and one pending insert or edit, as the editor's grid uses it.
class TUsers {
public:
    struct Field {
        const char* name;
        const char* label;
        bool required;
        std::string ResponsiblePerson::*member;
    };
    // The four fields in their order.
    static std::span<const Field> Fields();

    // An open, empty dataset with exactly the four fields.
    void CreateEmptyDS();
    // Replaces the records with the USERS children of a DESCRIPTION element, one record
    // each, in document order (absent attributes read as empty).
    void LoadFromDescription(common::XmlNode description);
    // Appends one USERS child per record to the node, all four attributes written.
    void FillNodeFromDS(common::XmlNode node) const;

    bool active() const { return active_; }
    std::size_t size() const { return records_.size(); }
    const std::vector<ResponsiblePerson>& records() const { return records_; }
    std::size_t current() const { return current_; }
    void setCurrent(std::size_t position);

    // Starts a new record or an edit of the current one; the buffer holds the pending values.
    void Append();
    void Edit();
    bool editing() const { return pending_.has_value(); }
    ResponsiblePerson& buffer();
    // Checks the pending record (raising RequiredFieldError) and stores it.
    void Post();
    void Cancel() { pending_.reset(); }
    // Deletes the current record and fires event 1228.
    void Delete();

    // The pending record, else the current one: false when a required field is empty;
    // with show, raises RequiredFieldError "Поле \"<label>\" обязательно для заполнения." instead.
    bool CheckFillRequiredFieldsForCurrentRecord(bool show) const;
    // Posts a pending edit (or opens the dataset), then checks every record; when a record
    // lacks a required value or there is none, warns kResponsiblePersonMissing and answers false.
    bool CheckFillRequiredFieldsForAllRecords(platform::IUserInteraction& ui);

private:
    static bool complete(const ResponsiblePerson& person, const Field** missing);

    std::vector<ResponsiblePerson> records_;
    std::optional<ResponsiblePerson> pending_;
    std::optional<std::size_t> editedRecord_;
    std::size_t current_ = 0;
    bool active_ = false;
};

}  // namespace ovidat::reports
