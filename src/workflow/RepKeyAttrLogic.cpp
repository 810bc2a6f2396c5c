/*
 * Computes the new-report attributes dialog's lists and rules from the template document and the
 * database. `Prepare` reads the template once and stores the request's presets. It builds the
 * period list, with active periods taken from the optional cache, and the unit list, which comes
 * from rights in server mode. It then builds the detailing tree from the template's reference
 * list. The window reads those lists, edits the choice through the setters, and calls
 * `IsOkEnabled` and `Confirm`. `Confirm` adds the uniqueness check and the inactive-period
 * question before `choice` returns the result.
 */
#include "workflow/RepKeyAttrLogic.h"

#include <algorithm>
#include <map>

#include "access/AccessContext.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "templates/TemplateDocument.h"

namespace ovidat::workflow {

namespace {

// Units covered by a right of function 5 of the user: a right without scope rows covers
// everything, as in the rights check of every report operation.
constexpr const char* kServerUnitsSql =
    "SELECT E.CODE_ESN, E.NAME FROM ESN_LIST E WHERE E.CODE_ESN <> :ALL_UNITS AND EXISTS ("
    "SELECT 1 FROM USERRIGHTS UR LEFT JOIN FUNCTIONS_OF_ROLES FR ON FR.ID_ROLE = UR.ID_ROLE "
    "WHERE UR.ID_USER = :ID_USER AND COALESCE(UR.ID_FUNCTION, FR.ID_FUNCTION) = :ID_FUNCTION "
    "AND (NOT EXISTS (SELECT 1 FROM FTESN_OF_USERRIGHTS S WHERE S.ID_USERRIGHTS = UR.ID) "
    "OR EXISTS (SELECT 1 FROM FTESN_OF_USERRIGHTS S WHERE S.ID_USERRIGHTS = UR.ID "
    "AND (S.ID_FT = -1 OR S.ID_FT = :ID_FT) AND (S.CODE_ESN = :ALL_UNITS OR S.CODE_ESN = E.CODE_ESN)))) "
    "ORDER BY E.CODE_ESN";
// Personal mode lists every unit except the pseudo unit for all units, with no rights check.
constexpr const char* kPersonalUnitsSql =
    "SELECT E.CODE_ESN, E.NAME FROM ESN_LIST E WHERE E.CODE_ESN <> :ALL_UNITS ORDER BY E.CODE_ESN";
// Bound as `ID_FUNCTION` in the server-mode rights query.
constexpr std::int64_t kFunctionFormReport = 5;

// A template identifier that `isEmpty` reports as empty becomes -1, the "none" value the rest of
// the file tests.
std::int64_t idOrNone(std::int64_t id)
{
    return templates::isEmpty(id) ? -1 : id;
}

// Units come in the query's order, which is by `CODE_ESN` in both queries.
std::vector<UnitItem> readUnits(db::Statement& query)
{
    std::vector<UnitItem> units;
    auto rows = query.open();
    while (rows.next()) units.push_back({rows.text("CODE_ESN"), rows.text("NAME")});
    return units;
}

// An empty name when the unit is not in `ESN_LIST`.
std::string unitName(access::AccessContext& context, const std::string& codeEsn)
{
    db::Statement query(context.reader(), "SELECT E.NAME FROM ESN_LIST E WHERE E.CODE_ESN = :CODE_ESN");
    query.setText("CODE_ESN", codeEsn);
    auto rows = query.open();
    return rows.next() ? rows.text("NAME") : std::string();
}

}  // namespace

std::string PeriodStateText(int state)
{
    switch (state) {
        case kPeriodOpen:
            return "Открыт";
        case kPeriodClosed:
            return "Закрыт";
        case kPeriodActive:
            return "Открыт для сбора или корректур";
        default:
            return {};
    }
}

// Open periods get no colour, so the row keeps its default background.
std::optional<std::uint32_t> PeriodStateColour(int state)
{
    if (state == kPeriodClosed) return 0xC0C0C0;
    if (state == kPeriodActive) return 0x00FF40;
    return std::nullopt;
}

std::string DetailingViewCaption(bool checked)
{
    return checked ? "Табличное" : "Иерархическое";
}

std::vector<PeriodItem> NewReportPeriods(const templates::TemplateDocument& document,
                                         const std::vector<std::int64_t>& active, std::int64_t keep)
{
    std::vector<PeriodItem> periods;
    // An unloaded document offers no periods.
    if (!document.loaded()) return periods;
    const auto data = document.datasets();
    // When the template names a period type, periods of other types are skipped; without a form
    // template row every period is taken.
    const std::int64_t idPT = data->formTemplate.empty() ? -1 : idOrNone(data->formTemplate.front().ID_PT);
    for (const auto& record : data->period) {
        if (idPT != -1 && record.ID_PT != idPT) continue;
        PeriodItem item{record.ID_P, std::string(record.NAME_P), record.BEGINDATE_P, record.FINALDATE_P,
                        record.IS_LONG_TIME_STORE == 1 ? kPeriodClosed : kPeriodOpen};
        // Being listed as active overrides closed, so an active period is never dropped by the
        // closed-period filter that follows.
        if (std::find(active.begin(), active.end(), record.ID_P) != active.end()) item.state = kPeriodActive;
        if (item.state == kPeriodClosed && record.ID_P != keep) continue;
        periods.push_back(std::move(item));
    }
    // A period without a valid end date goes ahead of every dated one, and dated periods run from
    // the latest end date to the earliest. The stable sort keeps the document's order among equal
    // dates.
    std::stable_sort(periods.begin(), periods.end(), [](const PeriodItem& a, const PeriodItem& b) {
        return b.FINALDATE_P.ok() && (!a.FINALDATE_P.ok() || a.FINALDATE_P > b.FINALDATE_P);
    });
    return periods;
}

std::vector<UnitItem> NewReportUnits(access::AccessContext& context, std::int64_t idFT)
{
    // Without a template there is no rights query and no rights error, just an empty list.
    if (idFT == -1) return {};
    std::vector<UnitItem> units;
    if (context.session.FIsPersonalMode) {
        db::Statement query(context.reader(), kPersonalUnitsSql);
        query.setText("ALL_UNITS", access::kAllUnits);
        units = readUnits(query);
    } else {
        db::Statement query(context.reader(), kServerUnitsSql);
        query.setText("ALL_UNITS", access::kAllUnits)
            .setInt64("ID_USER", context.session.FCurrentUserId)
            .setInt64("ID_FUNCTION", kFunctionFormReport)
            .setInt64("ID_FT", idFT);
        units = readUnits(query);
    }
    // An empty list in either mode raises the rights message, so `Prepare` fails rather than
    // showing a dialog with no unit.
    if (units.empty()) throw Error(access::kMsgNoRights);
    return units;
}

std::string ReadTemplateText(access::AccessContext& context, std::int64_t idFT)
{
    db::Statement query(context.reader(), "SELECT FT.XML FROM FORM_TEMPLATE FT WHERE FT.ID_FT = :ID_FT");
    query.setInt64("ID_FT", idFT);
    auto rows = query.open();
    // A missing template row and a NULL XML both give an empty text.
    if (!rows.next() || rows.isNull("XML")) return {};
    return rows.blob("XML");
}

templates::TemplateDocument ReadTemplateDocument(access::AccessContext& context, std::int64_t idFT)
{
    const std::string text = ReadTemplateText(context, idFT);
    // An empty text gives a default document, which is not loaded, instead of a parse of nothing.
    return text.empty() ? templates::TemplateDocument() : templates::TemplateDocument::parse(text);
}

RepKeyAttrLogic::RepKeyAttrLogic(reports::ReportStore& store, IPeriodCache* cache, SettingFlag checkPeriodIsActive)
    : store_(store), cache_(cache), checkPeriodIsActive_(std::move(checkPeriodIsActive))
{
}

RepKeyAttrLogic::~RepKeyAttrLogic() = default;

// The presets are stored first, because the period and unit presets below only fill values the
// request left unset. `loadAvailable_` is off when only the detailing is edited, and
// `loadFromFile_` is reset on every call.
void RepKeyAttrLogic::Prepare(const reports::NewReportRequest& request)
{
    idFT_ = request.ID_FT;
    detailingOnly_ = request.detailingOnly;
    loadAvailable_ = request.offerLoad && !request.detailingOnly;
    loadFromFile_ = false;
    idP_ = request.ID_P;
    codeEsn_ = request.CODE_ESN;
    idRef_ = request.ID_REF;

    const templates::TemplateDocument document = ReadTemplateDocument(store_.context(), idFT_);
    std::vector<std::int64_t> active;
    // The only active period becomes the preset, but only when the cache is fresh, holds this
    // template, lists exactly one period, and the request named none.
    if (cache_ != nullptr && cache_->IsActivePeriods() && cache_->TryGetTemplateActivePeriods(idFT_, active) &&
        active.size() == 1 && idP_ == -1)
        idP_ = active.front();
    // When only the detailing is edited, the report's own period is kept even if it is closed, so
    // that it stays in the list.
    periods_ = NewReportPeriods(document, active, detailingOnly_ ? request.ID_P : -1);

    if (detailingOnly_) {
        // The report's own unit: it cannot be changed here, and the rights of opening the
        // report are checked when it is opened.
        units_ = {{codeEsn_, unitName(store_.context(), codeEsn_)}};
    } else {
        units_ = NewReportUnits(store_.context(), idFT_);
        // A single allowed unit is preselected unless the request named one.
        if (units_.size() == 1 && codeEsn_.empty()) codeEsn_ = units_.front().CODE_ESN;
    }
    loadDetailing(document);
}

// An `idRefLst_` of -1 means the template has no detailing. It is also -1 when the document is not
// loaded or has no form template row. An identifier with no references keeps its value but leaves
// the list empty.
void RepKeyAttrLogic::loadDetailing(const templates::TemplateDocument& document)
{
    detailing_.clear();
    idRefLst_ = -1;
    if (!document.loaded()) return;
    const auto data = document.datasets();
    if (!data->formTemplate.empty()) idRefLst_ = idOrNone(data->formTemplate.front().ID_REFLST);
    const auto list = data->referencesByList.find(idRefLst_);
    if (idRefLst_ == -1 || list == data->referencesByList.end()) return;

    std::map<std::int64_t, std::vector<const templates::ReferenceRecord*>> children;
    std::map<std::int64_t, bool> present;
    for (std::uint32_t index : list->second) present[data->reference[index].ID_REF] = true;
    for (std::uint32_t index : list->second) {
        const auto& record = data->reference[index];
        // A position whose parent is not in this list is treated as a root, so no position is lost
        // from the tree.
        const std::int64_t parent = present.count(record.ID_PARENT_REF) != 0 ? record.ID_PARENT_REF : -1;
        children[parent].push_back(&record);
    }
    // Parents before their children, siblings in ID_REF order.
    std::vector<const templates::ReferenceRecord*> stack(children[-1].rbegin(), children[-1].rend());
    while (!stack.empty()) {
        const auto* record = stack.back();
        stack.pop_back();
        detailing_.push_back({record->ID_REF, present.count(record->ID_PARENT_REF) != 0 ? record->ID_PARENT_REF : -1,
                              std::string(record->CODE_REF), std::string(record->NAME_REF),
                              record->IS_FULL_RESULT == 1});
        const auto& own = children[record->ID_REF];
        stack.insert(stack.end(), own.rbegin(), own.rend());
    }
}

// Copies out the positions that may be chosen, ordered by `ID_REF` rather than in tree order.
std::vector<DetailingItem> RepKeyAttrLogic::detailingTable() const
{
    std::vector<DetailingItem> table;
    for (const auto& item : detailing_)
        if (!item.isFullResult) table.push_back(item);
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.ID_REF < b.ID_REF; });
    return table;
}

