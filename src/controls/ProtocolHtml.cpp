#include "controls/ProtocolHtml.h"

#include "common/Errors.h"
#include "common/Resources.h"
#include "common/XslTransform.h"

namespace ovidat::controls {

std::string ProtocolToHtml(const common::XmlDocument& protocol)
{
    const auto stylesheet = common::Resources::find(kProtocolStylesheet);
    if (!stylesheet) throw Error(std::string("Ресурс ") + kProtocolStylesheet + " не найден");
    static thread_local const common::XslTransform transform = common::XslTransform::compile(*stylesheet);
    return transform.transformToString(protocol);
}

}  // namespace ovidat::controls
