#pragma once

#include <QByteArray>
#include <QString>
#include <string>

class QWidget;

namespace ovidat::ui {

// The view-state file of one window, grid or frame: an INI file named after the
// component in the configuration folder. Errors never stop a window: an unreadable
// or unwritable state is simply not restored or not kept.
class ViewState {
public:
    explicit ViewState(const std::string& componentName);

    const std::string& fileName() const { return fileName_; }

    QByteArray readBytes(const std::string& section, const std::string& key) const;
    void writeBytes(const std::string& section, const std::string& key, const QByteArray& bytes);
    bool readFlag(const std::string& section, const std::string& key, bool defaultValue) const;
    void writeFlag(const std::string& section, const std::string& key, bool value);
    int readNumber(const std::string& section, const std::string& key, int defaultValue) const;
    void writeNumber(const std::string& section, const std::string& key, int value);

    // Position, size and state of a top-level window.
    bool hasGeometry() const;
    void restoreGeometry(QWidget& window) const;
    void saveGeometry(const QWidget& window);

private:
    std::string fileName_;
};

}  // namespace ovidat::ui
