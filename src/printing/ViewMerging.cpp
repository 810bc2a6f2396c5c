#include "printing/ViewMerging.h"

#include <algorithm>

namespace ovidat::printing {
namespace {

struct Span {
    std::size_t row;
    std::size_t column;
    std::size_t rows;
    std::size_t columns;
};

bool isOrigin(const TRPTViewCell& cell)
{
    return !cell.inMerge && (cell.row > 1 || cell.col > 1);
}

// The span of the origin cell, cut to the grid (rows may differ in length).
Span spanOf(const std::vector<ViewRow>& rows, std::size_t row, std::size_t column)
{
    const TRPTViewCell& origin = rows[row][column];
    Span span{row, column, 1, 1};
    const auto wantedRows = static_cast<std::size_t>(std::max(1, origin.row));
    const auto wantedColumns = static_cast<std::size_t>(std::max(1, origin.col));
    while (span.rows < wantedRows && row + span.rows < rows.size() && column < rows[row + span.rows].size())
        ++span.rows;
    for (std::size_t r = row; r < row + span.rows; ++r)
        span.columns = std::max(span.columns, std::min(wantedColumns, rows[r].size() - column));
    for (std::size_t r = row; r < row + span.rows; ++r)
        span.columns = std::min(span.columns, rows[r].size() - column);
    return span;
}

template <typename Visit>
void forCovered(const Span& span, Visit visit)
{
    for (std::size_t r = span.row; r < span.row + span.rows; ++r)
        for (std::size_t c = span.column; c < span.column + span.columns; ++c)
            if (r != span.row || c != span.column) visit(r, c);
}

bool coversAnotherValue(const std::vector<ViewRow>& rows, const Span& span)
{
    const std::string& value = rows[span.row][span.column].value;
    bool conflict = false;
    forCovered(span, [&](std::size_t r, std::size_t c) {
        const TRPTViewCell& cell = rows[r][c];
        // Another span's origin, or a cell an earlier span already claimed.
        if ((!cell.value.empty() && cell.value != value) || isOrigin(cell) || cell.inMerge) conflict = true;
    });
    return conflict;
}

void plain(TRPTViewCell& cell)
{
    cell.row = 1;
    cell.col = 1;
    cell.inMerge = false;
    cell.vmerge = 0;
    cell.hmerge = 0;
}

// The covered cells are plain already, or belong to a span kept earlier.
void dissolve(std::vector<ViewRow>& rows, const Span& span)
{
    plain(rows[span.row][span.column]);
}

void merge(std::vector<ViewRow>& rows, const Span& span)
{
    TRPTViewCell& origin = rows[span.row][span.column];
    origin.row = static_cast<int>(span.rows);
    origin.col = static_cast<int>(span.columns);
    origin.vmerge = span.rows > 1 ? 1 : 0;
    origin.hmerge = span.columns > 1 ? 1 : 0;
    forCovered(span, [&](std::size_t r, std::size_t c) {
        TRPTViewCell& cell = rows[r][c];
        cell.value.clear();
        cell.inMerge = true;
        // The first column continues the vertical merge, the others the horizontal one.
        cell.vmerge = c == span.column ? 2 : 0;
        cell.hmerge = c == span.column ? 0 : 2;
        cell.row = 1;
        cell.col = c == span.column ? static_cast<int>(span.columns) : 1;
    });
}

}  // namespace

void mergeEqualNeighbours(std::vector<ViewRow>& rows)
{
    // A covered cell that a kept span does not claim any more becomes plain: start
    // from the origins alone.
    std::vector<Span> spans;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (isOrigin(rows[r][c])) spans.push_back(spanOf(rows, r, c));
    for (ViewRow& row : rows)
        for (TRPTViewCell& cell : row)
            if (cell.inMerge) plain(cell);
    for (const Span& span : spans) {
        if (coversAnotherValue(rows, span))
            dissolve(rows, span);
        else
            merge(rows, span);
    }
}

}  // namespace ovidat::printing
