#pragma once

#include <cstdint>
#include <string>

#include "UiTestSupport.h"
#include "app/DataBaseDataModule.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::test {

// Prepares a workstation for the report editor tests: the template stored and current, a
// reporting unit named "Завод", the period chosen and the report list read.
inline bool prepareEditorStation(UiWorkstation& station, const std::string& templateFile, std::int64_t idFT,
                                 const std::string& unit, std::int64_t period)
{
    if (!station.open()) return false;
    station.insertTemplate(templateFile, idFT);
    auto& dm = *station.dataModule;
    {
        auto& write = dm.WriteTransaction();
        db::WriteTransactionGuard guard(write);
        db::Statement insert(write, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (:CODE, 'Завод')");
        insert.setText("CODE", unit).execute();
        guard.commit();
    }
    dm.templateList().RefreshLocalFTList(dm.accessContext().reader(), false);
    dm.templateList().locate(idFT);
    dm.session().FIdPeriod = period;
    dm.reportStore().RefreshReportList(false);
    return true;
}

}  // namespace ovidat::test
