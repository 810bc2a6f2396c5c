/*
 * Keeps small pieces of view state (flags, numbers and hex-encoded bytes such as window geometry)
 * in a per-component ini file. The file name is looked up once. If that lookup fails the name
 * stays empty, reads return their defaults and writes do nothing. Each call opens the file anew,
 * and any exception from the ini layer is swallowed, so a failing read also falls back to its
 * default.
 */
#include "ui/ViewState.h"

#include <QWidget>

#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace ovidat::ui {

namespace {
constexpr const char* kWindowSection = "Window";
constexpr const char* kGeometryKey = "Geometry";
}  // namespace

ViewState::ViewState(const std::string& componentName)
{
    try {
        // The component name picks the file, with the "ini" extension.
        fileName_ = platform::GetConfigFileName(componentName, "ini");
    } catch (const std::exception&) {
        fileName_.clear();
    }
}

QByteArray ViewState::readBytes(const std::string& section, const std::string& key) const
{
    if (fileName_.empty()) return {};
    try {
        const std::string hex = platform::TIniFile(fileName_).ReadString(section, key, "");
        // The bytes are stored as a hex string; a missing key reads as "" and so gives empty
        // bytes.
        return QByteArray::fromHex(QByteArray::fromStdString(hex));
    } catch (const std::exception&) {
        return {};
    }
}

void ViewState::writeBytes(const std::string& section, const std::string& key, const QByteArray& bytes)
{
    if (fileName_.empty()) return;
    try {
        platform::TIniFile(fileName_).WriteString(section, key, bytes.toHex().toStdString());
    } catch (const std::exception&) {
        // The state is a convenience: a read-only configuration folder keeps the defaults.
    }
}

bool ViewState::readFlag(const std::string& section, const std::string& key, bool defaultValue) const
{
    if (fileName_.empty()) return defaultValue;
    try {
        return platform::TIniFile(fileName_).ReadBool(section, key, defaultValue);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void ViewState::writeFlag(const std::string& section, const std::string& key, bool value)
{
    if (fileName_.empty()) return;
    try {
        platform::TIniFile(fileName_).WriteBool(section, key, value);
    } catch (const std::exception&) {
    }
}

int ViewState::readNumber(const std::string& section, const std::string& key, int defaultValue) const
{
    if (fileName_.empty()) return defaultValue;
    try {
        return platform::TIniFile(fileName_).ReadInteger(section, key, defaultValue);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void ViewState::writeNumber(const std::string& section, const std::string& key, int value)
{
    if (fileName_.empty()) return;
    try {
        platform::TIniFile(fileName_).WriteInteger(section, key, value);
    } catch (const std::exception&) {
    }
}

bool ViewState::hasGeometry() const
{
    // Geometry that is absent or unreadable counts as none.
    return !readBytes(kWindowSection, kGeometryKey).isEmpty();
}

void ViewState::restoreGeometry(QWidget& window) const
{
    const QByteArray geometry = readBytes(kWindowSection, kGeometryKey);
    // Empty geometry leaves the window as it is.
    if (!geometry.isEmpty()) window.restoreGeometry(geometry);
}

void ViewState::saveGeometry(const QWidget& window)
{
    // Writing replaces the stored geometry with the window's current one.
    writeBytes(kWindowSection, kGeometryKey, window.saveGeometry());
}

}  // namespace ovidat::ui
