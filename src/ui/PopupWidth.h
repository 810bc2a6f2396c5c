#pragma once

class QComboBox;

namespace ovidat::ui {

// Makes the drop-down list of a box as wide as its longest item (every column of a grid
// drop-down as wide as its values and caption), never narrower than the box and never
// wider than the screen. Called whenever the items change and before the list opens.
void FitPopupToContents(QComboBox& box);

}  // namespace ovidat::ui
