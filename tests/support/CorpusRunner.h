// Runs the engine over a set of PDF files and judges each result with qpdf: every file is opened;
// each that opens gets an edit (a changed catalog entry and an added object it refers to) and is
// written. A written file must be no worse than its input under `qpdf --check`; for an input qpdf
// accepts, it must also keep the page count and show the edit in `qpdf --json`. The engine runs on
// this thread, one file after another; only the qpdf runs go in parallel.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillark::test {

class CorpusRunner {
public:
    struct Result {
        int opened = 0;
        int written = 0;
        int refused = 0;
        int refusedAtWriting = 0;
        std::vector<std::string> failures;
    };

    explicit CorpusRunner(std::filesystem::path outputFolder);

    // Names (file names) that must be refused, for corpora whose content is known.
    void ExpectRefused(std::set<std::string> names) { mustRefuse_ = std::move(names); }
    // Names that must be opened and written.
    void ExpectWritten(std::set<std::string> names) { mustWrite_ = std::move(names); }
    Result Run(const std::vector<std::filesystem::path>& inputs);

    // Every PDF below `folder`, sorted.
    static std::vector<std::filesystem::path> PdfFilesBelow(const std::filesystem::path& folder);
    // Exit status and output (standard error included) of a shell command.
    static int Shell(const std::string& command, std::string* output = nullptr);
    static std::string Quote(const std::string& text);

private:
    struct Check {
        int status = -1;  // qpdf --check: 0 clean, 3 warnings, 2 errors
        int pages = -1;   // qpdf --show-npages, -1 when qpdf cannot tell
        std::string json;
    };
    static Check Examine(const std::filesystem::path& file, bool withJson);
    static int Badness(int status);

    std::filesystem::path outputFolder_;
    std::set<std::string> mustRefuse_;
    std::set<std::string> mustWrite_;
};

}  // namespace quillark::test
