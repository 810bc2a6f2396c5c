// ovidat-pki: creates a test certification authority, certificates for users and for
// the receiving centre, attribute certificates and revocation lists (docs/crypto-provider.md).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "crypto/PkiIssuer.h"

namespace {

using ovidat::crypto::PkiIssuer;
namespace fs = std::filesystem;

// Reads the whole file in binary mode into a string and throws when it cannot be opened.
// Certificates, keys and password files all pass through here, and an empty file yields an empty
// string.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Cannot open " + path.string());
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const fs::path& path, const std::string& bytes, bool secret = false)
{
    // Creates any missing folders so that --out may name a new folder. A bare file name has no
    // parent and is written in the working folder.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("Cannot write " + path.string());
        // For key and PKCS#12 output, the file is narrowed to owner read/write once it exists,
        // before any bytes are streamed into it.
        if (secret) ::chmod(path.c_str(), 0600);
        file << bytes;
    }
    // Each written path is printed on its own line. The inner scope closes the stream first, so
    // the file is complete when it is reported.
    std::cout << path.string() << '\n';
}

// Expects the ca.cer and ca.key pair that the ca subcommand writes into a folder. If either is
// missing, readFile throws.
PkiIssuer::Issued authorityIn(const fs::path& folder)
{
    return {readFile(folder / "ca.cer"), readFile(folder / "ca.key")};
}

// Only trailing CR and LF characters are removed, so a file holding "pw\r\n" gives "pw".
// Characters inside the text are kept.
std::string passwordFrom(const std::string& file)
{
    std::string password = readFile(file);
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();
    return password;
}

// One Options object serves every subcommand. Only the fields declared by the chosen subcommand
// are filled, and the rest keep their defaults.
struct Options {
    std::string out, ca, holder, passwordFile, commonName = "Ovidat Test CA", email;
    PkiIssuer::Subject subject;
    std::string unp;
    // Default validity is 3 * 365 = 1095 days.
    int days = 3 * 365;
    // Stays 0 unless --serial is given, and is passed unchanged to PkiIssuer::issue.
    std::uint64_t serial = 0;
    std::vector<std::string> revoke, hold;
};

void declare(CLI::App& app, Options& o)
{
    CLI::App* ca = app.add_subcommand("ca", "Create a certification authority: OUT/ca.cer and OUT/ca.key");
    ca->add_option("--out", o.out, "Folder")->required();
    ca->add_option("--cn", o.commonName, "Common name");
    ca->add_option("--email", o.email, "E-mail address");

    CLI::App* cert = app.add_subcommand("cert", "Issue a certificate: OUT.cer, OUT.key and, with a password, OUT.p12");
    cert->add_option("--ca", o.ca, "Folder of the authority")->required();
    cert->add_option("--out", o.out, "Base name of the files")->required();
    cert->add_option("--cn", o.subject.commonName, "Common name")->required();
    cert->add_option("--email", o.subject.email, "E-mail address");
    cert->add_option("--org", o.subject.organisation, "Organisation");
    cert->add_option("--department", o.subject.department, "Department");
    cert->add_option("--title", o.subject.title, "Position");
    cert->add_option("--surname", o.subject.surname, "Surname");
    cert->add_option("--given-name", o.subject.givenName, "Given names");
    cert->add_option("--unp-ruc", o.subject.unpRuc, "Registration code in the extension 1.2.112.1.2.1.1.1.1.2");
    cert->add_option("--unp-mns", o.subject.unpMns, "Registration code in the subject 1.3.6.1.4.1.12656.106.101");
    cert->add_option("--serial", o.serial, "Serial number (default: random)");
    cert->add_option("--days", o.days, "Validity in days");
    cert->add_option("--password-file", o.passwordFile, "File whose first line is the PKCS#12 password");

    CLI::App* attr = app.add_subcommand("attr", "Issue an attribute certificate for a holder certificate");
    attr->add_option("--ca", o.ca, "Folder of the authority")->required();
    attr->add_option("--holder", o.holder, "Holder certificate (DER)")->required();
    attr->add_option("--out", o.out, "Certificate file to write")->required();
    attr->add_option("--org", o.subject.organisation, "Organisation");
    attr->add_option("--title", o.subject.title, "Position");
    attr->add_option("--unp", o.unp, "Registration code")->required();
    attr->add_option("--days", o.days, "Validity in days");

    CLI::App* crl = app.add_subcommand("crl", "Issue a revocation list");
    crl->add_option("--ca", o.ca, "Folder of the authority")->required();
    crl->add_option("--out", o.out, "List file to write")->required();
    crl->add_option("--revoke", o.revoke, "Certificate to revoke (key compromise)");
    crl->add_option("--hold", o.hold, "Certificate to suspend (certificateHold)");
    crl->add_option("--days", o.days, "Days until the next update");
    // Exactly one subcommand is accepted, which is why the final else in run can only be crl.
    app.require_subcommand(1, 1);
}

void run(CLI::App& app, const Options& o)
{
    // Converts days to seconds, so the default is 1095 * 86400 = 94608000. The cast to 64 bits
    // comes before the multiplication, so large --days values do not overflow int.
    const std::int64_t validFor = std::int64_t(o.days) * 86400;
    if (app.got_subcommand("ca")) {
        const PkiIssuer::Issued authority = PkiIssuer::createAuthority(o.commonName, o.email);
        writeFile(fs::path(o.out) / "ca.cer", authority.certificate);
        writeFile(fs::path(o.out) / "ca.key", authority.key, true);
    } else if (app.got_subcommand("cert")) {
        // The authority is read from the --ca folder, and the validity pair is -86400 seconds (one
        // day) and validFor.
        const PkiIssuer::Issued issued = PkiIssuer::issue(authorityIn(o.ca), o.subject, {-86400, validFor}, o.serial);
        writeFile(o.out + ".cer", issued.certificate);
        writeFile(o.out + ".key", issued.key, true);
        // A PKCS#12 bundle is produced only when --password-file is given, and like the key it is
        // written owner-only.
        if (!o.passwordFile.empty()) writeFile(o.out + ".p12", PkiIssuer::pkcs12(issued, passwordFrom(o.passwordFile)), true);
    } else if (app.got_subcommand("attr")) {
        const PkiIssuer::Issued issued = PkiIssuer::issueAttribute(
            authorityIn(o.ca), readFile(o.holder), o.subject.organisation, o.subject.title, o.unp, {-86400, validFor});
        writeFile(o.out, issued.certificate);
    } else {
        // All --revoke entries come first with the flag false, then all --hold entries with the
        // flag true. The list is issued with -60 seconds and validFor.
        std::vector<PkiIssuer::Revocation> entries;
        for (const std::string& file : o.revoke) entries.push_back({readFile(file), false});
        for (const std::string& file : o.hold) entries.push_back({readFile(file), true});
        writeFile(o.out, PkiIssuer::revocationList(authorityIn(o.ca), entries, -60, validFor));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app("Test and demonstration PKI material for Ovidat");
    Options options;
    declare(app, options);
    // On a parse error or a help request, CLI11_PARSE returns from main with the parser's exit
    // code, so run never sees an unparsed Options.
    CLI11_PARSE(app, argc, argv);
    // Any std::exception from file access or the issuer is printed with the tool prefix and exits
    // with status 1.
    try {
        run(app, options);
    } catch (const std::exception& error) {
        std::cerr << "ovidat-pki: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
