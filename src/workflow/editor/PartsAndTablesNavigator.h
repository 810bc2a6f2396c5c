#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventSubscriber.h"
#include "templates/TemplateDatasets.h"

namespace ovidat::workflow {

struct TPartProperties {
    std::int64_t id = -1;
    std::int32_t number = 0;
    std::string name;
};

struct TTableProperties {
    std::int64_t ID_DTABLE = -1;
    std::int32_t number = 0;
    std::string name;
    std::string unitName;
};

struct NavigatorTable {
    TTableProperties properties;
    std::string caption;  // "Таблица %d: %s"
};

struct NavigatorPart {
    TPartProperties properties;
    std::string caption;  // "Раздел %d: %s"
    std::vector<NavigatorTable> tables;
};

// Where the focus is: a part and one of its tables.
struct NavigatorPosition {
    std::size_t part = 0;
    std::size_t table = 0;
    bool operator==(const NavigatorPosition&) const = default;
};

// The parts-and-tables navigator of the report editor: a two-level tree of the template's
// parts and their tables. Focusing a table asks FCanChangeTable first, then fires event
// 1094 (save the table shown) and 1095 (show the new one) with itself as sender. It follows
// event 1101 (33 previous, 34 next) from anybody but itself.
class PartsAndTablesNavigator : public platform::IUserEventHandler {
public:
    using CanChangeTable = std::function<bool()>;
    using FocusChanged = std::function<void(const NavigatorPosition&)>;

    explicit PartsAndTablesNavigator(platform::TEventSubscriber& bus);
    ~PartsAndTablesNavigator() override;
    PartsAndTablesNavigator(const PartsAndTablesNavigator&) = delete;
    PartsAndTablesNavigator& operator=(const PartsAndTablesNavigator&) = delete;

    // One part node per template part in dataset order, its tables under it; no focus yet.
    void Build(const templates::TemplateDatasets& datasets);
    const std::vector<NavigatorPart>& parts() const { return parts_; }
    const std::optional<NavigatorPosition>& focused() const { return focused_; }
    const NavigatorTable* focusedTable() const;

    void setCanChangeTable(CanChangeTable callback) { FCanChangeTable = std::move(callback); }
    // Called after every accepted focus change (the view follows).
    void setFocusChanged(FocusChanged callback) { focusChanged_ = std::move(callback); }

    // Focuses a table; false when refused (FCanChangeTable) or when it does not exist.
    bool FocusTable(const NavigatorPosition& position);
    // Focuses the table with that identifier; false when refused or when no part has it.
    bool FocusTableById(std::int64_t idDTable);
    // A part node focused by the program: its first table is focused instead.
    bool FocusPart(std::size_t part);
    bool FocusFirstTable();
    bool NextTable();
    bool PriorTable();

    // The Up / Down keys of the tree: event 1101 with 33 / 34, sent by the navigator.
    void FireMove(std::int64_t keyCode);

    bool FBeginOfPart() const { return beginOfPart_; }
    bool FEndOfPart() const { return endOfPart_; }
    bool FBeginOfTable() const { return beginOfTable_; }
    bool FEndOfTable() const { return endOfTable_; }
    // No table before / after the focused one.
    bool AtFirstTable() const { return beginOfPart_ && beginOfTable_; }
    bool AtLastTable() const { return endOfPart_ && endOfTable_; }

    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& finished) override;

private:
    std::optional<NavigatorPosition> after(const NavigatorPosition& position) const;
    std::optional<NavigatorPosition> before(const NavigatorPosition& position) const;
    void updateFlags();

    platform::TEventSubscriber& bus_;
    std::vector<NavigatorPart> parts_;
    std::optional<NavigatorPosition> focused_;
    CanChangeTable FCanChangeTable;
    FocusChanged focusChanged_;
    bool beginOfPart_ = true;
    bool endOfPart_ = true;
    bool beginOfTable_ = true;
    bool endOfTable_ = true;
};

// "Раздел %d: %s" and "Таблица %d: %s".
std::string PartCaption(std::int32_t number, std::string_view name);
std::string TableCaption(std::int32_t number, std::string_view name);

}  // namespace ovidat::workflow
