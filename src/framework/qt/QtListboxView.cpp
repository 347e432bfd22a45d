/*
 * Binds a Listbox to its Qt table: it builds the table, model and delegate, passes the list's
 * change notifications to the model, and turns viewport mouse events and keys into the list's User
 * calls. While an edit is open, a QLineEdit over the edited cell stands for the list's ActiveCell.
 * EditorBinding carries changes made in code to that editor, and textEdited carries typing back to
 * the field. The updating_ flag, set through Updating around changes made from the list, keeps the
 * table's own signals and the key filter from echoing those changes back into the list.
 */
#include "framework/qt/QtListboxView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include "framework/runtime/PaintGuard.h"
#include "framework/ui/KeyCodes.h"
#include "framework/ui/Window.h"
#include "framework/qt/QtFonts.h"
#include "framework/qt/QtKeys.h"
#include "framework/qt/QtListboxDelegate.h"
#include "framework/qt/QtListboxModel.h"
#include "framework/qt/QtListboxTable.h"
#include "framework/qt/QtWindowView.h"

namespace fw::qt {

// Keeps the editor widget in step with the list's ActiveCell when code sets its text.
class QtListboxView::EditorBinding : public ControlView {
public:
    // Registers as the field's view, so the field's changes reach ControlChanged.
    EditorBinding(QtListboxView& view, Ref<EditField> field) : view_(view), field_(std::move(field)) {
        field_->SetView(this);
    }
    ~EditorBinding() override {
        // Unregisters only if the field still points here, so a view set on the field later is
        // kept.
        if (field_->View() == this) field_->SetView(nullptr);
    }
    void ControlChanged(ControlAspect aspect) override {
        QLineEdit* editor = view_.editor_;
        // Does nothing without an editor, or while the view is itself changing the editor, which
        // would loop back.
        if (!editor || view_.updating_) return;
        Updating updating(view_);
        if (aspect == ControlAspect::Text) {
            const QString text = QString::fromStdString(field_->Text());
            // setText would move the cursor and clear undo, so it is called only when the text
            // differs.
            if (editor->text() != text) editor->setText(text);
        } else if (aspect == ControlAspect::Value) {
            editor->setSelection(field_->SelStart(), field_->SelLength());
        } else if (aspect == ControlAspect::Style) {
            ApplyAlignment(*editor, *field_);
        }
    }
    EditField& Field() { return *field_; }

    static void ApplyAlignment(QLineEdit& editor, const EditField& field) {
        // Left unless the field asks for centre or right; always centred vertically in the cell.
        Qt::Alignment alignment = Qt::AlignLeft;
        if (field.Alignment() == Listbox::AlignCenter) alignment = Qt::AlignHCenter;
        else if (field.Alignment() == Listbox::AlignRight) alignment = Qt::AlignRight;
        editor.setAlignment(alignment | Qt::AlignVCenter);
    }

private:
    QtListboxView& view_;
    Ref<EditField> field_;
};

QtListboxView::QtListboxView(const std::shared_ptr<Listbox>& list, QtWindowView& window, QWidget* parent)
    : QtControlView(list, window), list_(*list) {
    table_ = new QtListboxTable(list_, parent);
    // Parented to the table, so it is deleted with the table.
    model_ = new QtListboxModel(list_, table_);
    table_->setModel(model_);
    table_->setItemDelegate(new QtListboxDelegate(list_, table_));
    table_->setFocusPolicy(Qt::StrongFocus);
    // Viewport events come to eventFilter, where mouse input is turned into the list's calls.
    table_->viewport()->installEventFilter(this);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (updating_) return;
        list_.UserHeaderClick(column);
    });
    // Qt moves the arrow to a clicked heading on its own, before the list has had its say; the
    // list's sort state is the one shown, so a click the list ignores changes nothing.
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int, Qt::SortOrder) {
        if (!updating_) ShowSortState();
    });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The list hears of the scroll only when the user moved the bar, because ScrollChanged
        // sets the value under Updating; the editor follows the scroll either way.
        if (!updating_) list_.UserScrolled(value);
        PlaceEditor();
    });
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { PlaceEditor(); });
    Attach(table_);
    // An edit already open when the view is built gets its editor at once.
    if (list_.ActiveCell()) EditorOpened();
}

