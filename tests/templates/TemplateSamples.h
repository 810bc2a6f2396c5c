#pragma once

#include <string>

#include "TempDir.h"
#include "templates/TemplateDocument.h"

namespace ovidat::templates::test {

// A sample template of tests/data/templates by file name ("rich.xml").
inline TemplateDocument sampleTemplate(const std::string& name)
{
    return TemplateDocument::load(ovidat::test::testDataFolder() / "templates" / name);
}

inline std::string sampleTemplateText(const std::string& name)
{
    return ovidat::test::readFile(ovidat::test::testDataFolder() / "templates" / name);
}

}  // namespace ovidat::templates::test
