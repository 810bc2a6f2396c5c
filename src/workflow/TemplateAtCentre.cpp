/*
 * Compares the centre's description of a template with the local list before sending; an error
 * from the centre's call propagates.
 */
#include "workflow/TemplateAtCentre.h"

#include "exchange/CentreConnection.h"
#include "platform/UserInteraction.h"
#include "reports/TemplateList.h"

namespace ovidat::workflow {

bool CheckTemplateAtCentre(exchange::CentreConnection& centre, const reports::TemplateList& templates,
                           platform::IUserInteraction& ui, std::int64_t idFT)
{
    const auto description = centre.ReceiveService().GetTemplateDescriptionByID(idFT);
    const reports::TemplateListItem* local = templates.find(idFT);
    // A template missing locally, another identifier or another version gives the message and
    // false.
    if (local != nullptr && description.templateid() == idFT && description.template_ver() == local->FT_VERSION)
        return true;
    platform::showInformation(ui, kMsgNewTemplateVersion);
    return false;
}

}  // namespace ovidat::workflow
