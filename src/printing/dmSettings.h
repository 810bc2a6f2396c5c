#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ovidat::printing {

// One element of the captions built from document fields (document title, part and
// table captions): the caption word, the signs around the value, the order and
// whether it starts a new line.
struct CaptionElement {
    std::string field;
    std::string name;
    std::string signBefore;
    std::string signAfter;
    int signOrder = 0;
    bool signNewRow = false;
};

// A value taken into a caption: the field it comes from and its text.
struct CaptionValue {
    std::string field;
    std::string value;
};

// The settings store of the printed copy (`TdmSettings`): the main settings, the
// tables read from the documents, the field roles and the caption elements, read from
// the data shipped with the program, and the error log of one build.
class TdmSettings {
public:
    struct MainSetting {
        int id = 0;
        std::string name;
        std::string description;
        long value = 0;
    };
    struct FieldRole {
        std::string field;
        int type = 18;
    };

    // The settings shipped with the program.
    static TdmSettings builtIn();
    // Settings read from a settings document; raises ovidat::Error on a broken one.
    static TdmSettings parse(std::string_view text);

    const std::vector<MainSetting>& mainSettings() const { return main_; }
    // The value of a main setting; 0 for an unknown name.
    long value(std::string_view name) const;
    void setValue(std::string_view name, long value);
    bool flag(std::string_view name) const { return value(name) != 0; }

    // Whether the table of that name is read from the documents.
    bool isTableActive(std::string_view table) const;
    const std::vector<std::string>& fieldTypeNames() const { return fieldTypes_; }
    // The role of a field (18 "Идентификатор неопределен" when it has none).
    int fieldRole(std::string_view field) const;
    // The caption element of a field; an element with an empty caption word when none.
    CaptionElement captionElement(std::string_view field) const;

    // Composes caption lines from values by the element rule (SignOrder, SignBefore,
    // SignAfter, SignNewRow); empty items are skipped.
    std::vector<std::string> composeCaption(const std::vector<CaptionValue>& values) const;

    // The error log (`AddLog`).
    void AddLog(std::string message) { log_.push_back(std::move(message)); }
    const std::vector<std::string>& log() const { return log_; }

private:
    std::vector<MainSetting> main_;
    std::vector<std::pair<std::string, bool>> tables_;
    std::vector<std::string> fieldTypes_;
    std::vector<FieldRole> fields_;
    std::vector<CaptionElement> captions_;
    std::vector<std::string> log_;
};

}  // namespace ovidat::printing
