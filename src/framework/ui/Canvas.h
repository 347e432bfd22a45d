// A canvas: a backdrop picture and whatever its Paint event draws over it. The backend asks for
// the drawing whenever the canvas is to be shown; the headless backend lets tests do the same.
#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Picture.h"
#include "framework/ui/RectControl.h"

namespace fw {

class Canvas : public RectControl {
public:
    ControlKind Kind() const override { return ControlKind::Canvas; }

    Ref<Picture> Backdrop() const { return backdrop_; }
    void SetBackdrop(const Ref<Picture>& picture);
    bool EraseBackground() const { return eraseBackground_; }
    void SetEraseBackground(bool on) { eraseBackground_ = on; }

    Event<void(const Ref<Graphics>& g)> Paint;

    // Raises Paint on a fresh context of the canvas's size and gives back what it drew; the
    // backdrop is the backend's to draw below it. Nothing is raised once the window closed.
    Ref<Graphics> PaintContents();

    bool ApplyAttribute(std::string_view name, const FormValue& value) override;

protected:
    virtual void Event_Paint(const Ref<Graphics>& g) { Paint(g); }

private:
    Ref<Picture> backdrop_;
    bool eraseBackground_ = true;
};

}  // namespace fw
