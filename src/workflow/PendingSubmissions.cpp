#include "workflow/PendingSubmissions.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/AtomicFile.h"

namespace ovidat::workflow {
namespace {

bool parseTimestamp(const std::string& text, db::DbTimestamp& stamp)
{
    return std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%4d", &stamp.year, &stamp.month, &stamp.day,
                       &stamp.hours, &stamp.minutes, &stamp.seconds, &stamp.fractions) == 7;
}

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string TimestampText(const db::DbTimestamp& stamp)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%04d", stamp.year, stamp.month, stamp.day,
                  stamp.hours, stamp.minutes, stamp.seconds, stamp.fractions);
    return text;
}

void PendingSubmissions::add(const PendingSubmission& submission)
{
    std::string content = readAll(file_);
    if (!content.empty() && content.back() != '\n') content += '\n';
    content += submission.documentId + ";" + std::to_string(submission.ID_RPTI) + ";" +
               TimestampText(submission.DATE_RPTI) + ";" + submission.CODE_ESN + ";" +
               std::to_string(submission.ID_FT) + ";" + TimestampText(submission.DATE_SEND) + "\n";
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    common::writeFileAtomically(file_, content);
}

std::vector<PendingSubmission> PendingSubmissions::list() const
{
    std::vector<PendingSubmission> result;
    std::istringstream lines(readAll(file_));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ';');) fields.push_back(field);
        if (fields.size() != 6) continue;
        PendingSubmission item;
        item.documentId = fields[0];
        item.CODE_ESN = fields[3];
        try {
            item.ID_RPTI = std::stoll(fields[1]);
            item.ID_FT = std::stoll(fields[4]);
        } catch (const std::exception&) {
            continue;
        }
        if (!parseTimestamp(fields[2], item.DATE_RPTI) || !parseTimestamp(fields[5], item.DATE_SEND)) continue;
        result.push_back(item);
    }
    return result;
}

}  // namespace ovidat::workflow
