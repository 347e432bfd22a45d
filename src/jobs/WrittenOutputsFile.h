// The state file that keeps, for each workflow file, the files its windows wrote or renamed or
// moved as inputs, so that a window of the workflow still knows them after a restart. It lives in
// the user's state folder ($XDG_STATE_HOME/quillark, else ~/.local/state/quillark). Bounded: the
// newest kMaxFilesPerWorkflow files of the kMaxWorkflows workflows saved last, and at most
// kMaxFileBytes; a workflow file that is gone takes its files with it. A damaged or foreign file
// reads as what of it makes sense, or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/WrittenOutputs.h"

namespace quillark {

class WrittenOutputsFile {
public:
    static constexpr std::size_t kMaxWorkflows = 16;
    static constexpr std::size_t kMaxFilesPerWorkflow = 1000;
    static constexpr std::size_t kMaxFileBytes = 4 << 20;
    static constexpr std::string_view kFolderName = "quillark";
    static constexpr std::string_view kFileName = "written-files";

    struct Section {
        std::string workflowPath;  // the workflow file's POSIX path
        std::vector<WrittenOutputs::Remembered> files;  // newest first
    };

    // The text's sections, most recently saved first, within the bounds; lines that do not parse
    // are passed over.
    static std::vector<Section> Parse(std::string_view text);
    // The sections as text, within the bounds: what does not fit is left out.
    static std::string Format(const std::vector<Section>& sections);

    // The files kept for the workflow file at that path; none when there is no state file.
    static std::vector<WrittenOutputs::Remembered> Read(const std::string& workflowPath);
    // Keeps the workflow's files (newest first) as its section, the newest one, replacing the
    // state file by a complete new one. False when it could not be written; the old file stays.
    static bool Write(const std::string& workflowPath, const std::vector<WrittenOutputs::Remembered>& files);
};

}  // namespace quillark
