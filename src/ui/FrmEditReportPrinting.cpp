// "Просмотр" and "Экспорт" of the report editor: the printed copy of the report.
#include <QAction>
#include <QGuiApplication>
#include <filesystem>

#include "platform/IniStorage.h"
#include "printing/PreviewCommands.h"
#include "printing/PrintedCopy.h"
#include "ui/FrmEditReport.h"
#include "ui/FrmPreviewReport.h"

namespace ovidat::ui {

std::string TfrmEditReport::PrintActionHint()
{
    const platform::TIniStorage settings(&session_.ui());
    std::error_code error;
    const std::string viewer = settings.OuterPreViewExeName();
    // The error_code overload makes a missing or unreadable viewer path count as absent instead of
    // throwing.
    const bool exists = !viewer.empty() && std::filesystem::is_regular_file(viewer, error);
    return printing::printActionHint(exists, settings.UseOuterPreView());
}

void TfrmEditReport::printCopy()
{
    // Keeps a shortcut or direct call from printing while the action is disabled.
    if (!actPrint->isEnabled()) return;
    try {
        const auto source = session_.PrintedCopySource();
        if (!source) return;
        const platform::TIniStorage settings(&session_.ui());
        // The Shift state is read at the moment of the command and passed to chooseViewer along
        // with the stored choice.
        const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
        if (printing::chooseViewer(settings.UseOuterPreView(), shift) == printing::Viewer::External) {
            // The external viewer gets the system temp directory and the method returns without
            // opening the modal preview.
            printing::startExternalViewer(session_.ui(), settings.OuterPreViewExeName(), *source,
                                          std::filesystem::temp_directory_path());
            return;
        }
        // Errors inside the preview go through the same error handler as this window.
        TfrmPreviewReport preview(*source, session_.ui(), [this] { session_.ShowCurrentError(); }, this);
        preview.exec();
    } catch (...) {
        session_.ShowCurrentError();
    }
}

bool TfrmEditReport::exportCopy()
{
    if (!actExport->isEnabled()) return false;
    try {
        const auto source = session_.PrintedCopySource();
        if (!source) return false;
        const auto file = session_.ui().chooseSaveFile(printing::editorExportRequest());
        // Cancelling the file chooser returns false without any message.
        if (!file) return false;
        printing::PrintedCopy copy;
        copy.LoadReport(source->reportXml, source->templateXml, printing::TRespChars::forReport());
        copy.ExportToFile(*file);
        return true;
    } catch (...) {
        session_.ShowCurrentError();
        return false;
    }
}

}  // namespace ovidat::ui
