/*
 * Backs the print preview commands. It picks the built-in or external viewer from the setting and
 * Shift, builds the action hint, launches the external viewer on copies of the template and report
 * XML, and supplies the export dialogs' file filters. startExternalViewer checks the viewer file,
 * then writes both documents into a fresh private folder under the given temporary folder. It
 * starts the program with the two paths and does not wait for it to end.
 */
#include "printing/PreviewCommands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Errors.h"

extern char** environ;

namespace ovidat::printing {

namespace {

constexpr const char* kViewerMissing =
    "Не найден файл приложения внешнего модуля просмотра отчета.\r\nУкажите правильный путь к файлу %sили %s "
    "внутренний механизм просмотра отчета.";

std::string viewerMissingText()
{
    // The two placeholders are replaced in order, because each find locates the first %s still
    // left in the text.
    std::string text = kViewerMissing;
    text.replace(text.find("%s"), 2, "в настройках программы ");
    text.replace(text.find("%s"), 2, "используйте");
    return text;
}

// Starts the program in its own folder without waiting for it; a child of a child, so
// that nothing is left to reap when it ends.
bool spawnDetached(const std::filesystem::path& program, std::vector<std::string> arguments)
{
    // The intermediate child forks the real program and exits at once, so this process waits only
    // for that short-lived child.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (fork() == 0) {
            std::vector<char*> argv;
            std::string name = program.string();
            argv.push_back(name.data());
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            // The program runs with its own folder as working directory. If chdir or execv fails,
            // the grandchild exits with 127.
            if (chdir(program.parent_path().c_str()) == 0) execv(name.c_str(), argv.data());
            _exit(127);
        }
        // _exit skips the atexit handlers and stream flushes of the forked copy of this process.
        _exit(0);
    }
    int status = 0;
    // waitpid is called again after any failure until it returns the child.
    while (waitpid(child, &status, 0) < 0) {}
    // True when the first fork succeeded and the intermediate child exited normally with status 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

Viewer chooseViewer(bool useOuterPreView, bool shiftHeld)
{
    // Shift inverts the setting: with both off or both on the result is Internal, and with exactly
    // one on it is External.
    return useOuterPreView != shiftHeld ? Viewer::External : Viewer::Internal;
}

std::string printActionHint(bool externalExists, bool useOuterPreView)
{
    std::string hint = "Формирование печатной копии отчета";
    // Without an external module, the hint names no viewer and offers no Shift alternative.
    if (!externalExists) return hint;
    return hint + (useOuterPreView ? " внешним модулем\r\n+Shift - внутренним механизмом"
                                   : " внутренним механизмом\r\n+Shift - внешним модулем");
}

bool startExternalViewer(platform::IUserInteraction& ui, const std::filesystem::path& viewer,
                         const PrintedCopySource& source, const std::filesystem::path& temporaryFolder)
{
    std::error_code error;
    if (viewer.empty() || !std::filesystem::is_regular_file(viewer, error)) {
        platform::showWarning(ui, viewerMissingText());
        return false;
    }
    // A private folder of its own: a name planted in the shared temporary folder is never followed.
    std::string pattern = (temporaryFolder / "ovidat-preview-XXXXXX").string();
    // mkdtemp replaces the six X's in `pattern` in place and creates the folder with owner-only
    // access. A failure raises FileCreateError instead of returning false.
    if (!mkdtemp(pattern.data())) throw FileCreateError("Не удалось создать временную папку для внешнего модуля просмотра");
    const std::filesystem::path folder = pattern;
    // File names come from the source's ids and version: idFT 12 and ftVersion 3 give 12_3.xml.
    const std::filesystem::path templateFile =
        folder / (std::to_string(source.idFT) + "_" + std::to_string(source.ftVersion) + ".xml");
    const std::filesystem::path reportFile =
        folder / (std::to_string(source.idRpti) + "_" + source.dateRpti + ".xml");
    // Both documents are written before the viewer is started.
    common::writeFileAtomically(templateFile, source.templateXml);
    common::writeFileAtomically(reportFile, source.reportXml);
    // Each path is one argument of its own: no shell reads them.
    return spawnDetached(viewer, {templateFile.string(), reportFile.string()});
}

platform::FileDialogRequest previewExportRequest()
{
    platform::FileDialogRequest request;
    // Each filter is a description and pattern pair separated by bars, and both dialogs default to
    // XLSX.
    request.filter = "Excel(*.xlsx)|*.xlsx|Excel 97-2003(*.xls)|*.xls";
    request.defaultExtension = "XLSX";
    return request;
}

platform::FileDialogRequest editorExportRequest()
{
    platform::FileDialogRequest request;
    request.filter = "Excel(*.xlsx)|*.xlsx|Документ Word 97-2003(*.doc)|*.doc";
    request.defaultExtension = "XLSX";
    return request;
}

}  // namespace ovidat::printing