// With several top-level positions, the smallest `ID_REF` among them is the root.
std::int64_t RepKeyAttrLogic::detailingRoot() const
{
    std::int64_t root = -1;
    for (const auto& item : detailing_)
        if (item.ID_PARENT_REF == -1 && (root == -1 || item.ID_REF < root)) root = item.ID_REF;
    return root;
}

const DetailingItem* RepKeyAttrLogic::findDetailing(std::int64_t idRef) const
{
    for (const auto& item : detailing_)
        if (item.ID_REF == idRef) return &item;
    return nullptr;
}

// Positions of complete total are never matched, and the first position with the code wins.
const DetailingItem* RepKeyAttrLogic::findDetailingByCode(const std::string& code) const
{
    for (const auto& item : detailing_)
        if (item.CODE_REF == code && !item.isFullResult) return &item;
    return nullptr;
}

const PeriodItem* RepKeyAttrLogic::findPeriod(std::int64_t idP) const
{
    for (const auto& item : periods_)
        if (item.ID_P == idP) return &item;
    return nullptr;
}

std::string RepKeyAttrLogic::caption() const
{
    return detailingOnly_ ? kCaptionChooseDetailing : kCaptionNewReport;
}

// The period must be one of those offered, since a preset outside `periods_` is not found. When a
// detailing list exists, the position must also be in it.
bool RepKeyAttrLogic::IsOkEnabled() const
{
    const PeriodItem* period = findPeriod(idP_);
    if (period == nullptr || period->NAME_P.empty() || codeEsn_.empty()) return false;
    if (!hasDetailing()) return true;
    const DetailingItem* position = findDetailing(idRef_);
    return position != nullptr && !position->isFullResult;
}

