/*
 * Implements the sign, verify and encrypt subcommands, each over one crypto session opened by
 * openSession from the provider library, the store folder and the deployment's recipient settings.
 * Signing logs in with a CliKeyPrompt that supplies the key file and password, and a
 * certificate-selection callback picks the attribute certificate by its registration code.
 * Verification and encryption log in without a key. Each command reads the input file, calls the
 * session, and writes the result to a file or to standard output. Failures the session reports
 * become the failed exit code, and thrown errors go to the application's handler.
 */
#include "cli/CryptoCommands.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <ostream>

#include "platform/DeploymentSettings.h"
#include "platform/IniStorage.h"
#include "cli/InputFile.h"
#include "cli/TerminalInput.h"
#include "common/Errors.h"
#include "crypto/CryptMain.h"

namespace ovidat::cli {
namespace {

std::unique_ptr<crypto::TCryptMain> openSession(const CryptoOptions& options)
{
    // An empty --provider means the default library path from the settings storage.
    const std::string path = options.provider.empty() ? platform::TIniStorage::defaultCryptoLibraryPath() : options.provider;
    std::string reason;
    std::shared_ptr<crypto::CryptoLibrary> library = crypto::CryptoLibrary::open(path, &reason);
    // The open reason is filled in by the library loader and goes into the message together with
    // the library file name.
    if (!library) throw Error("Cannot load the crypto provider " + crypto::CryptoLibrary::libraryFile(path) + ": " + reason);
    crypto::CryptoDeployment deployment;
    // If loading the deployment settings throws Error, deployment stays default-constructed. Other
    // exception types propagate.
    try {
        const platform::DeploymentSettings settings = platform::DeploymentSettings::load();
        deployment = {settings.recipientEmails(), settings.rootAuthorityEmail()};
    } catch (const Error&) {
        // Signing and checking need no deployment values; encryption says what is missing.
    }
    return std::make_unique<crypto::TCryptMain>(library, options.store, deployment);
}

void writeOutput(const std::string& file, const std::string& bytes, std::ostream& out)
{
    // An empty file name means the bytes go to the given output stream.
    if (file.empty()) {
        out << bytes;
        return;
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << bytes;
    stream.close();
    // The stream is checked after close, so a failure while flushing is also reported.
    if (!stream) throw Error("Cannot write " + file);
}

// Reads the password from a file descriptor (one line), else from the terminal.
class CliKeyPrompt : public crypto::IKeyPrompt {
public:
    CliKeyPrompt(std::string keyFile, int fd, std::ostream& err) : keyFile_(std::move(keyFile)), fd_(fd), err_(err) {}
    bool askKey(std::string& keyFile, std::string& password) override
    {
        keyFile = keyFile_;
        // A negative descriptor (the default of --password-fd) means prompting at the terminal.
        if (fd_ < 0) {
            password = TerminalInput::standardInput().secret("Пароль личного ключа: ", err_);
            return true;
        }
        char c = 0;
        while (::read(fd_, &c, 1) == 1 && c != '\n') password += c;
        if (!password.empty() && password.back() == '\r') password.pop_back();
        return true;
    }

private:
    std::string keyFile_;
    int fd_;
    std::ostream& err_;
};

}  // namespace

void CryptoOptions::declare(CLI::App& command)
{
    // The positional document file must exist before the command runs.
    command.add_option("file", file, "Document file")->required()->check(CLI::ExistingFile);
    command.add_option("--provider", provider, "Crypto provider library (default: beside the program)");
    command.add_option("--store", store, "Certificate store folder (default: the provider's)");
}

void SignCommand::declare(CLI::App& command)
{
    options_.declare(command);
    command.add_option("--key", key_, "Personal key file (PKCS#12)")->required();
    command.add_option("--password-fd", passwordFd_, "Read the key password from this file descriptor");
    command.add_option("--unp", unp_, "Registration code of the attribute certificate to use");
    command.add_option("--out", out_, "Signed document to write (default: standard output)");
}

int SignCommand::run(CliStreams& streams)
{
    std::unique_ptr<crypto::TCryptMain> session = openSession(options_);
    CliKeyPrompt prompt(key_, passwordFd_, streams.err);
    session->setKeyPrompt(&prompt);
    session->setShowMessage([&streams](const std::string& text) { streams.err << text << '\n'; });
    // The first attribute certificate whose registration-code value equals --unp is the only one
    // kept. If none matches, no choice is returned.
    session->setSelectCerts([this](crypto::TAttrCertList& list, bool) -> std::optional<crypto::SelectedAttributeCertificate> {
        for (const auto& [serial, info] : list) {
            if (info->value(crypto::kUnpRucOid) == unp_) return crypto::TCertExtInfo::KeepOnly(list, std::string(serial));
        }
        return std::nullopt;
    });
    // When Login fails, the signature is reported as having no registration code chosen, and the
    // exit code is 1.
    if (!session->Login(true, !unp_.empty())) {
        streams.err << options_.file << ": no registration code chosen for the signature\n";
        return kExitFailed;
    }
    common::XmlDocument document = common::XmlDocument::parse(ReadInputFile(options_.file));
    std::string bytes, error;
    // The signature element is named SignInfo, which matches VerifyCommand's default path
    // /ROOT/SignInfo.
    if (!session->SignXMLDoc(document, "SignInfo", bytes, error)) {
        streams.err << options_.file << ": " << error << '\n';
        return kExitFailed;
    }
    writeOutput(out_, bytes, streams.out);
    return kExitSuccess;
}

void VerifyCommand::declare(CLI::App& command)
{
    options_.declare(command);
    command.add_option("--path", path_, "Path of the signature element");
}

int VerifyCommand::run(CliStreams& streams)
{
    std::unique_ptr<crypto::TCryptMain> session = openSession(options_);
    // The result of Login is not checked here; verification goes on either way.
    session->Login(false, false);
    common::XmlDocument document = common::XmlDocument::parse(ReadInputFile(options_.file));
    std::int16_t code = 0;
    std::string codes, error;
    if (!session->CheckXMLDocSignCorrectly(document, code, codes, path_, error)) {
        streams.err << options_.file << ": " << error;
        // The check's error code is printed only when it is nonzero.
        if (code != 0) streams.err << " (" << code << ")";
        streams.err << '\n';
        return kExitFailed;
    }
    streams.out << "Подпись верна. УНП: " << codes << '\n';
    return kExitSuccess;
}

void EncryptCommand::declare(CLI::App& command)
{
    options_.declare(command);
    command.add_option("--out", out_, "Enveloped data to write (DER)")->required();
}

int EncryptCommand::run(CliStreams& streams)
{
    std::unique_ptr<crypto::TCryptMain> session = openSession(options_);
    // Encryption needs no personal key, so the session logs in without authorization.
    session->LoginWithoutAuthorization();
    std::string bytes = ReadInputFile(options_.file), error;
    if (!session->EncryptText(bytes, error)) {
        streams.err << options_.file << ": " << error << '\n';
        return kExitFailed;
    }
    // Whatever EncryptText leaves in bytes is what gets written to --out.
    writeOutput(out_, bytes, streams.out);
    return kExitSuccess;
}

}  // namespace ovidat::cli
