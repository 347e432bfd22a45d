// Makes the object stores created while it lives keep only `budget` bytes of edited texts in
// memory, spilling the rest into `folder` ("" the system's temporary folder): how tests reach the
// spill file with small documents, and its failures with a folder where it cannot be made.
#pragma once

#include <cstddef>
#include <string>

#include "pdf/PDFObjectStore.h"

namespace quillark::test {

class SpillSettings {
public:
    explicit SpillSettings(std::size_t budget, std::string folder = "") {
        PDFObjectStore::SetMemoryBudgetForTests(budget);
        PDFObjectStore::SetSpillFolderForTests(std::move(folder));
    }
    ~SpillSettings() {
        PDFObjectStore::SetMemoryBudgetForTests(0);
        PDFObjectStore::SetSpillFolderForTests("");
    }
    SpillSettings(const SpillSettings&) = delete;
    SpillSettings& operator=(const SpillSettings&) = delete;
};

}  // namespace quillark::test
