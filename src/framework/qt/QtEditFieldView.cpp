/*
 * Shows an EditField model as a QLineEdit, or as a QPlainTextEdit when the model is multi-line at
 * construction; that choice holds for the view's whole life. The user's edits go to the model as
 * UTF-8 text with the cursor position. Sync copies the model's text, selection and style back into
 * the widget, and updating_ stops those copies from coming back as user edits. Each key press
 * passes through eventFilter first, where the model sees it before the widget.
 */
#include "framework/qt/QtEditFieldView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "framework/ui/KeyCodes.h"
#include "framework/ui/Window.h"
#include "framework/qt/QtKeys.h"
#include "framework/qt/QtWindowView.h"

namespace fw::qt {

QtEditFieldView::QtEditFieldView(const std::shared_ptr<EditField>& field, QtWindowView& window, QWidget* parent)
    : QtControlView(field, window), field_(*field), multiline_(field->Multiline()) {
    QWidget* widget = nullptr;
    if (multiline_) {
        auto* edit = new QPlainTextEdit(parent);
        // Tab types a tab only when the model accepts tabs; otherwise it moves the focus.
        edit->setTabChangesFocus(!field->AcceptTabs());
        // textChanged also fires when Sync sets the text, hence the updating_ check.
        connect(edit, &QPlainTextEdit::textChanged, this, [this] {
            if (!updating_) TextEditedByUser();
        });
        widget = edit;
    } else {
        auto* edit = new QLineEdit(parent);
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!updating_) TextEditedByUser();
        });
        widget = edit;
    }
    // StrongFocus lets both Tab and a click give the field focus.
    widget->setFocusPolicy(Qt::StrongFocus);
    Attach(widget);
}

QString QtEditFieldView::WidgetText() const {
    if (multiline_) return static_cast<QPlainTextEdit*>(Widget())->toPlainText();
    return static_cast<QLineEdit*>(Widget())->text();
}

void QtEditFieldView::TextEditedByUser() {
    int cursor = 0;
    if (multiline_) cursor = static_cast<QPlainTextEdit*>(Widget())->textCursor().position();
    else cursor = static_cast<QLineEdit*>(Widget())->cursorPosition();
    // The QByteArray stays alive until the call returns, so the string_view over it stays valid.
    const QByteArray text = WidgetText().toUtf8();
    field_.UserEditedText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), cursor);
}

void QtEditFieldView::Sync(ControlAspect aspect) {
    QWidget* widget = Widget();
    switch (aspect) {
    case ControlAspect::Text: {
        const QString text = QString::fromUtf8(field_.Text().data(), static_cast<qsizetype>(field_.Text().size()));
        // Equal text is left alone, so a model echo of the user's own typing does not reset the
        // widget's cursor or undo history.
        if (text == WidgetText()) break;
        if (multiline_) static_cast<QPlainTextEdit*>(widget)->setPlainText(text);
        else static_cast<QLineEdit*>(widget)->setText(text);
        break;
    }
    case ControlAspect::Value:
        if (!multiline_) {
            static_cast<QLineEdit*>(widget)->setSelection(field_.SelStart(), field_.SelLength());
        } else {
            auto* edit = static_cast<QPlainTextEdit*>(widget);
            QTextCursor cursor = edit->textCursor();
            // Sets the anchor first, then extends with KeepAnchor. Both ends are clamped to the
            // text length: with start 5 and length 10 on an 8-character text, the selection is 5
            // to 8.
            cursor.setPosition(std::min(field_.SelStart(), static_cast<int>(WidgetText().size())));
            cursor.setPosition(std::min(field_.SelStart() + field_.SelLength(), static_cast<int>(WidgetText().size())),
                               QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        }
        break;
    case ControlAspect::Style:
        if (multiline_) {
            auto* edit = static_cast<QPlainTextEdit*>(widget);
            edit->setReadOnly(field_.ReadOnly());
            edit->setFrameShape(field_.Border() ? QFrame::StyledPanel : QFrame::NoFrame);
            edit->setVerticalScrollBarPolicy(field_.ScrollbarVertical() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(field_.ScrollbarHorizontal() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            // A horizontal scroll bar means lines do not wrap; without one, lines wrap at the
            // widget's width.
            edit->setLineWrapMode(field_.ScrollbarHorizontal() ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            edit->setTabChangesFocus(!field_.AcceptTabs());
        } else {
            auto* edit = static_cast<QLineEdit*>(widget);
            edit->setReadOnly(field_.ReadOnly());
            edit->setFrame(field_.Border());
            edit->setEchoMode(field_.Password() ? QLineEdit::Password : QLineEdit::Normal);
            // A LimitText of zero or less falls back to 32767.
            edit->setMaxLength(field_.LimitText() > 0 ? field_.LimitText() : 32767);
            Qt::Alignment alignment = Qt::AlignLeft;
            // Alignment 2 centres and 3 aligns right; any other value aligns left. The text is
            // always centred vertically.
            if (field_.Alignment() == 2) alignment = Qt::AlignHCenter;
            else if (field_.Alignment() == 3) alignment = Qt::AlignRight;
            edit->setAlignment(alignment | Qt::AlignVCenter);
        }
        break;
    default:
        break;
    }
}

bool QtEditFieldView::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on this field's own widget are handled, and none while syncing.
    if (watched == Widget() && event->type() == QEvent::KeyPress && !updating_) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // A key that makes a shortcut skips the model and goes to the base filter.
        if (!QtKeys::ShortcutText(*keyEvent).empty()) return QtControlView::eventFilter(watched, event);
        const String key = QtKeys::KeyText(*keyEvent);
        if (!key.empty()) {
            if (field_.UserKeyDown(key)) return true;  // swallowed by the handler
            const int code = Asc(key);
            // Escape, Enter and BackTab always go to the window. Return goes only from a
            // single-line field, and Tab only when the field does not accept tabs.
            const bool toWindow = code == keys::kEscape || code == keys::kEnter ||
                                  (code == keys::kReturn && !field_.Multiline()) || code == keys::kBackTab ||
                                  (code == keys::kTab && !field_.AcceptTabs());
            if (toWindow) {
                WindowView().UnhandledKey(key);
                // The key is consumed, so the widget never sees it.
                return true;
            }
        }
    }
    // Key releases, keys with no text, and keys the model and window leave alone reach the widget
    // through the base filter.
    return QtControlView::eventFilter(watched, event);
}

}  // namespace fw::qt
