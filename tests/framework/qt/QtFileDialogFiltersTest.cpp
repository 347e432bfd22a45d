// A dialog's filter as Qt's name filters: several types are offered together first, named in
// words, then each alone; types without extensions and unknown names are left out; each
// extension comes first as written (a save dialog's suggested name takes it), then as a pattern
// that matches its names in any letter case and nothing else, even where Qt's matching heeds case.
#include <QRegularExpression>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/files/FileTypeRegistry.h"
#include "framework/qt/QtFileDialogFilters.h"
#include "framework/ui/FolderItemDialog.h"

namespace {

using fw::qt::QtFileDialogFilters;

class QtFileDialogFiltersTest : public testing::Test {
protected:
    void SetUp() override {
        fw::FileTypeRegistry::Clear();
        fw::FileTypeRegistry::Register(fw::FileType("application/pdf", {".pdf"}, "PDF ", "CARO", "PDF files"));
        fw::FileTypeRegistry::Register(fw::FileType("LmFoWorkflow", {".pwf"}, "Pwfl", "LmFo", "Workflows"));
        fw::FileTypeRegistry::Register(fw::FileType("archive", {".tar.gz", ".tgz"}, "", ""));
        fw::FileTypeRegistry::Register(fw::FileType("prefs", {}, "pref", "LmFo", "Preferences"));
    }
    void TearDown() override { fw::FileTypeRegistry::Clear(); }
};

TEST_F(QtFileDialogFiltersTest, SeveralTypesComeTogetherFirstThenEachAlone) {
    struct Case {
        const char* filter;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"LmFoWorkflow;application/pdf",
         "Workflows and PDF files (*.pwf *.[pP][wW][fF] *.pdf *.[pP][dD][fF]) | Workflows (*.pwf *.[pP][wW][fF]) | "
         "PDF files (*.pdf *.[pP][dD][fF])"},
        {"application/pdf;LmFoWorkflow;archive",
         "PDF files, Workflows and archive (*.pdf *.[pP][dD][fF] *.pwf *.[pP][wW][fF] *.tar.gz *.[tT][aA][rR].[gG][zZ] "
         "*.tgz *.[tT][gG][zZ]) | PDF files (*.pdf *.[pP][dD][fF]) | Workflows (*.pwf *.[pP][wW][fF]) | "
         "archive (*.tar.gz *.[tT][aA][rR].[gG][zZ] *.tgz *.[tT][gG][zZ])"},
        {"application/pdf", "PDF files (*.pdf *.[pP][dD][fF])"},
        {"LmFoWorkflow;prefs;unknown", "Workflows (*.pwf *.[pP][wW][fF])"},  // nothing to offer with it
        {"prefs", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        fw::OpenDialog dialog;
        dialog.SetFilter(c.filter);
        EXPECT_EQ(QtFileDialogFilters::NameFilters(dialog).join(" | ").toStdString(), c.expected) << c.filter;
    }
}

TEST_F(QtFileDialogFiltersTest, APatternMatchesItsExtensionInAnyCaseAndNothingElse) {
    struct Case {
        const char* extension;
        std::vector<const char*> matches;
        std::vector<const char*> others;
    };
    const std::vector<Case> cases = {
        {".pdf", {"a.pdf", "B.PDF", "c.Pdf", "d.pDF"}, {"pdf", "a.pdf.done", "a.pd", "a_pdf"}},
        {".mp3", {"song.MP3", "song.mp3"}, {"song.mp4"}},
        {".tar.gz", {"x.TAR.GZ", "x.tar.Gz"}, {"x.targz", "x.gz"}},
        {".a[1]*", {"f.A[1]*"}, {"f.a1", "f.a[1]x"}},  // wildcard characters taken as they are
    };
    for (const Case& c : cases) {
        const QString pattern = QtFileDialogFilters::CaseBlindPattern(c.extension);
        const QRegularExpression matcher = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);
        ASSERT_TRUE(matcher.isValid()) << pattern.toStdString();
        for (const char* name : c.matches) EXPECT_TRUE(matcher.match(name).hasMatch()) << pattern.toStdString() << " " << name;
        for (const char* name : c.others) EXPECT_FALSE(matcher.match(name).hasMatch()) << pattern.toStdString() << " " << name;
    }
}

}  // namespace
