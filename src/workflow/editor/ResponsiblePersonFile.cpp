/*
 * Keeps the responsible persons of an ESN as a preset in a per-ESN INI configuration file. Load
 * reads numbered sections one after another, each field under its own key. Store replaces the
 * whole file with the given persons. Both turn a std::exception into an empty list or false
 * instead of raising.
 */
#include "workflow/editor/ResponsiblePersonFile.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace ovidat::workflow {

namespace {

std::string sectionOf(std::size_t index)
{
    // Sections count from 1: index 0 becomes "Person1".
    return "Person" + std::to_string(index + 1);
}

// Line breaks would end the INI value; they become spaces.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

}  // namespace

std::string ResponsiblePersonFile::FileName(const std::string& codeEsn)
{
    return platform::GetConfigFileName("UL" + codeEsn, "ini");
}

std::vector<reports::ResponsiblePerson> ResponsiblePersonFile::Load(const std::string& codeEsn)
{
    std::vector<reports::ResponsiblePerson> persons;
    try {
        const platform::TIniFile file(FileName(codeEsn));
        // Reading stops at the first missing section, so a gap ends the list: Person1 and Person3
        // give one person.
        for (std::size_t index = 0; file.SectionExists(sectionOf(index)); ++index) {
            reports::ResponsiblePerson person;
            for (const auto& field : reports::TUsers::Fields())
                person.*field.member = file.ReadString(sectionOf(index), field.name, "");
            persons.push_back(std::move(person));
        }
    } catch (const std::exception&) {
        // An unreadable file yields no persons at all, not the ones read so far.
        return {};
    }
    return persons;
}

bool ResponsiblePersonFile::Store(const std::string& codeEsn, const std::vector<reports::ResponsiblePerson>& persons)
{
    try {
        std::vector<platform::IniSection> sections;
        for (std::size_t index = 0; index < persons.size(); ++index) {
            platform::IniSection& section = sections.emplace_back(platform::IniSection{sectionOf(index), {}});
            for (const auto& field : reports::TUsers::Fields())
                section.values.emplace_back(field.name, oneLine(persons[index].*field.member));
        }
        // ReplaceAll writes every section at once, so fewer persons than before leave no old
        // sections behind.
        platform::TIniFile(FileName(codeEsn)).ReplaceAll(sections);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace ovidat::workflow
