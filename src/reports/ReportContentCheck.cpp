/*
 * Checks a parsed report document against the template datasets and returns error messages, each
 * starting with the document line it concerns. checkRows flags rows whose TYPE_ROW lies outside
 * 1–5. checkCells flags cells whose row is not in the document, whose graph is not in the
 * template, or whose value does not parse as a decimal. Findings keeps at most kMaxContentFindings
 * messages and adds one final line counting the rest.
 */
#include "reports/ReportContentCheck.h"

#include <unordered_set>

#include "common/Decimal.h"

namespace ovidat::reports {
namespace {

std::string where(int line)
{
    return "Ошибка в XML представлении отчета: строка " + std::to_string(line) + ", ";
}

std::string idText(std::int64_t value)
{
    // A null identifier is shown as fixed text instead of its sentinel number.
    return isNull(value) ? std::string("не указан") : std::to_string(value);
}

// At most 40 bytes of the text, cut before a UTF-8 sequence, with "..." when cut.
std::string shortened(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return std::string(text);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

bool knownRowType(std::int64_t type)
{
    return !isNull(type) && type >= 1 && type <= 5;
}

class Findings {
public:
    void add(std::string message)
    {
        // Messages past the cap are only counted, so the returned list can hold one more line than
        // the cap.
        if (list_.size() < kMaxContentFindings)
            list_.push_back(std::move(message));
        else
            ++omitted_;
    }

    std::vector<std::string> take()
    {
        if (omitted_ > 0) list_.push_back("... и еще ошибок: " + std::to_string(omitted_));
        return std::move(list_);
    }

private:
    std::vector<std::string> list_;
    std::size_t omitted_ = 0;
};

void checkRows(const ReportDocument& document, Findings& findings)
{
    for (const StoredRow& row : document.rows())
        if (!knownRowType(row.TYPE_ROW))
            findings.add(where(row.line) + "строка отчета ID_ROWRPT=" + idText(row.ID_ROWRPT) +
                         " имеет неизвестный вид строки TYPE_ROW=" + idText(row.TYPE_ROW) + '.');
}

void checkCells(const ReportDocument& document, const templates::TemplateDatasets& data, Findings& findings)
{
    // Row identifiers are collected first, so a cell can refer to a row written anywhere in the
    // document.
    std::unordered_set<std::int64_t> rows;
    for (const StoredRow& row : document.rows()) rows.insert(row.ID_ROWRPT);
    for (const StoredCell& cell : document.cells()) {
        const std::string head = where(cell.line) + "ячейка (ID_ROWRPT=" + idText(cell.ID_ROWRPT) +
                                 ", ID_DGP=" + idText(cell.ID_DGP) + ")";
        // One cell can add up to three findings, and they count separately toward the cap.
        if (!rows.contains(cell.ID_ROWRPT)) findings.add(head + " ссылается на строку, которой нет в отчете.");
        if (data.graphById.first(cell.ID_DGP) == templates::IdIndex::kNone)
            findings.add(head + " ссылается на графу, которой нет в макете.");
        const std::string_view value = document.cellValue(cell);
        if (!common::Decimal::parse(value)) {
            findings.add(head + " содержит не число: \"" + shortened(value) + "\".");
        }
    }
}

}  // namespace

std::vector<std::string> CheckReportContent(const ReportDocument& document, const templates::TemplateDatasets& data)
{
    Findings findings;
    // Rows are checked before cells, so row findings come first and fill the cap first.
    checkRows(document, findings);
    checkCells(document, data, findings);
    return findings.take();
}

}  // namespace ovidat::reports
