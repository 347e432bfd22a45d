// The mark a workflow's file carries (an extended attribute), so that every program instance, whatever
// its state folder and however many files came before, knows it as that workflow's output, or as
// an input a job of it renamed or moved, while the file is as it was marked:
//   mark   := "1 " kind " " workflow " " inode " " length " " nanoseconds [" " place]
//   kind   := "o" (an output) | "i" (an input renamed or moved; known only where it was put)
//   workflow, place := 16 hex digits, a digest of the workflow file's path and of where the
//   input was put
// A copy of the file is another file (another inode); an edit changes its length or time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/files/FolderItem.h"
#include "jobs/WrittenOutputs.h"

namespace quillark {

class WrittenOutputsMark {
public:
    static constexpr std::string_view kAttribute = "user.quillark.written";

    // The workflow's part of its marks: a digest of its file's path, as the system resolves it.
    static std::string WorkflowDigest(const std::string& workflowPath);
    static std::string Text(WrittenOutputs::Kind kind, const std::string& workflowDigest,
                            const fw::FolderItem::FileIdentity& identity, const std::string& posixPath);
    // Which kind of the workflow's file the mark makes the file as it is now at that path;
    // nothing for a mark of another workflow, of the file as it was before, or none.
    static std::optional<WrittenOutputs::Kind> Read(const std::string& posixPath,
                                                    const fw::FolderItem::FileIdentity& identity,
                                                    const std::string& workflowDigest);
};

}  // namespace quillark
