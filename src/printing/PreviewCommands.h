#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/UserInteraction.h"

namespace ovidat::printing {

// What a printed copy is made of, with the names the external viewer's files take.
struct PrintedCopySource {
    std::string reportXml;
    std::string templateXml;
    std::int64_t idFT = -1;
    int ftVersion = 0;
    std::int64_t idRpti = -1;
    std::string dateRpti;  // "ddmmyyyyhhnnss"
};

enum class Viewer { Internal, External };

// The viewer of "Просмотр": the external one when `UseOuterPreView` is on, or when it is
// off and Shift is held; with the key on, Shift chooses the built-in one.
Viewer chooseViewer(bool useOuterPreView, bool shiftHeld);

// The hint of "Просмотр" when an external print module exists as a file.
std::string printActionHint(bool externalExists, bool useOuterPreView);

// Starts the external viewer with the template and report documents saved into the
// temporary folder; a missing viewer gives the warning of the printed copy and nothing
// else. Answers whether the viewer was started.
bool startExternalViewer(platform::IUserInteraction& ui, const std::filesystem::path& viewer,
                         const PrintedCopySource& source, const std::filesystem::path& temporaryFolder);

// The save dialogs of "Экспорт": the preview window's (xlsx, xls) and the editor's (xlsx, doc).
platform::FileDialogRequest previewExportRequest();
platform::FileDialogRequest editorExportRequest();

inline constexpr const char* kPreviewCaption = "Формирование печатной копии отчета";

}  // namespace ovidat::printing
