// The four kinds of file the program knows, registered with the framework at start-up: their names
// serve as open and save dialog filters and as the type of the files the program creates.
#pragma once

namespace quillark {

class FileTypes {
public:
    static constexpr const char* kPdf = "application/pdf";
    static constexpr const char* kWorkflow = "LmFoWorkflow";
    static constexpr const char* kLog = "application/text";
    static constexpr const char* kPrefs = "prefs";

    // Registers the four types, in this order: PDF, workflow, log, preferences.
    static void Register();
    // Forgets them again at program end, after the application's Close event.
    static void Release();
};

}  // namespace quillark
