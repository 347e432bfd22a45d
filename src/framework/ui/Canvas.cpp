/*
 * Produces a canvas's drawing on demand by raising Paint on a new graphics context, and stores the
 * backdrop picture and the erase flag.
 */
#include "framework/ui/Canvas.h"

#include "framework/runtime/PaintGuard.h"

namespace fw {

void Canvas::SetBackdrop(const Ref<Picture>& picture) {
    backdrop_ = picture;
    Notify(ControlAspect::Picture);
}

Ref<Graphics> Canvas::PaintContents() {
    // The guard stays alive for the whole Paint handler, including any yield inside it.
    const PaintGuard painting;  // the Paint handler may yield
    auto g = MakeRef<Graphics>(Width(), Height());
    g->SetTextFont(TextFont());
    g->SetTextSize(TextSize());
    if (IsLive()) Event_Paint(g);
    return g;
}

bool Canvas::ApplyAttribute(std::string_view name, const FormValue& value) {
    if (Equals(name, "EraseBackground")) SetEraseBackground(value.AsBoolean());
    else if (Equals(name, "UseFocusRing") || Equals(name, "DoubleBuffer") || Equals(name, "Transparent")) {
    } else return RectControl::ApplyAttribute(name, value);
    return true;
}

}  // namespace fw