// Called only once `Confirm` has seen a cache that is not null. A cache that does not hold the
// template counts as inactive.
bool RepKeyAttrLogic::periodIsActive()
{
    std::vector<std::int64_t> active;
    return cache_->TryGetTemplateActivePeriods(idFT_, active) &&
           std::find(active.begin(), active.end(), idP_) != active.end();
}

bool RepKeyAttrLogic::Confirm()
{
    if (!IsOkEnabled()) return false;
    // A template without detailing is checked for uniqueness with no position, whatever `idRef_`
    // holds.
    const std::int64_t idRef = hasDetailing() ? idRef_ : -1;
    if (!store_.IsUniqueReport(codeEsn_, true, idRef, idP_, idFT_)) return false;
    // With no cache, or a cache that is not fresh, the period is not questioned.
    if (cache_ == nullptr || !cache_->IsActivePeriods()) return true;
    if (periodIsActive()) return true;
    // An inactive period is asked about only when the setting is on; with the setting off, or with
    // no setting function, the dialog closes with OK.
    if (checkPeriodIsActive_ && checkPeriodIsActive_())
        return platform::confirm(store_.context().ui, kAskInactivePeriod, kCaptionInactivePeriod);
    return true;
}

reports::NewReportChoice RepKeyAttrLogic::choice() const
{
    // The same -1 position rule as `Confirm`. The file load is only reported when it was offered.
    return {codeEsn_, idP_, hasDetailing() ? idRef_ : -1, isLoadFromFile()};
}

}  // namespace ovidat::workflow
