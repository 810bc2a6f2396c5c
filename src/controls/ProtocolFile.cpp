/*
 * Links the protocol window to the platform. The rendered HTML page is saved through a save dialog
 * and an atomic file write, and the window's toggles and refresh are announced as user events
 * fired through the event subscriber.
 */
#include "controls/ProtocolFile.h"

#include "platform/EventSubscriber.h"
#include "platform/UserInteraction.h"
#include "common/AtomicFile.h"

namespace ovidat::controls {

namespace {

// Written whole or not at all: a failed write never destroys an older file.
bool writeFile(const std::string& name, const std::string& text)
{
    try {
        // Only FileCreateError becomes false; any other exception passes up to the caller.
        common::writeFileAtomically(name, text);
        return true;
    } catch (const FileCreateError&) {
        return false;
    }
}

}  // namespace

bool SaveProtocolHtml(platform::IUserInteraction& ui, const std::string& html)
{
    platform::FileDialogRequest request;
    request.title = kProtocolSaveTitle;
    request.filter = kProtocolSaveFilter;
    request.defaultExtension = "html";
    const auto name = ui.chooseSaveFile(request);
    // A cancelled dialog returns false without any message.
    if (!name) return false;
    if (writeFile(*name, html)) return true;
    ui.showMessage(platform::messageBoxText(kProtocolSaveFailed), kProtocolSaveFailedCaption, platform::MessageIcon::Error);
    return false;
}

void FireProtocolToggle(int eventId, bool on, const void* sender)
{
    platform::TUserEvent event;
    // FirstParam carries the toggle's new state as 1 or 0.
    event.FirstParam = on ? 1 : 0;
    event.Sender = sender;
    platform::EventSubscriber().FireEvent(eventId, event);
}

void FireProtocolRefresh(const void* sender)
{
    platform::TUserEvent event;
    event.Sender = sender;
    // The refresh event sets only the sender; FirstParam is left at its default.
    platform::EventSubscriber().FireEvent(platform::kEventRunControl, event);
}

}  // namespace ovidat::controls
