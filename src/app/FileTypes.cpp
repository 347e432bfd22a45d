#include "app/FileTypes.h"

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"

namespace quillark {

void FileTypes::Register() {
    fw::FileTypeRegistry::Register(fw::FileType(kPdf, {".pdf"}, "PDF ", "CARO"));
    fw::FileTypeRegistry::Register(fw::FileType(kWorkflow, {".pwf"}, "Pwfl", "LmFo"));
    fw::FileTypeRegistry::Register(fw::FileType(kLog, {".log"}, "TEXT", "ttxt"));
    fw::FileTypeRegistry::Register(fw::FileType(kPrefs, {}, "pref", "LmFo"));
}

void FileTypes::Release() { fw::FileTypeRegistry::Clear(); }

}  // namespace quillark
