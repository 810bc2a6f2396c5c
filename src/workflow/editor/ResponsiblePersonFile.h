#pragma once

#include <string>
#include <vector>

#include "reports/Users.h"

namespace ovidat::workflow {

// The responsible persons last saved for a reporting unit, kept in the configuration
// folder as "UL<unit code>.ini" (section [Person1], keys NAME, DEPARTMENT, PHONE, EMAIL)
// so that the next new report of the unit starts with them.
class ResponsiblePersonFile {
public:
    // The file of a unit in the configuration folder.
    static std::string FileName(const std::string& codeEsn);

    // The stored persons; empty when there is no file or it cannot be read.
    static std::vector<reports::ResponsiblePerson> Load(const std::string& codeEsn);
    // Replaces the stored persons; false (nothing shown) when the file cannot be written.
    static bool Store(const std::string& codeEsn, const std::vector<reports::ResponsiblePerson>& persons);
};

}  // namespace ovidat::workflow
