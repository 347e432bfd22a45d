// Fuzz entry point of the state file of a workflow's own files: any bytes parsed, formatted,
// parsed again and formatted again. Formatting what was read must be a fixed point.
#include <cstdlib>
#include <string>
#include <string_view>

#include "jobs/WrittenOutputsFile.h"
#include "support/FuzzRegistry.h"

QUILLARK_FUZZ_TARGET(WrittenOutputsFileFuzz) {
    using quillark::WrittenOutputsFile;
    const auto first = WrittenOutputsFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = WrittenOutputsFile::Format(first, "0000000000000000");
    if (written.size() > WrittenOutputsFile::kMaxFileBytes) std::abort();
    if (WrittenOutputsFile::Format(WrittenOutputsFile::Parse(written), "0000000000000000") != written) std::abort();
    return 0;
}
