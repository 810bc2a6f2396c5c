#include "ui/InputCellDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <algorithm>

#include "reports/input/NumberFormat.h"
#include "ui/ReferencePicker.h"

namespace ovidat::ui {

namespace {

// VALUE_FREE_ROW of a report row holds up to 1000 characters.
constexpr int kFreeRowNameLength = 1000;
constexpr const char* kOriginalText = "ovidatOriginalText";

}  // namespace

InputCellDelegate::InputCellDelegate(reports::TInputTable& table, QObject* parent)
    : QStyledItemDelegate(parent), table_(table)
{
}

QWidget* InputCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int record = index.row();
    const int column = index.column();
    if (record < 0 || record >= table_.RecordCount() || !table_.IsCellEditable(record, column)) return nullptr;
    const reports::TInputRecord& row = table_.records()[static_cast<std::size_t>(record)];
    if (row.isReferenceRow() && (column == reports::fldName || column == reports::fldCode)) {
        return createPicker(parent, record, column);
    }
    return createLineEditor(parent, record, column);
}

QWidget* InputCellDelegate::createPicker(QWidget* parent, int record, int column) const
{
    const auto mode = referenceMode_ == 2 ? ReferencePicker::Mode::Tree : ReferencePicker::Mode::FlatList;
    auto* picker = new ReferencePicker(mode, column == reports::fldCode, parent);
    picker->setObjectName(column == reports::fldCode ? QStringLiteral("pickerCode") : QStringLiteral("pickerName"));
    picker->setChoices(mode == ReferencePicker::Mode::Tree ? table_.ReferenceTree(record)
                                                           : table_.ReferenceChoices(record, column));
    picker->setFrame(false);
    return picker;
}

QWidget* InputCellDelegate::createLineEditor(QWidget* parent, int record, int column) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (column == reports::fldNumber) {
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), editor));
    } else if (column >= reports::kFirstValueField) {
        const QString mask = QString::fromStdString(reports::EditMask(table_.CellFormat(record, column)));
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(mask), editor));
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        editor->setMaxLength(kFreeRowNameLength);
    }
    return editor;
}

void InputCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int record = index.row();
    const int column = index.column();
    if (auto* picker = qobject_cast<ReferencePicker*>(editor)) {
        picker->setCurrentPosition(table_.records()[static_cast<std::size_t>(record)].IdRef);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // An empty value cell holds zero; its editor starts empty so that the mask applies
        // to what is typed (a zero would fail a format that demands negative values).
        const std::string value = table_.EditText(record, column);
        const bool zero = column >= reports::kFirstValueField && value == "0";
        line->setText(zero ? QString() : QString::fromStdString(value));
    }
    editor->setProperty(kOriginalText, editorText(editor));
}

void InputCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (editorModified(editor)) model->setData(index, editorValue(editor), Qt::EditRole);
}

bool InputCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && keyHook_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Pickers keep their own keys while their list is open.
        const auto* picker = qobject_cast<ReferencePicker*>(watched);
        const bool listOpen = picker != nullptr && picker->view()->isVisible();
        if (!listOpen && keyHook_(key->key(), key->modifiers())) return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

QString InputCellDelegate::editorText(const QWidget* editor)
{
    if (const auto* picker = qobject_cast<const ReferencePicker*>(editor)) return picker->currentText();
    if (const auto* line = qobject_cast<const QLineEdit*>(editor)) return line->text();
    return {};
}

QVariant InputCellDelegate::editorValue(const QWidget* editor)
{
    const auto* picker = qobject_cast<const ReferencePicker*>(editor);
    const std::int64_t position = picker != nullptr ? picker->currentPosition() : -1;
    return position >= 0 ? QVariant::fromValue<qlonglong>(position) : QVariant(editorText(editor));
}

void InputCellDelegate::setEditorText(QWidget* editor, const QString& text)
{
    if (auto* picker = qobject_cast<ReferencePicker*>(editor)) {
        picker->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

bool InputCellDelegate::editorModified(const QWidget* editor)
{
    return editor != nullptr && editorText(editor) != editor->property(kOriginalText).toString();
}

// A number wider than its cell shows as "#" marks: a cut number ("123 4…") reads as
// another number.
void InputCellDelegate::markNumberTooWide(QStyleOptionViewItem& option)
{
    if (option.text.isEmpty() || option.rect.width() <= 0) return;
    const QWidget* widget = option.widget;
    const QStyle* style = widget != nullptr ? widget->style() : nullptr;
    const int margin = style != nullptr ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1 : 3;
    const int room = option.rect.width() - 2 * margin;
    if (option.fontMetrics.horizontalAdvance(option.text) <= room) return;
    const int mark = std::max(1, option.fontMetrics.horizontalAdvance(QLatin1Char('#')));
    option.text = QString(std::max(1, room / mark), QLatin1Char('#'));
}

void InputCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int record = index.row();
    const int column = index.column();
    if (record < 0 || record >= table_.RecordCount()) return;
    const reports::TInputRecord& row = table_.records()[static_cast<std::size_t>(record)];
    if (column >= reports::kFirstValueField) {
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        markNumberTooWide(*option);
    }
    if (row.Invalid) {
        option->backgroundBrush = colours_.invalid;
    } else if (row.isBlockHeader()) {
        option->backgroundBrush = colours_.headerLine;
    } else if (table_.IsReferenceCell(record, column)) {
        option->backgroundBrush = colours_.reference;
    } else if (!table_.IsCellEditable(record, column)) {
        option->backgroundBrush = colours_.readOnly;
    }
}

}  // namespace ovidat::ui