// The binding goes first, so the field stops pointing at this view before the rest is torn down.
QtListboxView::~QtListboxView() { editorBinding_.reset(); }

QPoint QtListboxView::ToList(QPoint viewportPoint) const {
    // The viewport sits inside the border and below the headings, as the list's rows do.
    return viewportPoint + table_->viewport()->pos() + QPoint(table_->horizontalScrollBar()->value(), 0);
}

// ---- Model notifications ----------------------------------------------------------------------

void QtListboxView::RowsAboutToBeInserted(int first, int count) { model_->RowsAboutToBeInserted(first, count); }
void QtListboxView::RowsInserted() {
    model_->RowsInserted();
    // Adding or removing rows can show or hide the vertical bar, and the column layout depends on
    // which; RowsRemoved below follows it the same way.
    FollowScrollBar();
    table_->viewport()->update();
}
void QtListboxView::RowsAboutToBeRemoved(int first, int count) { model_->RowsAboutToBeRemoved(first, count); }
void QtListboxView::RowsRemoved() {
    model_->RowsRemoved();
    FollowScrollBar();
    table_->viewport()->update();
}
void QtListboxView::AboutToReset() { model_->AboutToReset(); }
void QtListboxView::ResetDone() {
    model_->ResetDone();
    // After a reset the columns and the scroll position are read again from the list.
    ApplyColumns();
    ScrollChanged();
}
void QtListboxView::CellsChanged(int firstRow, int lastRow) {
    model_->CellsChanged(firstRow, lastRow);
    table_->viewport()->update();
}
void QtListboxView::ColumnsChanged() { ApplyColumns(); }
void QtListboxView::SelectionChanged() { table_->viewport()->update(); }

void QtListboxView::ScrollChanged() {
    // Held while setting the bar, so the valueChanged it causes is not reported to the list as a
    // user scroll.
    Updating updating(*this);
    // Ranges come first; otherwise the value of a row just added would be clamped to the old
    // maximum.
    table_->UpdateScrollRanges();
    table_->verticalScrollBar()->setValue(list_.ScrollPosition());
    PlaceEditor();
}

void QtListboxView::FollowScrollBar() {
    // Columns are laid out again only when the bar's shown state has changed.
    if (list_.VerticalScrollBarShown() != scrollBarShown_) ApplyColumns();
}

void QtListboxView::ApplyColumns() {
    // Held throughout, so header and scroll bar signals raised by the changes below do not reach
    // the list.
    Updating updating(*this);
    // The model decides whether the vertical bar shows, since its columns take the bar's room
    // while it is hidden.
    scrollBarShown_ = list_.VerticalScrollBarShown();
    QHeaderView* header = table_->horizontalHeader();
    header->setVisible(list_.HasHeading());
    header->setFixedHeight(list_.HeadingHeight());
    table_->verticalHeader()->setDefaultSectionSize(list_.RowHeight());
    table_->verticalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < list_.ColumnCount(); ++c) {
        const int width = list_.ColumnWidth(c);
        // Qt's width 0 is a visible column of no width; the list's 0 hides the column.
        table_->setColumnHidden(c, width == 0);
        // A hidden column keeps its old section width until it shows again.
        if (width > 0) header->resizeSection(c, width);
    }
    ShowSortState();
    model_->HeadingsChanged();
    // Always on or always off, never as needed, so Qt cannot show or hide the bar against the
    // list's layout.
    table_->setVerticalScrollBarPolicy(scrollBarShown_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(list_.ScrollBarHorizontal() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The style's frame, as the edit fields have (one pixel, as the model's border).
    table_->setFrameShape(list_.HasBorder() ? QFrame::StyledPanel : QFrame::NoFrame);
    table_->setFrameShadow(QFrame::Sunken);
    PlaceEditor();
    table_->viewport()->update();
}

