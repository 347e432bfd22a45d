/*
 * Carries out the corpus check in three passes over the same input indexes. First qpdf examines
 * every input in parallel; then the engine opens, edits and writes each input in order on the
 * calling thread; then qpdf examines every written output in parallel and compares it with its
 * input's findings. The vectors before, outputs, marks and problems are sized up front, so each
 * parallel task writes only its own slot, and an empty output path marks an input that was not
 * written. Failures from the engine pass come first, then required files left unwritten, then qpdf
 * problems in input order.
 */
#include "support/CorpusRunner.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <sys/wait.h>

#include "framework/files/FolderItem.h"
#include "pdf/PDFEditor.h"

namespace quillark::test {

namespace fs = std::filesystem;

namespace {

// Calls work(i) for every i in [0, count) on a pool of threads and returns only after all of them
// have joined. Each thread claims the next unclaimed index from a shared atomic counter, so each
// index runs once, in no fixed order.
void Parallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    // hardware_concurrency() may report 0 when it cannot tell, so the max keeps at least two
    // workers.
    const unsigned workers = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < workers; ++t)
        threads.emplace_back([&] {
            // next++ is an atomic fetch-and-add. A thread stops at the first index it draws that
            // is at or past count, so with count 0 no work runs.
            for (std::size_t i = next++; i < count; i = next++) work(i);
        });
    for (auto& thread : threads) thread.join();
}

}  // namespace

CorpusRunner::CorpusRunner(fs::path outputFolder) : outputFolder_(std::move(outputFolder)) {}

// Single-quotes text for sh. Each embedded quote becomes '\'' (close, escaped quote, reopen), so
// it's becomes 'it'\''s'.
std::string CorpusRunner::Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int CorpusRunner::Shell(const std::string& command, std::string* output) {
    // The braces group the whole command, so 2>&1 also captures the stderr of every part of it. A
    // part ending in its own 2>/dev/null has already discarded its stderr.
    FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    const int status = pclose(pipe);
    if (output) *output = std::move(text);
    // A shell ended by a signal reports -1, the same as a popen that failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<fs::path> CorpusRunner::PdfFilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        if (extension == ".pdf") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Ranks statuses as 0 < 3 < anything else, and -1 counts among the worst. So 3 after 0 and 2 after
// 3 are worse, but 2 after -1 is not.
int CorpusRunner::Badness(int status) {
    switch (status) {
        case 0: return 0;
        case 3: return 1;
        default: return 2;
    }
}

// Each qpdf run is limited to 60 seconds. The --check output is not kept, only its status.
CorpusRunner::Check CorpusRunner::Examine(const fs::path& file, bool withJson) {
    Check check;
    const std::string quoted = Quote(file.string());
    check.status = Shell("timeout 60 qpdf --check " + quoted);
    std::string pages;
    const int counted = Shell("timeout 60 qpdf --show-npages " + quoted + " 2>/dev/null", &pages);
    // pages stays -1 unless qpdf exits 0 or 3 and stoi parses a leading number; for example "12\n"
    // gives 12.
    if (counted == 0 || counted == 3) {  // 3: counted, with warnings
        try {
            check.pages = std::stoi(pages);
        } catch (const std::exception&) {
        }
    }
    // The status of the json run is ignored; on failure, json holds whatever qpdf printed.
    if (withJson) Shell("timeout 60 qpdf --json --json-key=qpdf " + quoted + " 2>/dev/null", &check.json);
    return check;
}

CorpusRunner::Result CorpusRunner::Run(const std::vector<fs::path>& inputs) {
    Result result;
    // Inputs are examined without json, since only their status and page count are compared.
    std::vector<Check> before(inputs.size());
    Parallel(inputs.size(), [&](std::size_t i) { before[i] = Examine(inputs[i], false); });

    std::vector<fs::path> outputs(inputs.size());
    std::vector<int> marks(inputs.size(), 0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string name = inputs[i].filename().string();
        PDFEditor doc(fw::FolderItem::FromPosixPath(inputs[i].string()));
        if (!doc.fileOK) {
            ++result.refused;
            continue;
        }
        ++result.opened;
        // An input that must be refused but opens is still edited and written, so its output is
        // checked as well.
        if (mustRefuse_.count(name)) result.failures.push_back(name + ": opened, but must be refused");
        // The edit adds a new object and points the catalog at it. If AddObject returns 57, the
        // catalog gets /QuillarkMark 57 0 R, and the json check later looks for that number.
        std::string catalog = doc.GetObject(doc.rootObjID);
        const int mark = doc.AddObject("<< /QuillarkAdded true >>");
        doc.SetDictValue(catalog, "/PageLayout", "/SinglePage");
        doc.SetDictValue(catalog, "/QuillarkMark", std::to_string(mark) + " 0 R");
        doc.UpdateObject(doc.rootObjID, catalog);
        // The index prefix keeps outputs apart when inputs from different folders share a name;
        // input 3 named a.pdf is written as 3-a.pdf.
        outputs[i] = outputFolder_ / (std::to_string(i) + "-" + name);
        if (!doc.WritePDF(fw::FolderItem::FromPosixPath(outputs[i].string()), nullptr)) {
            // Refused at writing: the table points at bytes that are not the objects'.
            ++result.refusedAtWriting;
            if (fs::exists(outputs[i])) result.failures.push_back(name + ": a failed write left its output");
            // A cleared path makes the qpdf pass skip this input and counts it as not written for
            // mustWrite_.
            outputs[i].clear();
            continue;
        }
        marks[i] = mark;
        ++result.written;
        doc.ClosePDF();
    }

    std::vector<std::string> problems(inputs.size());
    Parallel(inputs.size(), [&](std::size_t i) {
        if (outputs[i].empty()) return;
        const Check& in = before[i];
        // An input qpdf rejected is only held to "no worse status"; page count and json checks
        // need an accepted input.
        const bool accepted = in.status == 0 || in.status == 3;
        const Check out = Examine(outputs[i], accepted);
        std::string& problem = problems[i];
        // For example, an input with 3 and an output with 2 is a problem, while 2 after 2 is not.
        if (Badness(out.status) > Badness(in.status))
            problem += " qpdf --check status " + std::to_string(out.status) + " after " + std::to_string(in.status) + ";";
        if (!accepted) return;
        if (out.pages != in.pages)
            problem += " pages " + std::to_string(out.pages) + " after " + std::to_string(in.pages) + ";";
        // These searches match qpdf's json text form, key and value separated by ": ". The
        // reference must carry the same object number the engine returned for the added object.
        const std::string reference = "\"/QuillarkMark\": \"" + std::to_string(marks[i]) + " 0 R\"";
        if (out.json.find("\"/PageLayout\": \"/SinglePage\"") == std::string::npos ||
            out.json.find(reference) == std::string::npos ||
            out.json.find("\"/QuillarkAdded\": true") == std::string::npos)
            problem += " the edit is missing from qpdf --json;";
    });
    // Catches required files that were refused at opening or at writing.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (outputs[i].empty() && mustWrite_.count(inputs[i].filename().string()))
            result.failures.push_back(inputs[i].filename().string() + ": not written");
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!problems[i].empty()) result.failures.push_back(inputs[i].filename().string() + ":" + problems[i]);
    return result;
}

}  // namespace quillark::test
