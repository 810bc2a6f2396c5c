/*
 * Fills in, stores and parses CheckPlace, the five identifiers that locate a control result, where
 * -1 means unknown. CompletePlace fills missing identifiers from the control context, and
 * PlanPlace fills them from a formula's first template-object argument. WritePlace and ReadPlace
 * store the identifiers as XML attributes. PlaceLink and PlaceFromLink store them as a "place:"
 * link of five slash-separated fields that keep their positions even when empty.
 */
#include "controls/CheckPlace.h"

#include <charconv>
#include <vector>

#include "controls/FormulaPlan.h"
#include "templates/AttributeValues.h"

namespace ovidat::controls {

namespace {

// Same order as the members fields() returns, both indexed 0 to 4.
const char* const kPlaceAttributes[] = {"ID_DTABLE", "ID_DROW", "ID_ROWRPT", "ID_REF", "ID_DGP"};
constexpr std::string_view kLinkScheme = "place:";

// Lets the five members be looped over. Callers pass 0 to 4 only.
std::int64_t* fields(CheckPlace& place, int i)
{
    std::int64_t* all[] = {&place.idDTable, &place.idDRow, &place.idRowRpt, &place.idRef, &place.idDGP};
    return all[i];
}

// The whole text must be a decimal number. Empty, partial or "+"-signed text gives -1, the same as
// unknown.
std::int64_t number(std::string_view text)
{
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

CheckPlace CompletePlace(const ControlContext& context, CheckPlace place)
{
    const reports::RowsTable& rows = context.rows();
    if (place.idDTable == -1 && place.idDRow != -1)
        if (const auto* row = context.templateRow(place.idDRow)) place.idDTable = templates::idOrNone(row->ID_DTABLE);
    // With a reference, the report row is the one the rows table locates for that template row and
    // reference. Only without a reference does the first report row of the template row serve. A
    // reference that locates nothing leaves idRowRpt at -1.
    if (place.idRowRpt == -1 && place.idDRow != -1) {
        // A position's row, else the first report row of the template row (a fixed row).
        auto p = place.idRef != -1 ? rows.locate(place.idDRow, place.idRef) : reports::RowsTable::kNone;
        if (p == reports::RowsTable::kNone && place.idRef == -1) {
            const auto& ofRow = context.rowsOfTemplateRow(place.idDRow);
            if (!ofRow.empty()) p = ofRow.front();
        }
        if (p != reports::RowsTable::kNone) place.idRowRpt = rows[p].ID_ROWRPT;
    }
    return place;
}

CheckPlace PlanPlace(const FormulaPlan& plan, CheckPlace place)
{
    for (const FormulaPlan::Step& step : plan.steps) {
        // Only the first template-object argument, left before right, is used; the function
        // returns after it even if nothing was filled.
        for (const FormulaPlan::Argument* argument : {&step.left, &step.right}) {
            const TFormulaArgumentRecord& a = argument->record;
            if (a.ArgumentType != atTemplateObject) continue;
            if (place.idDTable == -1) place.idDTable = a.IdDTable;
            if (place.idDRow == -1) place.idDRow = a.IdDRow;
            // A reference is taken only while the report row is unknown, so a known report row is
            // never paired with a reference from the formula.
            if (place.idRef == -1 && a.IdRef != -1 && place.idRowRpt == -1) place.idRef = a.IdRef;
            if (place.idDGP == -1) place.idDGP = a.IdDGP;
            return place;
        }
    }
    return place;
}

void WritePlace(common::XmlNode exec, const CheckPlace& place)
{
    // fields() needs a non-const object, hence the copy.
    CheckPlace copy = place;
    for (int i = 0; i < 5; ++i)
        if (*fields(copy, i) != -1) exec.setAttribute(kPlaceAttributes[i], std::to_string(*fields(copy, i)));
}

CheckPlace ReadPlace(const common::XmlNode& exec)
{
    CheckPlace place;
    for (int i = 0; i < 5; ++i) *fields(place, i) = number(exec.attribute(kPlaceAttributes[i], ""));
    return place;
}

std::string PlaceLink(const CheckPlace& place)
{
    CheckPlace copy = place;
    std::string link(kLinkScheme);
    // Table 7, row 12 and reference 3, with the rest unknown, give "place:7/12//3/".
    for (int i = 0; i < 5; ++i) {
        if (i > 0) link += '/';
        if (*fields(copy, i) != -1) link += std::to_string(*fields(copy, i));
    }
    return link;
}

CheckPlace PlaceFromLink(const std::string& link)
{
    CheckPlace place;
    // Text without the "place:" prefix gives an all -1 place. Missing trailing fields stay -1, and
    // text after the fifth field is ignored.
    if (link.rfind(kLinkScheme, 0) != 0) return place;
    std::string_view rest(link);
    rest.remove_prefix(kLinkScheme.size());
    for (int i = 0; i < 5; ++i) {
        const auto slash = rest.find('/');
        *fields(place, i) = number(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return place;
}

}  // namespace ovidat::controls
