/*
 * Installs itself as event filter on each given field. Return or Enter in a field moves the focus
 * to the next field, Shift with it to the previous one, wrapping around at both ends.
 */
#include "ui/FieldNavigator.h"

#include <QKeyEvent>
#include <algorithm>
#include <cstddef>

namespace ovidat::ui {

FieldNavigator::FieldNavigator(std::vector<QWidget*> fields, QObject* parent)
    : QObject(parent), fields_(std::move(fields))
{
    for (QWidget* field : fields_) field->installEventFilter(this);
}

bool FieldNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any other key goes to the normal handling.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QObject::eventFilter(watched, event);
    const auto found = std::find(fields_.begin(), fields_.end(), watched);
    // A watched object not in the list is not handled here.
    if (found == fields_.end()) return false;
    const std::ptrdiff_t position = found - fields_.begin();
    const auto count = static_cast<std::ptrdiff_t>(fields_.size());
    const bool back = (key->modifiers() & Qt::ShiftModifier) != 0;
    // Adding count keeps the index non-negative: with 4 fields, back from 0 gives 3, and forward
    // from 3 gives 0.
    const auto next = back ? (position + count - 1) % count : (position + 1) % count;
    fields_[static_cast<std::size_t>(next)]->setFocus(Qt::TabFocusReason);
    // The key is consumed, so the field itself never receives Enter.
    return true;
}

}  // namespace ovidat::ui
