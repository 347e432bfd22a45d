// Where the job writes its result, and what becomes of the input file afterwards.
#include "jobs/PDFProcessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "framework/files/FileLock.h"
#include "framework/files/FolderItem.h"
#include "framework/runtime/Yield.h"
#include "framework/ui/FolderItemDialog.h"
#include "framework/ui/Window.h"
#include "pdf/PDFEditor.h"
#include "propertylist/PropertyListBox.h"
#include "shared/AppServices.h"
#include "shared/CommonLib.h"
#include "shared/FreeFileName.h"
#include "shared/MessageText.h"
#include "shared/PrivateLeftovers.h"
#include "shared/StandardDialog.h"

namespace quillark {
namespace {

bool IsFileName(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// Whether the output goes into the workflow's watched folder or below it, where another instance
// of the program watching the same workflow would see it.
bool IntoWatchedFolder(const JobHost& host, std::string_view outputPath) {
    if (host.sourcePath.empty()) return false;
    std::string folder = fw::FolderItem::ColonToPosixPath(host.sourcePath);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return false;
    if (folder != "/") folder += '/';
    return outputPath.substr(0, folder.size()) == folder;
}

// Flushes a file and the folder entry that names it to the disk, so that the input may go.
bool SyncToDisk(const std::string& posixPath) {
    const int fd = ::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    const std::string folder = std::filesystem::path(posixPath).parent_path().string();
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    ok = (::fsync(dirFd) == 0) && ok;
    ::close(dirFd);
    return ok;
}

}  // namespace

const JobHost::JobMemo::IoSettings& PDFProcessor::CurrentIoSettings() {
    PropertyListBox& io = Panel("ListBox2");
    JobHost::JobMemo::IoSettings& settings = Host().jobMemo.io;
    // The revision is read before the values: a change made meanwhile makes the next call read
    // them again.
    const std::uint64_t revision = io.SettingsRevision();
    if (revision != settings.revision) {
        settings.outputName = io.GetProperty("outputname");
        settings.afterProc = io.GetProperty("afterproc");
        settings.afterFolder = io.GetProperty("afterfldr");
        settings.inputType = io.GetProperty("inputtype");
        settings.revision = revision;
    }
    return settings;
}

fw::String PDFProcessor::OutputName() {
    const fw::String setting = CurrentIoSettings().outputName;
    if (setting.empty()) return srcfile->Name();
    return CommonLib::MakeSafeFilename(EvaluateString(setting, "Save as"), "-");
}

bool PDFProcessor::SettleDestination(bool& ok) {
    ok = true;
    const fw::String name = OutputName();
    if (Ending()) {
        // Its expression failed, and said so.
        ok = false;
        return true;
    }
    if (!IsFileName(name)) {
        // Fails the job rather than leaving the input, so a watched folder does not retry it.
        LogJob("the output name \"" + name + "\" is not a file name; nothing was written.");
        ok = false;
        return true;
    }
    JobHost& host = Host();
    if (host.destPath.empty()) {
        fw::SaveAsDialog dialog;
        dialog.SetFilter("application/pdf");
        dialog.SetPromptText("Save PDF as:");
        dialog.SetActionButtonCaption("Save");
        dialog.SetTitle("Save PDF");
        dialog.SetSuggestedFileName(name);
        destfile = dialog.ShowModalWithin(parentwin);
    } else {
        destfile = DestinationInFolder(name, ok);
    }
    if (!destfile) {
        LogJob("No destination file specified.");
        return false;
    }
    if (IsInputFile(destfile)) {
        LogJob("the output file would replace the input file; nothing was written.");
        ok = false;
    }
    return true;
}

fw::Ref<fw::FolderItem> PDFProcessor::DestinationInFolder(std::string_view outputName, bool& ok) {
    JobHost& host = Host();
    std::string_view rest = subFolder;
    // The mirrored subfolders, made where missing; a job without any goes straight to the folder.
    fw::Ref<fw::FolderItem> current = rest.empty() ? nullptr : fw::FolderItem::FromAbsolutePath(host.destPath);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view name = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        fw::Ref<fw::FolderItem> item = current ? current->Child(name) : nullptr;
        if (!item) return nullptr;
        if (!item->Exists()) {
            item->CreateAsFolder();
        } else if (!item->Directory()) {
            auto dialog = fw::Window::Create<StandardDialog>();
            const int answer = dialog->DoDialog(
                "Folder Name Conflict",
                "The folder '" + MessageText::UserText(name) +
                    "' has the same name as a file already present in the destination folder. What do you want to do?",
                "Skip", "Replace", "Stop", 3);
            if (answer == 2) {
                item->Delete();
                item->CreateAsFolder();
            } else {
                // Nothing will be written: make no more folders below a path that is not there.
                ok = false;
                if (answer != 1) {
                    stopflag = true;
                    LogJob("the job was stopped at the folder name conflict; nothing was written.");
                }
                return nullptr;
            }
        }
        current = item;
        fw::Yield();
    }
    JobHost::JobMemo& memo = host.jobMemo;
    fw::String path = host.destPath + subFolder;
    if (!memo.outputFolder || memo.outputFolderPath != path) {
        memo.outputFolder = fw::FolderItem::FromAbsolutePath(path);
        memo.outputFolderPath = std::move(path);
    }
    fw::Ref<fw::FolderItem> destination = memo.outputFolder ? memo.outputFolder->Child(outputName) : nullptr;
    // Two inputs of one run that map to one name both keep their output; an output from before
    // the run is replaced, as a rerun over old outputs expects.
    if (destination && host.writtenOutputs.OriginOf(*destination) == WrittenOutputs::Origin::ThisRun) {
        const fw::String earlier = destination->PosixName();
        destination = FreeDestination(*memo.outputFolder, outputName);
        if (destination) {
            LogJob("an earlier output of this run is named \"" + earlier + "\"; this one is named \"" +
                   destination->PosixName() + "\".");
        } else {
            LogJob("an earlier output of this run is named \"" + earlier +
                   "\" and no free name was found; nothing was written.");
            ok = false;
        }
    }
    return destination;
}

fw::Ref<fw::FolderItem> PDFProcessor::FreeDestination(const fw::FolderItem& folder, std::string_view outputName) {
    const auto [stem, extension] = FreeFileName::StemAndExtension(outputName);
    WrittenOutputs& written = Host().writtenOutputs;
    for (int number = 2; number <= FreeFileName::kMaxAttempts; ++number) {
        fw::Ref<fw::FolderItem> item = folder.Child(FreeFileName::Candidate(stem, extension, number));
        if (!item) return nullptr;
        if (!item->Exists() || written.OriginOf(*item) == WrittenOutputs::Origin::EarlierRun) return item;
    }
    return nullptr;
}

bool PDFProcessor::IsInputFile(const fw::Ref<fw::FolderItem>& item) const {
    // The input exists, so only an existing file can be it: by any path or link, as the file
    // system identifies files. The destination is looked at first: it is usually missing, and
    // then one look decides.
    return item->SameFileAs(*srcfile);
}

bool PDFProcessor::WriteOutput(PDFProgressSink* bar) {
    // Marked as the workflow's before it appears under its name: another instance of the program
    // that watches the folder would otherwise take it as an input before this one noted it.
    // Where the file system keeps no marks, an output into the watched folder is noted in the
    // state file instead, which stays locked until the output is in place, so that no instance's
    // write drops the entry of a file not at its path yet; elsewhere it is kept with the job's or
    // run's other files: a write of the state file for each output costs a folder run of small
    // files many times its own time.
    WrittenOutputs& written = Host().writtenOutputs;
    std::optional<fw::FolderItem::FileIdentity> noted;
    std::unique_ptr<fw::FileLock> stateFileHeld;
    const bool watched = IntoWatchedFolder(Host(), destfile->PosixPath());
    fw::BinaryStream::BeforeCommit noteFirst = [&](const fw::FolderItem::FileIdentity& identity,
                                                   const fw::BinaryStream::SetAttribute& setAttribute) {
        noted = identity;
        stateFileHeld = written.NoteComingOutput(destfile->PosixPath(), identity, setAttribute, watched);
    };
    const bool ok = lmfo->WritePDF(destfile, bar, std::move(noteFirst));
    if (noted) written.OutputPutInPlace(*noted, ok);
    stateFileHeld.reset();
    if (ok && !noted) written.Record(*destfile);
    return ok;
}

void PDFProcessor::DisposeOfInput(bool ok) {
    JobHost& host = Host();
    const bool watchSet = !host.sourcePath.empty();
    const bool folderRun = host.singlePass;
    if (!ok) {
        // A table that leads an object elsewhere is found only while writing: the input is
        // refused as one whose table is found damaged at opening is, with the same line.
        if (damagedObject_ != 0) {
            MarkInput(Marking::Err);
            LogRefusal(fw::String(DescribeOpenFailure(PDFOpenFailure::DamagedCrossReference)) + " (object " +
                       fw::Str(damagedObject_) + " is not where the table says)");
        } else if (!readBackProblem_.empty()) {
            MarkInput(Marking::Err);
            LogJob("the output was not written: " + readBackProblem_ + "; nothing was replaced.");
        } else if (watchSet && !folderRun) {
            MarkInput(Marking::Err);
        }
        return;
    }
    const JobHost::JobMemo::IoSettings& io = CurrentIoSettings();
    const fw::String& afterproc = io.afterProc;
    if (fw::Equals(afterproc, "Delete input file")) {
        if (!SyncToDisk(destfile->PosixPath())) {
            LogJob("the output could not be synced to the disk; the input was not deleted.");
        } else if (!srcfile->DeleteIfSame(InputRead()) && !InputLeftAlone(srcfile->LastErrorCode())) {
            LogJob("could not delete the input file.");
        }
    } else if (fw::Equals(afterproc, "Rename input file")) {
        const fw::String pattern = io.afterFolder;
        if (pattern.empty()) {
            if (!folderRun) MarkInput(Marking::Done);
        } else if (const fw::String name = CommonLib::MakeSafeFilename(EvaluateString(pattern, "Move/rename to"), "-");
                   !Ending()) {
            RenameInput(name);
        } else if (watchSet && !folderRun) {
            // Its expression failed: the input is marked as after any failure.
            MarkInput(Marking::Err);
        }
    } else if (fw::Equals(afterproc, "Move input file")) {
        MoveInput();
    } else if (watchSet && !folderRun) {
        MarkInput(Marking::Done);
    }
}

void PDFProcessor::MarkInput(Marking marking) {
    const bool done = marking == Marking::Done;
    const fw::Ref<fw::FolderItem> folder = srcfile->Parent();
    // The whole name and the ending, never over another file ("<name> 2.done" and so on).
    const bool marked = folder && !FreeFileName::Take(*folder, srcfile->Name(), done ? ".done" : ".err",
                                                      [this](const fw::Ref<fw::FolderItem>& target) {
                                                          return RenameInputTo(*target);
                                                      }).empty();
    if (!marked && !InputLeftAlone(srcfile->LastErrorCode()))
        LogJob(fw::String("could not rename the input to mark it ") + (done ? "done" : "failed") + ".");
}

fw::FolderItem::FileIdentity PDFProcessor::InputRead() const {
    // Without a look at the input (a job that never opened one) no file is the one read.
    return inputRead_.value_or(fw::FolderItem::FileIdentity{});
}

bool PDFProcessor::RenameInputTo(const fw::FolderItem& target) {
    return srcfile->SetNameIfSame(target.Name(), InputRead());
}

bool PDFProcessor::InputLeftAlone(int error) {
    // Gone: someone else disposed of it. (A missing target folder gives the same error.)
    if (error == ENOENT && !srcfile->Exists()) return true;
    if (error != fw::FolderItem::kAnotherFile) return false;
    Host().inputReplaced = true;
    const std::string displaced = srcfile->DisplacedPath();
    if (displaced.empty()) {
        LogJob("was replaced while it was processed; the new file under that name was left as it is.");
        return true;
    }
    // The new file was taken for a moment and a third one took its name meanwhile: it goes back
    // beside that one, under a free name, never left under a name of the program's own.
    const fw::Ref<fw::FolderItem> folder = srcfile->Parent();
    const fw::String putAs = folder ? PrivateLeftovers::PutBack(displaced, *folder, srcfile->PosixName()) : fw::String();
    const fw::Ref<fw::FolderItem> put = putAs.empty() ? nullptr : folder->Child(putAs);
    LogJob(put ? "was replaced while it was processed, and another file took that name too; the file that replaced it was "
                 "put back as '" + put->PosixName() + "'."
               : "was replaced while it was processed, and another file took that name too; the file that replaced it "
                 "lies at " + displaced + ".");
    return true;
}

void PDFProcessor::RenameInput(std::string_view newName) {
    if (newName == srcfile->Name()) return;
    if (!IsFileName(newName)) {
        LogJob("could not rename the input: \"" + fw::String(newName) + "\" is not a file name; it was left as it was.");
        return;
    }
    const fw::Ref<fw::FolderItem> folder = srcfile->Parent();
    // A taken name gives way to a free one, as moves do: an input left under its name would be
    // taken again by a watch.
    const fw::String oldName = srcfile->PosixName();
    const auto [stem, extension] = FreeFileName::StemAndExtension(newName);
    const fw::String renamedAs =
        folder ? FreeFileName::Take(*folder, stem, extension,
                                    [this](const fw::Ref<fw::FolderItem>& target) { return RenameInputTo(*target); })
               : fw::String();
    if (renamedAs.empty()) {
        if (!InputLeftAlone(srcfile->LastErrorCode()))
            LogJob("could not rename the input to '" + fw::String(newName) + "'; it was left as it was.");
        return;
    }
    const fw::Ref<fw::FolderItem> renamed = folder->Child(renamedAs);
    if (renamedAs != newName) {
        // Under the name it had: the line is about that file.
        const fw::Ref<fw::FolderItem> asked = folder->Child(newName);
        App().WriteLog(oldName + ": a file named '" + (asked ? asked->PosixName() : fw::String(newName)) +
                       "' exists; the input was renamed '" + (renamed ? renamed->PosixName() : renamedAs) + "'.");
    }
    if (renamed) Host().writtenOutputs.RecordDisposedInput(*renamed);
}

void PDFProcessor::MoveInput() {
    JobHost& host = Host();
    // Only a watched run marks an input it could not move, as after a failed job.
    const bool watchedRun = !host.sourcePath.empty() && !host.singlePass;
    fw::Ref<fw::FolderItem> folder = fw::FolderItem::FromAbsolutePath(host.inputDisposition);
    if (!folder || !folder->Directory()) {
        const fw::String name = srcfile->Name();
        if (watchedRun) MarkInput(Marking::Err);
        // The line says what became of the input.
        LogJob(srcfile->Name() != name ? "could not move; specified destination invalid. File has been renamed at the source."
                                       : "could not move; specified destination invalid. The input was left as it was.");
        return;
    }
    if (const fw::Ref<fw::FolderItem> current = srcfile->Parent(); current && current->SameFileAs(*folder)) {
        // Already where it is to go: a move would only give it a free name beside itself. Only
        // the file read is noted as disposed of.
        const auto now = srcfile->Identity();
        if (now != inputRead_ && InputLeftAlone(now ? fw::FolderItem::kAnotherFile : ENOENT)) return;
        LogJob("the input already lies in " + folder->PosixPath() + "; it was left there.");
        host.writtenOutputs.RecordDisposedInput(*srcfile);
        return;
    }
    if (!SyncToDisk(destfile->PosixPath())) {
        LogJob("the output could not be synced to the disk; the input was not moved.");
        return;
    }
    // A taken name gives way to a free one, as renames do: an input left in place would be
    // processed again at every start.
    const fw::String name = srcfile->Name();
    const auto [stem, extension] = FreeFileName::StemAndExtension(name);
    const auto moveTo = [this, &host](const fw::Ref<fw::FolderItem>& target) {
        // Across file systems its copy is noted as the moved input before it takes its name: a
        // move killed before the input went leaves a copy that no watch takes as a new input.
        std::optional<fw::FolderItem::FileIdentity> noted;
        std::unique_ptr<fw::FileLock> stateFileHeld;
        const auto noteFirst = [&](const fw::FolderItem::FileIdentity& identity,
                                   const fw::FolderItem::SetAttribute& setAttribute) {
            noted = identity;
            stateFileHeld = host.writtenOutputs.NoteComingMovedInput(target->PosixPath(), identity, setAttribute,
                                                                      IntoWatchedFolder(host, target->PosixPath()));
        };
        const bool moved = srcfile->MoveFileToIfSame(target, InputRead(), noteFirst);
        if (noted) host.writtenOutputs.MovedInputPutInPlace(*noted, moved);
        return moved;
    };
    const fw::String movedAs = FreeFileName::Take(*folder, stem, extension, moveTo);
    if (movedAs.empty()) {
        const int error = srcfile->LastErrorCode();
        if (InputLeftAlone(error)) return;
        LogJob("could not move the input to " + folder->PosixPath() +
               (error > 0 ? fw::String(" (") + std::strerror(error) + ")." : fw::String(".")));
        if (watchedRun) MarkInput(Marking::Err);
    } else {
        const fw::Ref<fw::FolderItem> moved = folder->Child(movedAs);
        // Moved, and then what had taken its name since could not stay under it.
        if (!srcfile->DisplacedPath().empty()) InputLeftAlone(fw::FolderItem::kAnotherFile);
        if (movedAs != name) {
            LogJob("a file of that name exists in " + folder->PosixPath() + "; the input was moved there as '" +
                   (moved ? moved->PosixName() : movedAs) + "'.");
        }
        if (moved) host.writtenOutputs.RecordDisposedInput(*moved);
    }
}

}  // namespace quillark
