// An edit field as a QLineEdit, or a QPlainTextEdit when multi-line. Each key goes to the model's
// KeyDown first; a key it swallows never reaches the widget. Return, Tab and Escape that the field
// itself does not take go to the window (default button, next field, cancel button).
#pragma once

#include "framework/ui/EditField.h"
#include "framework/qt/QtControlView.h"

namespace fw::qt {

class QtEditFieldView : public QtControlView {
public:
    QtEditFieldView(const std::shared_ptr<EditField>& field, QtWindowView& window, QWidget* parent);

protected:
    void Sync(ControlAspect aspect) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextEditedByUser();
    QString WidgetText() const;

    EditField& field_;
    bool multiline_;
};

}  // namespace fw::qt
