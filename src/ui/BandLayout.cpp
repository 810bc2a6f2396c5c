/*
 * Computes where each band of a multi-level header is drawn. Level heights are padded to the tree
 * depth. Each top-level band is placed recursively, and its span is the union of its visible leaf
 * columns. A band reserves its slot before its children, so parents come first, and it drops that
 * slot when no visible column lies under it.
 */
#include "ui/BandLayout.h"

#include <algorithm>
#include <numeric>

namespace ovidat::ui {

namespace {

struct Span {
    int left = 0;
    int right = 0;
    bool any = false;

    void add(int from, int to)
    {
        // The first add sets the span; later adds only widen it.
        left = any ? std::min(left, from) : from;
        right = any ? std::max(right, to) : to;
        any = true;
    }
};

int levelTop(const std::vector<int>& heights, int level)
{
    // A level's top is the sum of the heights above it: heights {20,30,25} put level 2 at 50.
    return std::accumulate(heights.begin(), heights.begin() + level, 0);
}

class Layout {
public:
    Layout(const std::function<SectionPlace(int)>& placeOf, const std::vector<int>& heights)
        : placeOf_(placeOf), heights_(heights)
    {
    }

    // Lays out a band and its children; returns the horizontal span of its visible columns.
    Span place(const HeaderBand& band, int level)
    {
        const std::size_t slot = result.size();
        // The slot is reserved before the children so the parent precedes them. If nothing under
        // it is visible, every child has already removed itself, so the slot is the last element
        // when it is erased.
        result.push_back({});
        Span span;
        if (band.children.empty()) {
            const SectionPlace section = band.leafColumn >= 0 ? placeOf_(band.leafColumn) : SectionPlace{};
            if (section.visible && section.width > 0) span.add(section.left, section.left + section.width);
        }
        for (const HeaderBand& child : band.children) {
            const Span childSpan = place(child, level + 1);
            if (childSpan.any) span.add(childSpan.left, childSpan.right);
        }
        if (!span.any) {
            result.erase(result.begin() + static_cast<std::ptrdiff_t>(slot));
            return span;
        }
        const int depth = static_cast<int>(heights_.size());
        // A column band reaches the bottom of all levels: with heights {20,30,25}, a leaf at level
        // 1 has top 20, bottom 75 and height 55.
        const int bottom = band.children.empty() ? levelTop(heights_, depth) : levelTop(heights_, level + 1);
        const int top = levelTop(heights_, level);
        result[slot] = {&band, span.left, top, span.right - span.left, bottom - top, level};
        return span;
    }

    std::vector<BandRect> result;

private:
    const std::function<SectionPlace(int)>& placeOf_;
    const std::vector<int>& heights_;
};

}  // namespace

int BandDepth(const std::vector<HeaderBand>& bands)
{
    int depth = 0;
    for (const HeaderBand& band : bands) depth = std::max(depth, 1 + BandDepth(band.children));
    return depth;
}

std::vector<BandRect> LayoutBands(const std::vector<HeaderBand>& bands,
                                  const std::function<SectionPlace(int column)>& placeOf,
                                  const std::vector<int>& levelHeights)
{
    std::vector<int> heights = levelHeights;
    // Missing levels repeat the last given height, or 0 when none is given; extra entries are
    // dropped.
    heights.resize(static_cast<std::size_t>(BandDepth(bands)), heights.empty() ? 0 : heights.back());
    Layout layout(placeOf, heights);
    for (const HeaderBand& band : bands) layout.place(band, 0);
    return std::move(layout.result);
}

std::vector<int> SplitHeight(int totalHeight, int depth)
{
    if (depth <= 0) return {};
    // A negative total counts as 0. For example, 100 over 3 levels gives a share of 33 and a
    // remainder of 1, which goes to the lowest level: {33,33,34}.
    const int share = std::max(0, totalHeight) / depth;
    std::vector<int> heights(static_cast<std::size_t>(depth), share);
    const int remainder = std::max(0, totalHeight) - share * depth;
    for (int i = 0; i < remainder; ++i) ++heights[static_cast<std::size_t>(depth - 1 - i)];
    return heights;
}

}  // namespace ovidat::ui
