// The Qt side of one control: a widget on its window's content, kept in step with the control's
// state. What all controls share (place, visibility, enabling, font, help tag, focus, immediate
// repaint) is handled here; each kind adds its own binder. While the binder writes the model's
// state into its widget, `updating_` is set, so that the widget's own change signals are not
// taken for user input (no echo loops).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "framework/ui/ControlView.h"
#include "framework/ui/RectControl.h"

namespace fw::qt {

class QtWindowView;

class QtControlView : public QObject, public virtual ControlView {
    Q_OBJECT
public:
    QtControlView(const std::shared_ptr<RectControl>& control, QtWindowView& window);
    ~QtControlView() override;

    QWidget* Widget() const { return widget_; }
    RectControl& Model() const { return *control_; }
    QtWindowView& WindowView() const { return window_; }

    void ControlChanged(ControlAspect aspect) override;
    // Stops following the model (the window closed): the control forgets this view.
    void Detach();
    // Brings the whole widget in step with the model.
    void SyncAll();
    // Puts the widget where its window places the control.
    void ApplyPlace();
    // The height the widget needs in a dialog fitted to its content; -1 keeps the control's.
    virtual int FittedHeight() const { return -1; }

protected:
    // Takes the widget (parented to the window's content) and brings it in step.
    void Attach(QWidget* widget);
    // The kind's own aspects.
    virtual void Sync(ControlAspect aspect) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    class Updating {
    public:
        explicit Updating(QtControlView& view) : view_(view), was_(view.updating_) { view.updating_ = true; }
        ~Updating() { view_.updating_ = was_; }

    private:
        QtControlView& view_;
        bool was_;
    };
    bool updating_ = false;

private:
    std::shared_ptr<RectControl> control_;
    QtWindowView& window_;
    QPointer<QWidget> widget_;
    bool attached_ = false;
};

}  // namespace fw::qt
