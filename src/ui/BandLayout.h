#pragma once

#include <functional>
#include <string>
#include <vector>

// Geometry of a multi-level banded header, apart from any widget: a tree of bands
// whose lowest bands each stand over one column of the grid. The widget tells where
// its columns are; the layout answers where each band is drawn.
namespace ovidat::ui {

struct HeaderBand {
    std::string caption;  // UTF-8
    // A band over one column: the model's column index; -1 for a band over bands.
    int leafColumn = -1;
    std::vector<HeaderBand> children;
};

// Where the widget shows one column.
struct SectionPlace {
    bool visible = false;
    int left = 0;
    int width = 0;
};

// One band to draw: horizontally over its visible columns; vertically from its level
// down to the level below it, or to the last band level when it is a column band.
struct BandRect {
    const HeaderBand* band = nullptr;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int level = 0;
};

// Number of band levels of the tree (0 without bands).
int BandDepth(const std::vector<HeaderBand>& bands);

// The bands to draw, parents before their children. A band without a visible column
// is left out. levelHeights holds the pixel height of each level (BandDepth entries).
std::vector<BandRect> LayoutBands(const std::vector<HeaderBand>& bands,
                                  const std::function<SectionPlace(int column)>& placeOf,
                                  const std::vector<int>& levelHeights);

// Spreads a total height over the levels, the remainder going to the lowest levels.
std::vector<int> SplitHeight(int totalHeight, int depth);

}  // namespace ovidat::ui
