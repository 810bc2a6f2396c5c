/*
 * Parses a tab-and-line-break clipboard block into rows of cells and writes it into the input
 * table from a given record and column. Block row i goes to the i-th record from the start record,
 * and block cell j goes to the j-th visible column from the start column. Each value is trimmed,
 * loses its thousands separators when it is a number text, is checked and posted, and its outcome
 * is counted in a PasteSummary. Records are held by uid because posting can move them. The
 * previous text of every written cell is kept, so Undo can put the whole paste back in one step.
 */
#include "reports/input/InputTablePaste.h"

#include <algorithm>

#include "reports/input/InputTable.h"

namespace ovidat::reports {
namespace {

// Messages keep at most this many bytes of a refused value.
constexpr std::size_t kShownValueBytes = 40;

// Only spaces and tabs are cut, from both ends; line breaks inside a quoted cell stay.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "1 234,5" as spreadsheets show numbers: the separators of thousands (space, no-break
// space U+00A0, narrow no-break space U+202F) go when what is left is a number text.
std::string numberText(std::string_view text)
{
    // Example: "1 234,5" keeps "1234,5", which holds only allowed characters, so that is returned.
    // "12 kg" keeps "12kg", whose 'k' fails the test, so the untouched text comes back with its
    // space. Commas are kept here and are not turned into points.
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        if (text.substr(i, 2) == "\xC2\xA0") {
            ++i;
            continue;
        }
        if (text.substr(i, 3) == "\xE2\x80\xAF") {
            i += 2;
            continue;
        }
        kept += text[i];
    }
    const bool number = !kept.empty() && std::all_of(kept.begin(), kept.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '+';
    });
    return number ? kept : std::string(text);
}

// Reads one quoted cell starting at the opening quote; returns the position after it.
std::size_t quotedCell(std::string_view text, std::size_t at, std::string& cell)
{
    // A doubled quote inside the cell gives one quote. A cell whose closing quote is missing takes
    // the rest of the text, and the returned position is then text.size().
    for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
            cell += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
            cell += '"';
            ++at;
        } else {
            return at + 1;
        }
    }
    return at;
}

}  // namespace

std::vector<std::vector<std::string>> ParseClipboardBlock(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool rowStarted = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        // A quote opens a quoted cell only at the start of a cell; elsewhere it is an ordinary
        // character. Text after a closing quote is appended to the same cell up to the next tab or
        // line break.
        if (c == '"' && cell.empty()) {
            at = quotedCell(text, at, cell);
            rowStarted = true;
            continue;
        }
        if (c == '\t') {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
            rowStarted = false;
            at += c == '\r' ? 2 : 1;
            continue;
        } else {
            cell += c;
        }
        rowStarted = true;
        ++at;
    }
    // The last row is flushed only if something follows the last line break. So "a\tb\n" gives one
    // row {"a","b"}, "a\t" gives {"a",""}, and empty text gives no rows.
    if (rowStarted || !cell.empty() || !row.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string PasteSummary::text() const
{
    // Only the counts above zero get their own line, and the lines are joined with CR LF.
    std::string summary = "Вставлено значений: " + std::to_string(filled) + ".";
    if (unchanged > 0) summary += "\r\nСовпали с прежними: " + std::to_string(unchanged) + ".";
    if (skipped > 0) summary += "\r\nПропущено ячеек, недоступных для ввода: " + std::to_string(skipped) + ".";
    if (refused > 0) summary += "\r\nНе принято значений: " + std::to_string(refused) + ". " + firstRefusal;
    if (outside > 0) summary += "\r\nНе поместилось в таблицу: " + std::to_string(outside) + ".";
    return summary;
}

PasteSummary TInputTablePaste::Paste(int record, int column, std::string_view clipboard)
{
    PasteSummary summary;
    const auto block = ParseClipboardBlock(clipboard);
    std::vector<int> columns;
    // A negative start column or start record is clamped to 0. Hidden columns are left out, so
    // block cells land only on columns the user sees.
    for (int c = std::max(column, 0); c < table_.ColumnCount(); ++c) {
        if (table_.IsColumnVisible(c)) columns.push_back(c);
    }
    std::vector<std::uint64_t> uids;
    // At most one record per block row is taken. Block rows past the last record get no uid and
    // are counted as outside.
    for (int r = std::max(record, 0); r < table_.RecordCount() && uids.size() < block.size(); ++r)
        uids.push_back(table_.Record(r).Uid);
    std::vector<Written> written;
    for (std::size_t i = 0; i < block.size(); ++i) {
        for (std::size_t j = 0; j < block[i].size(); ++j) {
            const std::string_view value = trimmed(block[i][j]);
            // The index is looked up again for every cell, because an earlier post may have added,
            // removed or moved records. A record that is gone gives -1.
            const int at = i < uids.size() ? table_.IndexOfUid(uids[i]) : -1;
            if (at < 0 || j >= columns.size()) {
                // Empty values that fall outside, or on cells that cannot be typed into, are not
                // counted, so blank trailing cells of a copied block do not count against
                // completeness.
                summary.outside += value.empty() ? 0 : 1;
                continue;
            }
            const int c = columns[j];
            // Columns before kFirstValueField, such as names and codes, are never filled, even
            // when they are editable.
            if (c < kFirstValueField || !table_.IsCellEditable(at, c)) {
                summary.skipped += value.empty() ? 0 : 1;
                continue;
            }
            const std::string typed = numberText(value);
            const std::string before = table_.EditText(at, c);
            // A value equal to the cell's current edit text is counted as unchanged and is not
            // posted, so it adds nothing to the undo list.
            if (typed == before) {
                ++summary.unchanged;
                continue;
            }
            if (const std::string message = table_.ValidateCellText(at, c, typed); !message.empty()) {
                // The post-increment keeps the message of the first refusal only. The row is shown
                // one-based, and the value is cut to kShownValueBytes bytes.
                if (summary.refused++ == 0)
                    summary.firstRefusal = "Первое: \"" + typed.substr(0, kShownValueBytes) + "\" (строка " +
                                           std::to_string(at + 1) + " таблицы): " + message;
                continue;
            }
            if (table_.SetCellText(at, c, typed) != TEditStatus::Posted) {
                ++summary.refused;
                continue;
            }
            ++summary.filled;
            written.push_back({table_.Record(at).Uid, c, before});
        }
    }
    // The undo list is replaced only when something was written, so a paste that changes nothing
    // leaves the previous paste undoable.
    if (!written.empty()) undo_ = std::move(written);
    return summary;
}

bool TInputTablePaste::Undo()
{
    if (undo_.empty()) return false;
    // Entries are restored last to first. Records no longer found, and old texts that the cell's
    // checks now refuse, are passed over. The list is emptied either way, so each paste can be
    // undone once.
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        const int at = table_.IndexOfUid(it->uid);
        if (at < 0 || !table_.ValidateCellText(at, it->column, it->before).empty()) continue;
        table_.SetCellText(at, it->column, it->before);
    }
    undo_.clear();
    return true;
}

}  // namespace ovidat::reports
