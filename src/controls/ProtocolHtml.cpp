/*
 * Renders a control protocol as HTML. The stylesheet file is read whole and then compiled. A read
 * failure and a compile failure both raise the same damaged-template message naming the file's
 * path.
 */
#include "controls/ProtocolHtml.h"

#include <fstream>
#include <optional>

#include "common/Errors.h"
#include "common/XslTransform.h"

namespace ovidat::controls {

namespace {

std::string damaged(const std::filesystem::path& file)
{
    std::string text = kTransformationDamaged;
    // Fills the message's one %s placeholder with the full path.
    text.replace(text.find("%s"), 2, file.string());
    return text;
}

std::optional<std::string> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // bad marks a real read error, as opposed to plain end of file.
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

std::string ProtocolToHtml(const common::XmlDocument& protocol, const std::filesystem::path& stylesheetFile)
{
    const std::optional<std::string> text = readFile(stylesheetFile);
    if (!text) throw Error(damaged(stylesheetFile));
    std::optional<common::XslTransform> transform;
    // Any std::exception from compiling counts as a damaged stylesheet; errors from the transform
    // itself are outside this try and pass up unchanged.
    try {
        transform.emplace(common::XslTransform::compile(*text));
    } catch (const std::exception&) {
        throw Error(damaged(stylesheetFile));
    }
    return transform->transformToString(protocol);
}

}  // namespace ovidat::controls
