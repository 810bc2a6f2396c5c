/*
 * Sizes the captioned buttons of a tool bar. FitCaptionButtons asks widthOf for each action's
 * width. WrappedCaption breaks a caption too wide for it into the two-line split whose wider line
 * is narrowest, and the result goes into the action's icon text. A button whose widest line still
 * exceeds the width is widened to it. A second pass gives every button the height of the tallest
 * caption; icon-only bars keep the given width, height and plain text.
 */
#include "ui/CaptionButtons.h"

#include <QAction>
#include <QFontMetrics>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace ovidat::ui {

namespace {

// Room the style leaves around a caption inside a tool button: its frame on both sides.
constexpr int kCaptionPadding = 2;

int lineWidth(const QFontMetrics& metrics, const QString& line)
{
    // kCaptionPadding is added to every measured line, so a caption must fit with the button frame
    // included.
    return metrics.horizontalAdvance(line) + kCaptionPadding;
}

// The split of the words into two lines whose wider line is narrowest.
QString narrowestTwoLines(const QFontMetrics& metrics, const QStringList& words)
{
    QString best;
    int bestWidth = 0;
    // Tries every break between words: "Save all reports" compares "Save / all reports" with "Save
    // all / reports". Only a strictly narrower split replaces the best, so a tie keeps the earlier
    // break.
    for (qsizetype split = 1; split < words.size(); ++split) {
        const QString first = words.mid(0, split).join(QLatin1Char(' '));
        const QString second = words.mid(split).join(QLatin1Char(' '));
        const int width = std::max(lineWidth(metrics, first), lineWidth(metrics, second));
        if (best.isEmpty() || width < bestWidth) {
            best = first + QLatin1Char('\n') + second;
            bestWidth = width;
        }
    }
    // Empty for fewer than two words; WrappedCaption only calls it with two or more.
    return best;
}

int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, lineWidth(metrics, line));
    return widest;
}

}  // namespace

QString WrappedCaption(const QToolButton* button, const QString& caption, int width)
{
    const QFontMetrics metrics(button->font());
    const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A caption that fits, or a single word that cannot be broken, is returned unchanged; a single
    // word too wide is left to widen the button.
    if (lineWidth(metrics, caption) <= width || words.size() < 2) return caption;
    return narrowestTwoLines(metrics, words);
}

void FitCaptionButtons(QToolBar* bar, const std::function<int(const QAction*)>& widthOf, int height)
{
    const bool captions = bar->toolButtonStyle() != Qt::ToolButtonIconOnly;
    std::vector<QToolButton*> buttons;
    int tallest = height;
    for (QAction* action : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (button == nullptr) continue;
        const int width = widthOf(action);
        // Clears the limits of any earlier call before the new fixed width is set, so calling this
        // again starts from the button's free size.
        button->setMinimumSize(0, 0);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QString caption = captions ? WrappedCaption(button, action->text(), width) : action->text();
        // The icon text is what a tool button shows as its caption, so the line break appears on
        // the button.
        action->setIconText(caption);
        const int buttonWidth = captions ? std::max(width, widestLine(QFontMetrics(button->font()), caption)) : width;
        button->setFixedWidth(buttonWidth);
        // A caption broken onto more lines makes the bar taller by those lines.
        const auto extraLines = static_cast<int>(caption.count(QLatin1Char('\n')));
        // Each extra line adds one line spacing: a height of 40, one break and a spacing of 15
        // give 55.
        if (captions) tallest = std::max(tallest, height + extraLines * QFontMetrics(button->font()).lineSpacing());
        buttons.push_back(button);
    }
    // Set only after every caption is measured, so all buttons share the tallest height.
    for (QToolButton* button : buttons) button->setFixedHeight(captions ? tallest : height);
}

}  // namespace ovidat::ui
