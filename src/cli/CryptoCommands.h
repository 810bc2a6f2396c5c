#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// Options shared by the crypto commands: where the provider library and its store are.
struct CryptoOptions {
    std::string file;
    std::string provider;  // default: the provider beside the executables
    std::string store;     // default: the provider's own store folder
    void declare(CLI::App& command);
};

// "ovidat-cli sign FILE --key KEY.p12 [--password-fd N] [--unp CODE] [--out OUT]": signs an
// XML document (a SignInfo element appended to its document element) with the personal
// key; the password comes from the file descriptor, else from the terminal or standard
// input. --unp chooses the attribute certificate when the key has several. Exit code 0
// when signed, 1 when the signature could not be made, 2 on other errors.
class SignCommand : public CliCommand {
public:
    std::string name() const override { return "sign"; }
    std::string description() const override { return "Sign an XML document with the personal key"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    CryptoOptions options_;
    std::string key_, out_, unp_;
    int passwordFd_ = -1;
};

// "ovidat-cli verify FILE [--path /ROOT/SignInfo]": checks the document's signature against
// the certificate store. Exit code 0 and the signer's registration codes when valid, 1 with
// the reason (and the check's error code) when not, 2 on other errors.
class VerifyCommand : public CliCommand {
public:
    std::string name() const override { return "verify"; }
    std::string description() const override { return "Check the signature of an XML document"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    CryptoOptions options_;
    std::string path_ = "/ROOT/SignInfo";
};

// "ovidat-cli encrypt FILE --out OUT": enveloped data for the receiving centre's
// certificates in the store (the deployment's recipient addresses). Exit code 0 when
// written, 1 when no recipient certificate is found, 2 on other errors.
class EncryptCommand : public CliCommand {
public:
    std::string name() const override { return "encrypt"; }
    std::string description() const override { return "Encrypt a file for the receiving centre"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    CryptoOptions options_;
    std::string out_;
};

}  // namespace ovidat::cli