void QtListboxView::ShowSortState() {
    Updating updating(*this);
    QHeaderView* header = table_->horizontalHeader();
    const int column = list_.SortedColumn();
    // A negative sorted column hides the arrow; a negative direction shows descending, anything
    // else ascending.
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, list_.ColumnSortDirection(column) < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void QtListboxView::Sync(ControlAspect aspect) {
    if (aspect == ControlAspect::Geometry || aspect == ControlAspect::Style || aspect == ControlAspect::Font) ApplyColumns();
    if (aspect == ControlAspect::Enabled || aspect == ControlAspect::Repaint) table_->viewport()->update();
    // A Repaint also paints at once when the table is visible, but not while a paint is under way.
    if (aspect == ControlAspect::Repaint && table_->isVisible() && !PaintGuard::Active())
        WindowView().RepaintNow(*table_->viewport());
}

// ---- The cell editor --------------------------------------------------------------------------

void QtListboxView::EditorOpened() {
    Ref<EditField> field = list_.ActiveCell();
    if (!field) return;
    // Any editor already open is closed first, so only one exists at a time.
    EditorClosed();
    auto* editor = new QLineEdit(table_->viewport());
    editor->setFrame(false);
    // The line edit keeps two pixels of its own at each side; with one more its text stands
    // where the cell draws it.
    editor->setTextMargins(1, 0, 1, 0);
    EditorBinding::ApplyAlignment(*editor, *field);
    editor->setFont(QtFonts::FontFor(list_.TextFont(), list_.EffectiveTextSize(), list_.CellBold(list_.EditRow(), list_.EditColumn())));
    {
        // The editor's starting text and selection are set under Updating, like every change made
        // from the list's side.
        Updating updating(*this);
        editor->setText(QString::fromStdString(field->Text()));
        editor->setSelection(field->SelStart(), field->SelLength());
    }
    editor->installEventFilter(this);
    connect(editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only the user's typing (textEdited, not setText) reaches the field, along with the
        // cursor position after the edit.
        if (updating_ || !editorBinding_) return;
        const QByteArray utf8 = text.toUtf8();
        editorBinding_->Field().UserEditedText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                                               editor_ ? editor_->cursorPosition() : 0);
    });
    editor_ = editor;
    // Made after editor_ is set, since ControlChanged does nothing without an editor.
    editorBinding_ = std::make_unique<EditorBinding>(*this, field);
    PlaceEditor();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void QtListboxView::EditorClosed() {
    // Dropped first, so no change to the field reaches the editor being removed.
    editorBinding_.reset();
    if (editor_) {
        QLineEdit* editor = editor_;
        // Cleared before hiding, so events sent while the editor goes no longer match editor_ in
        // eventFilter.
        editor_ = nullptr;
        const bool hadFocus = editor->hasFocus();
        editor->removeEventFilter(this);
        editor->hide();
        // Deleted later, since this can run inside the editor's own key handling, through
        // EditorKey and the list's UserKey.
        editor->deleteLater();
        // Focus goes back to the table only if the editor had it, so focus held elsewhere is not
        // taken.
        if (hadFocus) table_->setFocus(Qt::OtherFocusReason);
    }
}

void QtListboxView::PlaceEditor() {
    if (!editor_ || list_.EditRow() < 0) return;
    // Placed over the cell's rectangle, moved left by the same amount the delegate moves a clipped
    // last column.
    const QRect rect = table_->visualRect(model_->index(list_.EditRow(), list_.EditColumn()));
    // Over the cell as it is drawn.
    const int shift = QtListboxDelegate::HiddenPartOfLastColumn(list_, list_.EditColumn(), rect, table_->viewport()->width());
    editor_->setGeometry(rect.translated(-shift, 0));
}

// ---- Input ------------------------------------------------------------------------------------

int QtListboxView::DropPositionAt(int listY) const {
    const int row = list_.RowAt(listY);
    // A point above the rows drops at the first shown row, and one below them drops after the
    // last.
    if (row < 0) return list_.ScrollPosition();
    if (row >= list_.ListCount()) return list_.ListCount();
    const int top = list_.RowTop(row);
    // The lower half of a row drops after it: with rows 20 high and row 3 at top 60, y 69 gives 3
    // and y 70 gives 4.
    return listY - top >= list_.RowHeight() / 2 ? row + 1 : row;
}

