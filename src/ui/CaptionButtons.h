#pragma once

#include <functional>

#include <QString>

class QAction;

class QToolBar;
class QToolButton;

namespace ovidat::ui {

// Tool-bar buttons with captions under their icons keep their set size where the caption
// fits; a longer caption is broken between words onto a second line (the narrowest
// two-line split), and a button whose caption still does not fit grows to it, so no
// caption is ever elided. All buttons of the bar then share the tallest height.
void FitCaptionButtons(QToolBar* bar, const std::function<int(const QAction*)>& width, int height);
inline void FitCaptionButtons(QToolBar* bar, int width, int height)
{
    FitCaptionButtons(bar, [width](const QAction*) { return width; }, height);
}

// The caption lines a button of the given width shows ("\n" between lines).
QString WrappedCaption(const QToolButton* button, const QString& caption, int width);

}  // namespace ovidat::ui
