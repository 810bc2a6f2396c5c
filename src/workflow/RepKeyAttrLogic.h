#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reports/ReportStore.h"
#include "templates/AttributeValues.h"

namespace ovidat::templates {
class TemplateDocument;
}

// What the new-report attributes dialog decides: the periods, units and detailing
// positions it offers, when "ОК" works and what confirming it checks. The window only
// draws these lists and forwards the user's choices.
namespace ovidat::workflow {

// Period states as the dialog shows them (column "Состояние").
inline constexpr int kPeriodOpen = 0;
inline constexpr int kPeriodClosed = 1;
inline constexpr int kPeriodActive = -1;  // open for collection at the receiving centre

inline constexpr const char* kCaptionNewReport = "Атрибуты нового отчета";
inline constexpr const char* kCaptionChooseDetailing = "Укажите детализацию отчета";
inline constexpr const char* kLoadFromFileCaption = "Загрузить из файла";
inline constexpr const char* kLoadFromFileHint = "После создания отчёта загрузить данные из файла";
inline constexpr const char* kDetailingViewHint = "Вид отображения справочника детализации (табличный / иерархический)";
inline constexpr const char* kCaptionInactivePeriod = "Неактивный период сбора";
inline constexpr const char* kAskInactivePeriod =
    "На момент последнего обновления данных с принимающего центра сбор по выбранному периоду не начат или "
    "остановлен. Вы уверены в правильности выбора периода?";

// "Открыт", "Закрыт", "Открыт для сбора или корректур".
std::string PeriodStateText(int state);
// Background of a period row as 0xRRGGBB: silver for closed, green for active; none otherwise.
std::optional<std::uint32_t> PeriodStateColour(int state);
// Caption of the detailing view toggle: "Табличное" while checked, else "Иерархическое".
std::string DetailingViewCaption(bool checked);

struct PeriodItem {
    std::int64_t ID_P = -1;
    std::string NAME_P;
    templates::Date BEGINDATE_P;
    templates::Date FINALDATE_P;
    int state = kPeriodOpen;
};

struct UnitItem {
    std::string CODE_ESN;
    std::string NAME;
};

struct DetailingItem {
    std::int64_t ID_REF = -1;
    std::int64_t ID_PARENT_REF = -1;
    std::string CODE_REF;
    std::string NAME_REF;
    bool isFullResult = false;  // a position of complete total: shown in the tree, never chosen
};

// The receiving centre's period cache, as far as the dialog reads it.
class IPeriodCache {
public:
    virtual ~IPeriodCache() = default;
    // The cache is fresh.
    virtual bool IsActivePeriods() = 0;
    // The template's active periods; false when the cache does not hold the template.
    virtual bool TryGetTemplateActivePeriods(std::int64_t idFT, std::vector<std::int64_t>& periods) = 0;
};

// The template's periods without the closed ones, newest end date first; periods listed in
// `active` get the active state. A period named in `keep` stays even when it is closed.
std::vector<PeriodItem> NewReportPeriods(const templates::TemplateDocument& document,
                                         const std::vector<std::int64_t>& active, std::int64_t keep = -1);

// The units the current user may create reports of for the template: every unit in personal
// mode, in server mode those covered by a right of function 5 (directly or through a role)
// whose scope names the template or all templates and the unit or all units. The pseudo unit
// "Все ОКПО" is never listed. Raises the rights message when the list is empty.
std::vector<UnitItem> NewReportUnits(access::AccessContext& context, std::int64_t idFT);

// The new-report attributes dialog's state and rules.
class RepKeyAttrLogic {
public:
    using SettingFlag = std::function<bool()>;

    // `cache` may be null: no period cache (never fresh). `checkPeriodIsActive` reads the setting.
    RepKeyAttrLogic(reports::ReportStore& store, IPeriodCache* cache, SettingFlag checkPeriodIsActive);
    ~RepKeyAttrLogic();

    // Fills the dialog for a request: template document, periods, units, detailing list and
    // the presets. Raises an Error (the rights message, a database error) when the dialog
    // cannot be shown.
    void Prepare(const reports::NewReportRequest& request);

    const std::vector<PeriodItem>& periods() const { return periods_; }
    const std::vector<UnitItem>& units() const { return units_; }
    std::int64_t IdFT() const { return idFT_; }
    std::int64_t IdRefLstDetailing() const { return idRefLst_; }
    bool hasDetailing() const { return idRefLst_ != -1; }
    // Table view: the positions of the list without those of complete total.
    std::vector<DetailingItem> detailingTable() const;
    // Tree view: every position of the list, parents before their children.
    const std::vector<DetailingItem>& detailingTree() const { return detailing_; }
    // The root position of the tree view (-1 when the list is empty).
    std::int64_t detailingRoot() const;
    const DetailingItem* findDetailing(std::int64_t idRef) const;
    const DetailingItem* findDetailingByCode(const std::string& code) const;
    const PeriodItem* findPeriod(std::int64_t idP) const;

    bool EditingDetailingOnly() const { return detailingOnly_; }
    bool loadAvailable() const { return loadAvailable_; }
    std::string caption() const;

    // The choice.
    std::int64_t IdPeriod() const { return idP_; }
    void setIdPeriod(std::int64_t idP) { idP_ = idP; }
    const std::string& CodeESN() const { return codeEsn_; }
    void setCodeESN(std::string codeEsn) { codeEsn_ = std::move(codeEsn); }
    std::int64_t IdRefDetailing() const { return idRef_; }
    void setIdRefDetailing(std::int64_t idRef) { idRef_ = idRef; }
    bool isLoadFromFile() const { return loadAvailable_ && loadFromFile_; }
    void setLoadFromFile(bool value) { loadFromFile_ = value; }

    // "ОК" works with a period and a unit and, for a detailed template, a position that is
    // not one of complete total.
    bool IsOkEnabled() const;
    // "ОК" pressed: the uniqueness check, then the inactive-period question. True when the
    // dialog closes with OK.
    bool Confirm();
    reports::NewReportChoice choice() const;

private:
    void loadDetailing(const templates::TemplateDocument& document);
    bool periodIsActive();

    reports::ReportStore& store_;
    IPeriodCache* cache_;
    SettingFlag checkPeriodIsActive_;
    std::int64_t idFT_ = -1;
    std::int64_t idRefLst_ = -1;
    std::vector<PeriodItem> periods_;
    std::vector<UnitItem> units_;
    std::vector<DetailingItem> detailing_;
    std::int64_t idP_ = -1;
    std::string codeEsn_;
    std::int64_t idRef_ = -1;
    bool detailingOnly_ = false;
    bool loadAvailable_ = false;
    bool loadFromFile_ = false;
};

// The stored document of a template; an empty document when it is not loaded.
templates::TemplateDocument ReadTemplateDocument(access::AccessContext& context, std::int64_t idFT);
// The template document's text; empty when it is not loaded.
std::string ReadTemplateText(access::AccessContext& context, std::int64_t idFT);

}  // namespace ovidat::workflow
