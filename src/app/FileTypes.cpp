#include "app/FileTypes.h"

#include "framework/files/FileType.h"
#include "framework/files/FileTypeRegistry.h"

namespace quillark {

void FileTypes::Register() {
    // The last argument names the files to a person, in the file dialogs.
    fw::FileTypeRegistry::Register(fw::FileType(kPdf, {".pdf"}, "PDF ", "CARO", "PDF files"));
    fw::FileTypeRegistry::Register(fw::FileType(kWorkflow, {".pwf"}, "Pwfl", "LmFo", "Workflows"));
    fw::FileTypeRegistry::Register(fw::FileType(kLog, {".log"}, "TEXT", "ttxt", "Log files"));
    fw::FileTypeRegistry::Register(fw::FileType(kPrefs, {}, "pref", "LmFo", "Preferences"));
}

void FileTypes::Release() { fw::FileTypeRegistry::Clear(); }

}  // namespace quillark
