// The desktop program: installs the Qt backend (offscreen, with a note, when there is no
// display), registers the file types, makes the application object and hands it the files named
// on the command line as its documents once it has started. It fails (exit status 1) when files
// were named and not one of them opened a window; each one that did not is named on standard
// error with the reason.
#include <cstdio>
#include <vector>

#include "app/FileTypes.h"
#include "app/MainApp.h"
#include "framework/files/FolderItem.h"
#include "framework/qt/QtBackend.h"

int main(int argc, char** argv) {
    auto backend = fw::qt::QtBackend::Start(argc, argv);  // takes Qt's own options out of argv
    quillark::FileTypes::Register();
    std::vector<fw::Ref<fw::FolderItem>> documents;
    bool namedNoFile = false;
    for (int i = 1; i < argc; ++i) {
        if (auto document = fw::FolderItem::FromPosixPath(argv[i])) {
            documents.push_back(document);
        } else {
            std::fprintf(stderr, "quillark: could not open '%s': it names no file\n", argv[i]);
            namedNoFile = true;
        }
    }
    int status = 0;
    if (namedNoFile && documents.empty()) {
        status = 1;  // rather than an untitled window for a command line that named files
    } else {
        quillark::MainApp app(quillark::MainApp::WhenLastWindowCloses::Quit);
        app.Run(documents);
        // The toolkit may end its loop by itself (its last window closed): quit properly, so
        // that running jobs end and the preferences are written.
        if (!app.IsQuitting()) app.Quit();
        if (app.OpenedNoneOfItsDocuments()) status = 1;
    }
    quillark::FileTypes::Release();
    return status;
}
