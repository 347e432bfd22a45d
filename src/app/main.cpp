// The desktop program: installs the Qt backend (offscreen, with a note, when there is no
// display), registers the file types, makes the application object and hands it the files named
// on the command line as its documents once it has started.
#include <vector>

#include "app/FileTypes.h"
#include "app/MainApp.h"
#include "framework/files/FolderItem.h"
#include "framework/qt/QtBackend.h"

int main(int argc, char** argv) {
    auto backend = fw::qt::QtBackend::Start(argc, argv);  // takes Qt's own options out of argv
    quillark::FileTypes::Register();
    std::vector<fw::Ref<fw::FolderItem>> documents;
    for (int i = 1; i < argc; ++i)
        if (auto document = fw::FolderItem::FromPosixPath(argv[i])) documents.push_back(document);
    {
        quillark::MainApp app(quillark::MainApp::WhenLastWindowCloses::Quit);
        app.Run(documents);
        // The toolkit may end its loop by itself (its last window closed): quit properly, so
        // that running jobs end and the preferences are written.
        if (!app.IsQuitting()) app.Quit();
    }
    quillark::FileTypes::Release();
    return 0;
}
