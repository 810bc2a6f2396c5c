/*
 * Writes files named on the command line through common's atomic writers. Every
 * common::FileWriteError is turned into a FileCreateError that carries the file name and the
 * writer's reason. WriteOutputFile writes a whole text at once. OutputFileWriter opens its atomic
 * writer lazily, at the first piece or at commit.
 */
#include "cli/OutputFile.h"

#include "common/AtomicFile.h"
#include "common/Errors.h"

namespace ovidat::cli {

namespace {

FileCreateError notWritten(const std::string& name, const common::FileWriteError& error)
{
    // The message joins the file name with the reason that the atomic writer gave.
    return FileCreateError("Не удалось записать файл \"" + name + "\": " + error.reason());
}

}  // namespace

void WriteOutputFile(const std::string& name, const std::string& text)
{
    try {
        common::writeFileAtomically(name, text);
    } catch (const common::FileWriteError& error) {
        throw notWritten(name, error);
    }
}

OutputFileWriter::OutputFileWriter(std::string name) : name_(std::move(name)) {}

OutputFileWriter::~OutputFileWriter() = default;

void OutputFileWriter::write(std::string_view piece)
{
    try {
        // A failed writer is reset, so a later write or commit opens a new one instead of reusing
        // the broken one.
        if (!file_) file_ = std::make_unique<common::AtomicFileWriter>(name_);
        file_->write(piece);
    } catch (const common::FileWriteError& error) {
        file_.reset();
        throw notWritten(name_, error);
    }
}

void OutputFileWriter::commit()
{
    try {
        // A commit with no piece written first creates the writer, so the file is replaced by an
        // empty one.
        if (!file_) file_ = std::make_unique<common::AtomicFileWriter>(name_);
        file_->commit();
    } catch (const common::FileWriteError& error) {
        file_.reset();
        throw notWritten(name_, error);
    }
}

}  // namespace ovidat::cli