bool QtListboxView::ViewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Presses and double clicks of other buttons are consumed and do nothing.
        if (mouse->button() != Qt::LeftButton) return true;
        const QPoint point = ToList(mouse->position().toPoint());
        // The table takes focus on a press, unless an open editor already has it.
        if (!table_->hasFocus() && !(editor_ && editor_->hasFocus())) table_->setFocus(Qt::MouseFocusReason);
        const int clicks = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
        list_.UserMouseDown(point.x(), point.y(), QtKeys::Modifiers(mouse->modifiers()), clicks);
        const int row = list_.RowAt(point.y());
        // Only a single press on a selected row of an enabled list that allows reordering can
        // start a drag; double clicks never do.
        dragCandidate_ = clicks == 1 && list_.EnableDragReorder() && list_.Enabled() && list_.Selected(row);
        dragging_ = false;
        pressPoint_ = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = ToList(mouse->position().toPoint());
        if (dragCandidate_ && (mouse->buttons() & Qt::LeftButton)) {
            if (!dragging_ &&
                (mouse->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
                dragging_ = true;
            if (dragging_) table_->SetDropPosition(DropPositionAt(point.y()));
        }
        list_.UserMouseMove(point.x(), point.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return true;
        const QPoint point = ToList(mouse->position().toPoint());
        // A finished drag reports the drop in place of a mouse-up, and the drop line is cleared
        // before the list is told.
        const bool dropped = dragging_;
        dragCandidate_ = dragging_ = false;
        if (dropped) {
            const int position = table_->DropPosition();
            table_->SetDropPosition(-1);
            list_.UserDragRows(position);
        } else {
            list_.UserMouseUp(point.x(), point.y());
        }
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // An empty help tag hides any tip already shown.
        if (list_.HelpTag().empty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), QString::fromStdString(list_.HelpTag()), table_);
        return true;
    }
    default:
        // Other viewport events go on to QtControlView's filter.
        return false;
    }
}

bool QtListboxView::TableKey(QKeyEvent* event) {
    // Ctrl and Alt combinations are not handled here and go on to QtControlView's filter.
    if (!QtKeys::ShortcutText(*event).empty()) return false;
    const String key = QtKeys::KeyText(*event);
    if (key.empty()) return false;
    // A key the list does not take goes to the window view; either way the table consumes it.
    if (!list_.UserKey(key)) WindowView().UnhandledKey(key);
    return true;
}

bool QtListboxView::EditorKey(QKeyEvent* event) {
    if (!QtKeys::ShortcutText(*event).empty()) return false;
    const String key = QtKeys::KeyText(*event);
    if (key.empty()) return false;
    const int code = Asc(key);
    // Return, Enter, Tab, Shift+Tab and Escape end the edit; the list decides what follows.
    if (code == keys::kReturn || code == keys::kEnter || code == keys::kTab || code == keys::kBackTab ||
        code == keys::kEscape) {
        // What the list returns is ignored; the key is consumed whether or not the list uses it.
        list_.UserKey(key);
        return true;
    }
    // Other keys go first to the field's UserKeyDown; if it takes a key, the editor never types
    // it.
    if (editorBinding_ && editorBinding_->Field().UserKeyDown(key)) return true;
    return false;  // the editor types it
}

bool QtListboxView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport()) {
        if (ViewportEvent(event)) return true;
    } else if (editor_ && watched == editor_) {
        // A key not consumed goes to the line edit itself; editor events never reach
        // QtControlView's filter.
        if (event->type() == QEvent::KeyPress && !updating_ && EditorKey(static_cast<QKeyEvent*>(event))) return true;
        return false;
    } else if (watched == table_ && event->type() == QEvent::KeyPress && !updating_) {
        if (TableKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QtControlView::eventFilter(watched, event);
}

}  // namespace fw::qt
