// The template loader (parse, projection, structure check), the graph numbering
// and the template builder over arbitrary bytes: each either succeeds or raises
// an error of our hierarchy.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/Errors.h"
#include "templates/OrderGraphPrograph1.h"
#include "templates/TAVRO_TEMPLATE_BUILDER.h"
#include "templates/TemplateDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat::templates;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const TemplateDocument document = TemplateDocument::parse(text);
        std::int64_t sum = 0;
        forEachNumberedGraph(*document.datasets(), -1,
                             [&sum](const DescriptionGraphPRecord&, std::int32_t number) { sum += number; });
        const TOrderGraphPrograph1 order(document);
        (void)order.orderOf(sum);
    } catch (const ovidat::Error&) {
    }
    try {
        TTAVRO_TEMPLATE_BUILDER builder;
        builder.SetXml(text);
        builder.BuildTemplate();
    } catch (const ovidat::Error&) {
    }
    return 0;
}
