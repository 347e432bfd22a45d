/*
 * Keeps one process-wide table of file types behind a single mutex. Every lookup holds the lock
 * for its whole scan and hands back copies, so it never reads a type half-way through Register
 * overwriting it. Scans go in registration order and return the first match, so when two types
 * share an extension the earlier one wins. Register replaces a same-named type in its old slot, so
 * the replacement keeps that type's precedence.
 */
#include "framework/files/FileTypeRegistry.h"

#include <mutex>
#include <vector>

namespace fw {

namespace {

// Streams may be created off the event thread (benchmarks, helper threads), so the table is locked.
std::mutex& TableLock() {
    // Function-local statics are constructed on first use, thread-safely. Registering at start-up
    // therefore does not depend on the order in which other files' static objects are initialized.
    static std::mutex lock;
    return lock;
}

std::vector<FileType>& Table() {
    static std::vector<FileType> types;
    return types;
}

}  // namespace

void FileTypeRegistry::Register(const FileType& type) {
    std::lock_guard guard(TableLock());
    for (auto& registered : Table()) {
        // Names match ignoring ASCII case, so registering "pdf" after "PDF" overwrites that entry
        // rather than adding a second one.
        if (registered.IsNamed(type.Name())) {
            registered = type;
            return;
        }
    }
    Table().push_back(type);
}

std::optional<FileType> FileTypeRegistry::Find(std::string_view typeName) {
    std::lock_guard guard(TableLock());
    for (const auto& registered : Table())
        if (registered.IsNamed(typeName)) return registered;
    return std::nullopt;
}

bool FileTypeRegistry::FindMacCodes(std::string_view typeName, String& macType, String& macCreator) {
    std::lock_guard guard(TableLock());
    for (const auto& registered : Table()) {
        if (!registered.IsNamed(typeName)) continue;
        // When no type matches, macType and macCreator are left untouched. Callers that pass them
        // in empty get "" for an unknown name.
        macType = registered.MacType();
        macCreator = registered.MacCreator();
        return true;
    }
    return false;
}

std::optional<FileType> FileTypeRegistry::FindByExtension(std::string_view extension) {
    std::lock_guard guard(TableLock());
    for (const auto& registered : Table())
        if (registered.HasExtension(extension)) return registered;
    return std::nullopt;
}

std::optional<FileType> FileTypeRegistry::FindForFileName(std::string_view fileName) {
    std::lock_guard guard(TableLock());
    for (const auto& registered : Table())
        if (registered.HasExtensionOf(fileName)) return registered;
    return std::nullopt;
}

void FileTypeRegistry::Clear() {
    std::lock_guard guard(TableLock());
    // After this every lookup finds nothing until types are registered again.
    Table().clear();
}

}  // namespace fw
