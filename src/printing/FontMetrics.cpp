/*
 * Splits text into display lines for a given width, using a caller-supplied advance function.
 * layoutLines cuts the text at '\n' and drops one trailing '\r' per paragraph. It keeps a
 * paragraph whole unless wrapping is on and the paragraph is wider than the width. Only then does
 * ParagraphWrapper break it at spaces, splitting between characters any word that alone is too
 * wide.
 */
#include "printing/FontMetrics.h"

namespace ovidat::printing {

namespace {

// Counts the byte at `at` plus the continuation bytes after it, so even a malformed sequence
// advances by at least one byte.
std::size_t codepointLength(std::string_view text, std::size_t at)
{
    std::size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
    return length;
}

// Wraps one paragraph. Widths are additive, so a line's width is the running sum of its
// pieces and each piece is measured once.
class ParagraphWrapper {
public:
    ParagraphWrapper(double width, const std::function<double(std::string_view)>& advance,
                     std::vector<std::string>& lines)
        : width_(width), advance_(advance), lines_(lines), space_(advance(" "))
    {
    }

    void wrap(std::string_view paragraph)
    {
        std::size_t start = 0;
        // The `<=` makes a trailing space yield a final empty word, and doubled spaces yield empty
        // words in between. For example, "a  b" gives "a", "" and "b", which keeps the extra space
        // when it fits.
        while (start <= paragraph.size()) {
            std::size_t end = paragraph.find(' ', start);
            if (end == std::string_view::npos) end = paragraph.size();
            addWord(paragraph.substr(start, end - start));
            start = end + 1;
        }
        // The last line is always pushed, even when it is empty.
        lines_.push_back(std::move(current_));
    }

private:
    void addWord(std::string_view word)
    {
        const double wordWidth = advance_(word);
        // The first word always opens a line. A later word joins if it still fits with one space
        // before it; for example, with width 100, 60 used and a space of 5, a word of 30 fits at
        // 95.
        if (started_ && used_ + space_ + wordWidth <= width_) {
            current_ += ' ';
            current_ += word;
            used_ += space_ + wordWidth;
            return;
        }
        if (started_) lines_.push_back(std::move(current_));
        current_.clear();
        used_ = 0;
        started_ = true;
        // Reached only when a word does not fit on the current line. A word that fits the full
        // width starts the new line whole.
        if (wordWidth <= width_) {
            current_ = word;
            used_ = wordWidth;
            return;
        }
        for (std::size_t at = 0; at < word.size();) {
            const std::size_t length = codepointLength(word, at);
            const std::string_view character = word.substr(at, length);
            const double characterWidth = advance_(character);
            // The `!current_.empty()` test puts a character wider than the whole width alone on a
            // line, so the loop always moves forward.
            if (!current_.empty() && used_ + characterWidth > width_) {
                lines_.push_back(std::move(current_));
                current_.clear();
                used_ = 0;
            }
            current_ += character;
            used_ += characterWidth;
            at += length;
        }
    }

    double width_;
    // A reference to the caller's function; the wrapper is a temporary inside layoutLines, so it
    // never outlives the call.
    const std::function<double(std::string_view)>& advance_;
    std::vector<std::string>& lines_;
    double space_;
    std::string current_;
    double used_ = 0;
    bool started_ = false;
};

}  // namespace

std::vector<std::string> layoutLines(std::string_view text, double width, bool wrap,
                                     const std::function<double(std::string_view)>& advance)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        // With wrap on, a paragraph measuring 80 against a width of 100 is still kept whole.
        if (wrap && advance(paragraph) > width) ParagraphWrapper(width, advance, lines).wrap(paragraph);
        else lines.emplace_back(paragraph);
        // Text ending in '\n' yields a final empty line, and empty text yields a single empty
        // line.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace ovidat::printing
