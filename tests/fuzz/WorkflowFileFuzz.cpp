// Fuzz entry point of the workflow file reader: any bytes read into a new workflow window (every
// question answered "Yes"), which is written out, read into another window and written again.
// What was written reads back as it was: the second writing gives the lines of the first.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/files/BinaryStream.h"
#include "framework/files/TextInputStream.h"
#include "framework/headless/HeadlessSession.h"
#include "support/FuzzRegistry.h"
#include "support/WorkflowTestApp.h"
#include "workflow/WorkflowFileReader.h"
#include "workflow/WorkflowFileWriter.h"
#include "workflow/WorkflowWindow.h"

namespace {

std::vector<fw::String> ReadThenWrite(std::string bytes) {
    auto window = fw::Window::Create<quillark::WorkflowWindow>();
    fw::TextInputStream stream(fw::BinaryStream::FromBytes(std::move(bytes)));
    window->loadmode = true;
    quillark::WorkflowFileReader reader(*window, [](quillark::WorkflowFileReader::Question, const fw::String&) {
        return true;
    });
    reader.Read(stream, "fuzz.pwf");
    window->loadmode = false;
    std::vector<fw::String> lines = quillark::WorkflowFileWriter(*window).Lines();
    window->CloseWithoutAsking();
    return lines;
}

}  // namespace

QUILLARK_FUZZ_TARGET(WorkflowFileFuzz) {
    fw::HeadlessSession session;
    quillark::test::WorkflowTestApp app;
    auto joined = [](const std::vector<fw::String>& lines) {
        std::string text;
        for (const fw::String& line : lines) text += line + "\n";
        return text;
    };
    const std::vector<fw::String> first = ReadThenWrite(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<fw::String> second = ReadThenWrite(joined(first));
    if (second != first) {
        // Says which line came back otherwise, for whoever replays the input.
        std::size_t i = 0;
        while (i < first.size() && i < second.size() && first[i] == second[i]) ++i;
        std::fprintf(stderr, "line %zu written as \"%s\", then as \"%s\"\n", i + 1,
                     i < first.size() ? first[i].c_str() : "(none)", i < second.size() ? second[i].c_str() : "(none)");
        std::abort();
    }
    return 0;
}
