// Fuzz entry point of the settings list's text form: any bytes read into a list of every row
// kind, then its own text read into a fresh list of the same rows, which must write the same text
// again (reading what was written is a fixed point). The same bytes as command lines must leave a
// list unchanged and give 0.
#include <cstdlib>
#include <string>

#include "framework/headless/HeadlessSession.h"
#include "support/PanelWindow.h"
#include "support/FuzzRegistry.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

QUILLARK_FUZZ_TARGET(PropertyListTextFuzz) {
    using quillark::test::OpenPanel;
    fw::HeadlessSession session;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto first = OpenPanel();
    first->list->Deserialize(bytes);
    const fw::String written = first->list->Serialize();

    auto second = OpenPanel();
    second->list->Deserialize(written);
    Require(second->list->Serialize() == written);

    const fw::String before = second->list->Serialize();
    const std::size_t changes = second->changes.size();
    Require(second->list->ApplyCommands(bytes) == 0);
    Require(second->list->Serialize() == before && second->changes.size() == changes);
    return 0;
}
