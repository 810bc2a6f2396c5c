#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ovidat::common {
class AtomicFileWriter;
}

namespace ovidat::cli {

// Writes a file named on the command line whole or not at all (common/AtomicFile.h):
// an output that cannot be written leaves the file that was there before, and
// raises FileCreateError "Не удалось записать файл \"NAME\": REASON".
void WriteOutputFile(const std::string& name, const std::string& text);

// The same for output too large to be held whole: the file is opened at the first
// piece and takes its name at commit(); dropped without a commit, it leaves the
// file that was there before and nothing else. Raises FileCreateError as above.
class OutputFileWriter {
public:
    explicit OutputFileWriter(std::string name);
    ~OutputFileWriter();
    OutputFileWriter(const OutputFileWriter&) = delete;
    OutputFileWriter& operator=(const OutputFileWriter&) = delete;

    void write(std::string_view piece);
    void commit();

private:
    std::string name_;
    std::unique_ptr<common::AtomicFileWriter> file_;
};

}  // namespace ovidat::cli
