#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovidat::reports {

class TInputTable;

// The rows of a rectangular block of text as spreadsheets put it on the clipboard: rows
// by line breaks (CR LF or LF; the last line break ends the block), cells by tabs; a cell
// in double quotes may hold tabs, line breaks and doubled quotes.
std::vector<std::vector<std::string>> ParseClipboardBlock(std::string_view text);

// What a paste did, for the summary the user sees.
struct PasteSummary {
    int filled = 0;     // values written
    int unchanged = 0;  // values equal to what the cell held
    int skipped = 0;    // cells that cannot be typed into (dead, names, codes, read-only)
    int refused = 0;    // values the cell's checks refused
    int outside = 0;    // values beyond the last row or column of the table
    std::string firstRefusal;  // the message of the first refused value, with its place

    // "Вставлено значений: 3. Пропущено ячеек, недоступных для ввода: 1. ..."
    std::string text() const;
    bool complete() const { return skipped == 0 && refused == 0 && outside == 0; }
};

// Paste into the data input table from the focused cell on: each value goes through the
// checks of typing (masks, number formats) without a message per cell; number texts as
// spreadsheets write them ("1 234,5", with spaces or non-breaking spaces between
// thousands) are read as typed numbers. Only value cells are filled; hidden columns are
// passed over as the grid passes over them. The whole paste is undone in one step.
class TInputTablePaste {
public:
    explicit TInputTablePaste(TInputTable& table) : table_(table) {}

    PasteSummary Paste(int record, int column, std::string_view clipboard);
    bool CanUndo() const { return !undo_.empty(); }
    // Puts back every value the last paste changed; false when there is nothing to undo.
    bool Undo();

private:
    struct Written {
        std::uint64_t uid;
        int column;
        std::string before;
    };

    TInputTable& table_;
    std::vector<Written> undo_;
};

}  // namespace ovidat::reports
