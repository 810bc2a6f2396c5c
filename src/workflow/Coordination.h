#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/DbTimestamp.h"

namespace ovidat::reports {
class ReportStore;
}  // namespace ovidat::reports

namespace ovidat::workflow {

// One coordinator of a report version with its decision (QueryCoordinatingResult).
struct CoordinationResult {
    std::int64_t ID_USER = -1;
    std::string LOGIN;
    std::string NAME;
    std::string ANNOTATION;
    std::string COORDINATED;
};

// The decision dialog: preset with the user's STATUS (-1 without a row) and comment; true on OK.
class ICoordinateResultDialog {
public:
    virtual ~ICoordinateResultDialog() = default;
    virtual bool Execute(int& status, std::string& annotation) = 0;
};

inline constexpr const char* kAskForceCoordinated =
    "Не все ответственные лица согласовали отчет.\r\nХотите перевести отчет в состояние \"Согласован\" "
    "принудительно?";

// Coordination of report versions: who must agree, the decisions recorded, and their removal.
class Coordination {
public:
    explicit Coordination(reports::ReportStore& store);

    void setDialog(ICoordinateResultDialog* dialog) { dialog_ = dialog; }

    // True when every coordinator agrees, or when the user confirms a forced move.
    bool CheckCoordinatingData(const std::string& codeEsn, bool showMessage, const db::DbTimestamp& version,
                               std::int64_t idRpti, std::int64_t idFT);
    // Deletes every decision on the version; inside a running write transaction errors go
    // to the caller. False when the version could not be locked or an error was shown.
    bool ClearCoordinatedDataForReport(bool showMessage, const db::DbTimestamp& version, std::int64_t idRpti);
    // Lets the current user record a decision on the report current in the list.
    bool ChangeCoordinateResult();
    // The coordinators of the report current in the list (each once) with their decisions on
    // the version; checks function 6 when asked.
    std::vector<CoordinationResult> QueryCoordinatingResult(bool checkRights);
    std::vector<CoordinationResult> QueryCoordinatingResult(const std::string& codeEsn, std::int64_t idFT,
                                                            const db::DbTimestamp& version, std::int64_t idRpti);

private:
    void postDecision(std::int64_t idRpti, const db::DbTimestamp& version);

    reports::ReportStore& store_;
    ICoordinateResultDialog* dialog_ = nullptr;
};

}  // namespace ovidat::workflow
