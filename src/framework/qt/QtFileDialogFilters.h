// A file dialog's filter as Qt's name filters: each entry named in words, with two patterns per
// extension: the extension as written ("*.pdf"), which a save dialog puts on the names it
// suggests, and one that matches it in any letter case ("*.[pP][dD][fF]"), so that "Report.PDF"
// shows wherever Qt's matching heeds case. The patterns stay out of sight (the dialog hides them).
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace fw {
class FolderItemDialog;
}

namespace fw::qt {

class QtFileDialogFilters {
public:
    static QStringList NameFilters(const FolderItemDialog& dialog);
    // ".pdf" -> "*.[pP][dD][fF]".
    static QString CaseBlindPattern(std::string_view extension);
};

}  // namespace fw::qt
