// The formula source parser and the compiler against the rich sample template.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "controls/FormulaCompiler.h"
#include "controls/FormulaSource.h"
#include "templates/TemplateDocument.h"

// The template is parsed and the compiler built once for the whole run, and each input goes
// through both the parser and the compiler. Only Error is caught, so any other exception escapes
// and the fuzzer reports it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    static const templates::TemplateDocument templateDocument =
        templates::TemplateDocument::parse(fuzz::readTestData("templates/rich.xml"));
    static const controls::FormulaCompiler compiler(templateDocument);
    const std::string source(reinterpret_cast<const char*>(data), size);
    try {
        (void)controls::formula::parseFormulas(source);
        (void)compiler.compile(source);
    } catch (const Error&) {
    }
    return 0;
}
