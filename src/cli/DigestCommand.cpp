/*
 * Prints the document digest of a file's bytes. startVectorOf takes the start vector from
 * --start-vector or, when that is empty, from the deployment settings. The file is then hashed in
 * binary mode, and the lowercase hex digest goes to the output stream. A bad start vector or an
 * unopenable file throws an Error to the caller. A failure inside the hash returns kExitUsage with
 * the reason.
 */
#include "cli/DigestCommand.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "platform/DeploymentSettings.h"
#include "common/Errors.h"
#include "crypto/DocumentHash.h"

namespace ovidat::cli {
namespace {

// origin records where the text came from, either the option or "settings file: key", so a bad
// value names its source.
crypto::Stb1176Hash::Octets startVectorOf(const std::string& given)
{
    std::string text = given;
    std::string origin = "--start-vector";
    if (text.empty()) {
        const platform::DeploymentSettings settings = platform::DeploymentSettings::load();
        text = settings.documentHashStartVector();
        origin = settings.fileName() + ": Crypto/DocumentHashStartVector";
        // An empty option together with an empty deployment value leaves no start vector, so this
        // is an error rather than a default.
        if (text.empty()) throw Error("В файле параметров установки " + settings.fileName() +
                                      " не задано значение Crypto/DocumentHashStartVector");
    }
    crypto::Stb1176Hash::Octets octets{};
    // fromHex fills the octets; any text it rejects is reported together with its origin.
    if (!crypto::Stb1176Hash::fromHex(text, octets))
        throw Error(origin + ": the start vector must be 64 hexadecimal digits");
    return octets;
}

}  // namespace

void DigestCommand::declare(CLI::App& command)
{
    command.add_option("file", file_, "File whose bytes are hashed")->required();
    command.add_option("--start-vector", startVector_,
                       "Start vector, 64 hexadecimal digits (default: the deployment value)");
}

int DigestCommand::run(CliStreams& streams)
{
    // The start vector is resolved before the file is opened, so a bad vector is reported even
    // when the file is missing too.
    const crypto::Stb1176Hash::Octets startVector = startVectorOf(startVector_);
    std::ifstream file(file_, std::ios::binary);
    if (!file) throw Error("Cannot open " + file_ + ": " + std::strerror(errno));
    std::string hash, error;
    if (!crypto::ComputeDocumentHash(file, startVector, hash, error)) {
        streams.err << file_ << ": " << error << '\n';
        // A hash failure returns kExitUsage; open failures are thrown instead and left to the
        // caller.
        return kExitUsage;
    }
    streams.out << hash << '\n';
    return kExitSuccess;
}

}  // namespace ovidat::cli
