#pragma once

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "CentreProcess.h"
#include "TestInstallation.h"
#include "platform/FileDigest.h"
#include "workflow/update/UpdatePackage.h"

// A package published by the real reference centre: the tiny installation of the version
// with a data file of random bytes (large enough for a download to be interrupted), its
// update description listing the sources, and the centre's [Application] settings.
namespace ovidat::workflow::test {

inline void makeInstallationTree(const std::filesystem::path& root, const std::string& version, std::size_t dataBytes)
{
    writeStartingProgram(root, version);
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(version)));
    std::string data(dataBytes, '\0');
    for (char& c : data) c = static_cast<char>(random());
    ovidat::test::writeFile(root / "share" / "data.bin", data);
}

// The folder from which the centre serves packages ("http://HOST:PORT/update/<name>").
inline std::filesystem::path publishedFolder(ovidat::test::CentreProcess& centre)
{
    return centre.dataFolder() / "application" / "files";
}

// Publishes the version; sources gives the SERVER_INFO items for the package name,
// signedDigest what the description names (empty: the package's digest). Answers the digest.
inline std::string publishUpdate(ovidat::test::CentreProcess& centre, const std::filesystem::path& work,
                                 const std::string& version, const std::function<std::string(const std::string&)>& sources,
                                 const std::string& signedDigest = {}, const std::string& presigned = {})
{
    const std::filesystem::path tree = work / ("tree-" + version);
    makeInstallationTree(tree, version, 3 << 20);
    const std::string name = "ovidat-" + version + ".tar.gz";
    const std::filesystem::path package = publishedFolder(centre) / name;
    std::filesystem::create_directories(package.parent_path());
    WriteUpdatePackage(tree, package);
    const std::string digest = platform::Md5FileDigest(package);
    ovidat::test::writeFile(centre.dataFolder() / "application" / "update.xml",
                            "<ROOT><ARM_UPDATE_INFO VersionOriginalFile=\"" + version + "\" HashOriginalFile=\"" +
                                (signedDigest.empty() ? digest : signedDigest) + "\" OriginalFileName=\"" + name +
                                "\">" + sources(name) + "</ARM_UPDATE_INFO>" + presigned + "</ROOT>");
    centre.setSetting("Application", "Version", version);
    centre.setSetting("Application", "Executable", "application/files/" + name);
    centre.setSetting("Application", "Description", "application/update.xml");
    return digest;
}

// The centre's own http address of the package.
inline std::string centreSource(ovidat::test::CentreProcess& centre, const std::string& name)
{
    return "<SERVER_INFO ProtocolType=\"HTTP\" FileURL=\"http://127.0.0.1:" + std::to_string(centre.port()) +
           "/update/" + name + "\"/>";
}

}  // namespace ovidat::workflow::test
