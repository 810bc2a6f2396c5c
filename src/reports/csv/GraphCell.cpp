/*
 * Stores imported values as fixed records plus one shared text buffer, and writes cells out as XML
 * row elements. Each cell's text runs from its own start to the next cell's start. Cells are only
 * added at the end and removed from the end, which keeps that layout valid.
 */
#include "reports/csv/GraphCell.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "common/Errors.h"
#include "reports/csv/XmlTextWriter.h"

namespace ovidat::reports {

namespace {

constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void GraphCellList::clear(std::int64_t firstRowId)
{
    firstRowId_ = firstRowId;
    cells_.clear();
    cells_.shrink_to_fit();
    texts_.clear();
    texts_.shrink_to_fit();
}

void GraphCellList::reserve(std::size_t cells, std::size_t textBytes)
{
    cells_.reserve(cells);
    texts_.reserve(textBytes);
}

void GraphCellList::push(std::int64_t idRowrpt, std::int64_t idDgp, std::int64_t idUom, std::string_view value)
{
    // The unsigned difference makes a row identifier below the first one wrap to a huge value, so
    // it fails the limit check instead of being stored. Example: first 100 and row 99 give 2^64 -
    // 1.
    const auto row = static_cast<std::uint64_t>(idRowrpt - firstRowId_);
    if (cells_.size() >= kLimit || row > kLimit || texts_.size() + value.size() > kLimit)
        throw Error("Слишком много значений в отчёте");
    cells_.push_back(Record{idDgp, idUom, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(texts_.size())});
    texts_.append(value);
}

void GraphCellList::pop()
{
    // Cuts off exactly the text of the last cell; the list must not be empty.
    texts_.resize(cells_.back().textStart);
    cells_.pop_back();
}

std::string_view GraphCellList::value(std::size_t index) const
{
    const std::size_t start = cells_[index].textStart;
    const std::size_t end = index + 1 < cells_.size() ? cells_[index + 1].textStart : texts_.size();
    return std::string_view(texts_).substr(start, end - start);
}

TGraphCell GraphCellList::operator[](std::size_t index) const
{
    return TGraphCell{idRowrpt(index), idDgp(index), idUom(index), std::string(value(index))};
}

void GraphCellList::toXML(std::size_t index, XmlTextWriter& node) const
{
    node.attribute("ID_ROWRPT", idRowrpt(index));
    node.attribute("ID_DGP", idDgp(index));
    node.attribute("ID_UOM", idUom(index));
    node.attribute("VALUE_GCELL", value(index));
}

bool GraphCellList::appendXml(std::size_t index, std::string& out, CellXmlPieces& pieces) const
{
    const std::string_view text = value(index);
    // Only short texts of digits, signs and dots are written here; anything else returns false
    // with nothing appended.
    if (text.size() > kMaxPlainValue) return false;
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.') return false;
    // The middle text is rebuilt only when graph or unit differ from the last call made with these
    // pieces.
    if (!pieces.valid || pieces.idDgp != idDgp(index) || pieces.idUom != idUom(index)) {
        // The part between the row and the value: the same for long runs of cells of one graph.
        pieces.valid = true;
        pieces.idDgp = idDgp(index);
        pieces.idUom = idUom(index);
        std::string middle = "\" ID_DGP=\"" + std::to_string(pieces.idDgp) + "\" ID_UOM=\"" +
                             std::to_string(pieces.idUom) + "\" VALUE_GCELL=\"";
        pieces.middleSize = middle.size();
        std::memcpy(pieces.middle, middle.data(), middle.size());
    }
    // The worst case fits in the 240 bytes, using 194: a 16-byte start, at most 20 characters of
    // row, at most 75 of middle, 80 of value and 3 of end.
    char buffer[sizeof pieces.middle + kMaxPlainValue + 64];
    char* at = buffer;
    const auto put = [&at](const char* part, std::size_t size) {
        std::memcpy(at, part, size);
        at += size;
    };
    constexpr std::string_view kStart = "<row ID_ROWRPT=\"";
    put(kStart.data(), kStart.size());
    at = std::to_chars(at, at + 24, idRowrpt(index)).ptr;
    put(pieces.middle, pieces.middleSize);
    put(text.data(), text.size());
    put("\"/>", 3);
    out.append(buffer, at);
    return true;
}

}  // namespace ovidat::reports
