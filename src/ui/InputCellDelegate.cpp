#include "ui/InputCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QStyle>
#include <algorithm>

#include "models/InputTableModel.h"
#include "reports/input/NumberFormat.h"
#include "ui/ReferencePicker.h"

namespace ovidat::ui {

namespace {

// VALUE_FREE_ROW of a report row holds up to 1000 characters.
constexpr int kFreeRowNameLength = 1000;
constexpr const char* kOriginalText = "ovidatOriginalText";
constexpr const char* kRefused = "ovidatRefused";
constexpr const char* kPickerLine = "ovidatPickerLine";

// A value cell's text: "," and "." both type the decimal separator (stored as "."), and
// nothing typed is ever dropped. A text the format does not allow stays in the editor
// as Intermediate, drawn as refused; posting it is refused with the reason.
class CellValueValidator : public QValidator {
public:
    CellValueValidator(std::string format, QObject* parent) : QValidator(parent), format_(std::move(format)) {}

    State validate(QString& input, int&) const override
    {
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        return reports::MatchesEditMask(format_, input.toStdString()) ? Acceptable : Intermediate;
    }

private:
    std::string format_;
};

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
    connect(picker, &QComboBox::currentTextChanged, const_cast<InputCellDelegate*>(this),
            &InputCellDelegate::editorEdited);
    // The picker's own line edit and list take PgUp/PgDn before the picker sees them: the
    // table's keys are asked first there too.
    if (QLineEdit* line = picker->lineEdit()) {
        line->setProperty(kPickerLine, true);
        line->installEventFilter(const_cast<InputCellDelegate*>(this));
    }
    return picker;
}

QWidget* InputCellDelegate::createLineEditor(QWidget* parent, int record, int column) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (column == reports::fldNumber) {
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), editor));
    } else if (column >= reports::kFirstValueField) {
        const std::string format = table_.CellFormat(record, column);
        editor->setValidator(new CellValueValidator(format, editor));
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(editor, &QLineEdit::textChanged, editor,
                [this, editor, format] { showValueRefusal(editor, format); });
    } else {
        editor->setMaxLength(kFreeRowNameLength);
    }
    connect(editor, &QLineEdit::textEdited, const_cast<InputCellDelegate*>(this), &InputCellDelegate::editorEdited);
    return editor;
}

// A text the format does not allow is marked at once (colour, reason as tooltip, a beep
// when it turns refused); it is never cut.
void InputCellDelegate::showValueRefusal(QLineEdit* editor, const std::string& format) const
{
    const std::string reason = reports::FormatRefusal(format, editor->text().toStdString());
    const bool refused = !reason.empty();
    const bool was = editor->property(kRefused).toBool();
    editor->setProperty(kRefused, refused);
    editor->setStyleSheet(refused ? QStringLiteral("QLineEdit { background: #FFD9D9; color: #A00000; }") : QString());
    editor->setToolTip(QString::fromStdString(reason));
    if (refused && !was && editor->isVisible()) {
        QApplication::beep();
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), editor->toolTip(), editor);
    } else if (!refused && was) {
        QToolTip::hideText();
    }
}

bool InputCellDelegate::editorRefused(const QWidget* editor)
{
    return editor != nullptr && editor->property(kRefused).toBool();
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
    if (watched->property(kPickerLine).toBool()) {
        if (event->type() != QEvent::KeyPress || !keyHook_) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool pageKey = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        return pageKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
               keyHook_(key->key(), key->modifiers());
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Pickers keep their own keys while their list is open.
        const auto* picker = qobject_cast<ReferencePicker*>(watched);
        const bool listOpen = picker != nullptr && picker->view()->isVisible();
        if (!listOpen && keyHook_ && keyHook_(key->key(), key->modifiers())) return true;
        // Ctrl+Tab belongs to the editor window (switching tabs), not to the cell.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            key->modifiers().testFlag(Qt::ControlModifier))
            return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Another window took the focus (a message box, a menu, another program): the
        // editor stays open with its text. Posting here would validate a second time and
        // show the same message again, and a refused value would be lost with the editor.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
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
        // A cell the form never lets anybody change keeps its look (its tooltip names the
        // failures); in a report opened for viewing the marks show.
        if (!table_.ReadOnly()) return;
    }
    // The control while typing marks the cells its failing checks read.
    const int mark = row.Invalid ? 0 : index.data(models::InputTableModel::LiveFailureRole).toInt();
    if (mark == models::InputTableModel::MandatoryFailure) option->backgroundBrush = colours_.mandatoryFailure;
    if (mark == models::InputTableModel::RecommendedFailure) option->backgroundBrush = colours_.recommendedFailure;
}

}  // namespace ovidat::ui
