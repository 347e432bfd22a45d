#include "shared/AppServices.h"

#include "framework/core/NilObjectException.h"
#include "framework/files/TextOutputStream.h"
#include "framework/text/Date.h"
#include "shared/MessageText.h"

namespace quillark {

namespace {
AppServices*& Current() {
    static AppServices* current = nullptr;
    return current;
}
}  // namespace

AppServices::AppServices() : previous_(Current()) { Current() = this; }

AppServices::~AppServices() {
    if (Current() == this) Current() = previous_;
}

AppServices* AppServices::Installed() { return Current(); }

AppServices& App() {
    if (AppServices* app = Current()) return *app;
    throw fw::NilObjectException("no application object");
}

void AppServices::WriteLog(const fw::String& message) {
    const fw::Date now;
    if (!logfile) return;
    fw::Ref<fw::TextOutputStream> out = logfile->AppendToTextFile();
    if (!out) return;
    // One line per message, whatever file names or values it quotes: control characters show as
    // the dialogs show them.
    out->WriteLine(now.ShortDate() + " " + now.ShortTime() + ":" + MessageText::UserText(message, MessageText::kWhole));
    out->Close();
}

}  // namespace quillark
