#include "controls/ProtocolFile.h"

#include "app/EventSubscriber.h"
#include "app/UserInteraction.h"
#include "common/AtomicFile.h"

namespace ovidat::controls {

namespace {

// Written whole or not at all: a failed write never destroys an older file.
bool writeFile(const std::string& name, const std::string& text)
{
    try {
        common::writeFileAtomically(name, text);
        return true;
    } catch (const FileCreateError&) {
        return false;
    }
}

}  // namespace

bool SaveProtocolHtml(app::IUserInteraction& ui, const std::string& html)
{
    app::FileDialogRequest request;
    request.title = kProtocolSaveTitle;
    request.filter = kProtocolSaveFilter;
    request.defaultExtension = "html";
    const auto name = ui.chooseSaveFile(request);
    if (!name) return false;
    if (writeFile(*name, html)) return true;
    ui.showMessage(app::messageBoxText(kProtocolSaveFailed), kProtocolSaveFailedCaption, app::MessageIcon::Error);
    return false;
}

void FireProtocolToggle(int eventId, bool on, const void* sender)
{
    app::TUserEvent event;
    event.FirstParam = on ? 1 : 0;
    event.Sender = sender;
    app::EventSubscriber().FireEvent(eventId, event);
}

void FireProtocolRefresh(const void* sender)
{
    app::TUserEvent event;
    event.Sender = sender;
    app::EventSubscriber().FireEvent(app::kEventRunControl, event);
}

}  // namespace ovidat::controls
