#include "controls/ProtocolFile.h"

#include <filesystem>
#include <fstream>

#include "platform/EventSubscriber.h"
#include "platform/UserInteraction.h"

namespace ovidat::controls {

namespace {

// Writes beside the target first, so a failed write never destroys an older file.
bool writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path target(name);
    std::filesystem::path temporary = target;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace

bool SaveProtocolHtml(platform::IUserInteraction& ui, const std::string& html)
{
    platform::FileDialogRequest request;
    request.title = kProtocolSaveTitle;
    request.filter = kProtocolSaveFilter;
    request.defaultExtension = "html";
    const auto name = ui.chooseSaveFile(request);
    if (!name) return false;
    if (writeFile(*name, html)) return true;
    ui.showMessage(platform::messageBoxText(kProtocolSaveFailed), kProtocolSaveFailedCaption, platform::MessageIcon::Error);
    return false;
}

void FireProtocolToggle(int eventId, bool on, const void* sender)
{
    platform::TUserEvent event;
    event.FirstParam = on ? 1 : 0;
    event.Sender = sender;
    platform::EventSubscriber().FireEvent(eventId, event);
}

void FireProtocolRefresh(const void* sender)
{
    platform::TUserEvent event;
    event.Sender = sender;
    platform::EventSubscriber().FireEvent(platform::kEventRunControl, event);
}

}  // namespace ovidat::controls
