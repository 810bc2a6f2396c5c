/*
 * Test support for the report store. StoreStation builds one Workstation over the given Firebird
 * connection. Over that station's context and rights it puts a TemplateList, a ReportStore and a
 * workflow Coordination. It routes the store's editor and new-report dialog, and the
 * coordination's result dialog, to one ScriptedReportWindows whose callbacks the test sets. A test
 * builds the station, calls seed, adds stored versions with addReport, and then calls open to load
 * templates, pick template 10, set period 7 and refresh the report list. The store's clock is a
 * counter, so each reading is the next second of one fixed test day.
 */
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "AccessTestSupport.h"
#include "workflow/Coordination.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"

namespace ovidat::test {

// Unit codes written into ESN_LIST by seed and into REPORTS by addReport, which uses kUnitA by
// default.
inline const std::string kUnitA = "100000000001";
inline const std::string kUnitB = "100000000002";
// kTemplate is the ID_FT that seed inserts and open locates. kPeriod is set as the session period
// by open and is written into every row that addReport stores.
inline constexpr std::int64_t kTemplate = 10;
inline constexpr std::int64_t kPeriod = 7;

// The editor, the attributes dialog and the decision dialog, answered by the test.
struct ScriptedReportWindows : reports::IReportEditor, reports::INewReportDialog, workflow::ICoordinateResultDialog {
    // The editor answers false when onEditor is unset. The other two windows throw
    // std::logic_error when their callback is unset, so a dialog the test did not expect fails it.
    std::function<bool(const reports::EditorRequest&)> onEditor;
    std::function<std::optional<reports::NewReportChoice>(const reports::NewReportRequest&)> onDialog;
    std::function<bool(int&, std::string&)> onDecision;
    // Each editor and attributes-dialog request is kept in call order for later checks. Decision
    // calls are not recorded.
    std::vector<reports::EditorRequest> editorRuns;
    std::vector<reports::NewReportRequest> dialogRuns;

    bool Execute(const reports::EditorRequest& request) override
    {
        editorRuns.push_back(request);
        return onEditor ? onEditor(request) : false;
    }
    std::optional<reports::NewReportChoice> Execute(const reports::NewReportRequest& request) override
    {
        dialogRuns.push_back(request);
        if (!onDialog) throw std::logic_error("unexpected attributes dialog");
        return onDialog(request);
    }
    // status and annotation are in-out, so the onDecision callback can write the user's choice
    // back into them.
    bool Execute(int& status, std::string& annotation) override
    {
        if (!onDecision) throw std::logic_error("unexpected decision dialog");
        return onDecision(status, annotation);
    }
};

// A time stamp of the test day at the given second.
inline db::DbTimestamp at(int second, int fractions = 0)
{
    // Minutes and seconds come from one count of seconds after 10:00, so at(100) gives 10:01:40.
    return {2026, 3, 1, 10, second / 60, second % 60, fractions};
}

// Formats the time stamp as a quoted SQL literal with the fractions padded to four digits, so
// at(100, 5) ends in 10:01:40.0005.
inline std::string sqlDate(const db::DbTimestamp& d)
{
    // With fields in their usual ranges the literal is 26 characters plus the terminator. snprintf
    // cuts anything longer at the buffer size.
    char text[64];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:%02d.%04d'", d.year, d.month, d.day, d.hours, d.minutes,
                  d.seconds, d.fractions);
    return text;
}

// One workstation with the report store over a database holding template 10 and units A, B.
struct StoreStation {
    // Members are built in declaration order, so station exists before store reads its context and
    // rights, and store exists before coordination takes it.
    Workstation station;
    reports::TemplateList templates;
    reports::ReportStore store{station.context(), station.rights, templates};
    workflow::Coordination coordination{store};
    ScriptedReportWindows windows;
    // The clock lambda returns at(clockSecond) and then increments it, so the first stamp is
    // 10:01:40, the next 10:01:41, and so on.
    int clockSecond = 100;

    explicit StoreStation(std::unique_ptr<db::FirebirdConnection> connection, std::int64_t user = 0)
        : station(std::move(connection), user)
    {
        store.setEditor(&windows);
        store.setNewReportDialog(&windows);
        coordination.setDialog(&windows);
        store.setClock([this] { return at(clockSecond++); });
    }

    // Template, units and a right for every report function (5..11, no scope) for the user.
    void seed(std::int64_t user = 0)
    {
        // Template 20 is a second template beside kTemplate.
        station.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (10, 'Ф1', 'Форма 1')");
        station.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (20, 'Ф2', 'Форма 2')");
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnitA + "', 'Завод')");
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnitB + "', 'Фабрика')");
        // User 0 gets no USERS row. Any other user gets one with the login "u" followed by its id.
        if (user != 0)
            station.execute("INSERT INTO USERS (ID_USER, LOGIN, NAME) VALUES (" + std::to_string(user) + ", 'u" +
                            std::to_string(user) + "', 'Пользователь')");
        // The right id is 100 + function + user * 20. User 0 gets 105..111 and user 1 gets
        // 125..131, so the seven ids of users 20 apart never meet.
        for (int function = 5; function <= 11; ++function) grant(user, function, 100 + function + user * 20);
    }

    // Inserts one USERRIGHTS row with no scope column, which tests can also call directly to add
    // single rights.
    void grant(std::int64_t user, int function, std::int64_t rightId)
    {
        station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (" + std::to_string(rightId) + ", " +
                        std::to_string(user) + ", " + std::to_string(function) + ")");
    }

    void open()
    {
        // The template list is loaded and template 10 located, and the session period set, before
        // the store's report list is refreshed last.
        templates.RefreshLocalFTList(station.context().reader(), false);
        templates.locate(kTemplate);
        station.context().session.FIdPeriod = kPeriod;
        store.RefreshReportList(false);
    }

    // A stored report version.
    void addReport(std::int64_t id, const db::DbTimestamp& date, int state = 0, std::int64_t idRef = -1,
                   const std::string& unit = kUnitA, std::int64_t idFT = kTemplate)
    {
        // The XML column holds "xml <id>", so stored versions can be told apart by their text.
        // ID_REF defaults to -1 and STATE to 0.
        station.execute("INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT, DATE_RPTI, ID_REF, XML, STATE) VALUES (" +
                        std::to_string(id) + ", '" + unit + "', " + std::to_string(kPeriod) + ", " +
                        std::to_string(idFT) + ", " + sqlDate(date) + ", " + std::to_string(idRef) + ", 'xml " +
                        std::to_string(id) + "', " + std::to_string(state) + ")");
    }

    std::int64_t count(const std::string& sql) { return station.count(sql); }
};

}  // namespace ovidat::test
