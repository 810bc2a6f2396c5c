/*
 * Converts an xlsx printed copy to the xls format by running LibreOffice's soffice in headless
 * mode inside a temporary folder. findOfficeConverter finds an executable soffice on PATH.
 * convertToXls runs it through runProgram and directs its output into the folder, then copies the
 * produced file to the target in one atomic write. The temporary folder holds both the converted
 * file and the soffice profile, and it is removed when convertToXls returns or throws.
 */
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "printing/PrintedCopy.h"
#include "printing/XlsxWriter.h"

extern char** environ;

namespace ovidat::printing {

namespace {

// Runs a program with its arguments (no shell); answers its exit status.
int runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // argv points into the strings of copies, so copies must outlive the posix_spawn call; the
    // program path itself becomes argv[0].
    std::vector<char*> argv;
    std::vector<std::string> copies{program.string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so the child neither reads the caller's input
    // nor writes into its output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    // A child ended by a signal also yields -1, as does a failed spawn, so only a normal exit
    // gives its own status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::optional<std::filesystem::path> findOfficeConverter()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // Splits PATH at ':'. The `<=` lets the entry after the last colon be tried, and end > start
    // skips empty entries: with "/a::/b" the candidates are /a/soffice and /b/soffice.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "soffice";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

void convertToXls(const std::filesystem::path& xlsx, const std::filesystem::path& file)
{
    const auto office = findOfficeConverter();
    if (!office)
        throw Error("Для сохранения в формате xls нужен LibreOffice (программа soffice), он не установлен.\r\n"
                    "Сохраните печатную копию в формате xlsx.");
    TemporaryFolder folder;
    // A user installation inside the temporary folder keeps soffice away from the user's own
    // profile, and it is deleted with the folder.
    const std::string profile = "-env:UserInstallation=file://" + (folder.path() / "profile").string();
    const int status = runProgram(*office, {profile, "--headless", "--convert-to", "xls", "--outdir",
                                            folder.path().string(), xlsx.string()});
    const std::filesystem::path converted = folder.path() / (xlsx.stem().string() + ".xls");
    if (status != 0 || !std::filesystem::exists(converted))
        throw Error("LibreOffice не смог преобразовать печатную копию в формат xls.");
    common::writeFileAtomically(file, readWholeFile(converted));
}

}  // namespace ovidat::printing
