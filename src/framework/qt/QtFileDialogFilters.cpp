#include "framework/qt/QtFileDialogFilters.h"

#include "framework/ui/FolderItemDialog.h"

namespace fw::qt {

QStringList QtFileDialogFilters::NameFilters(const FolderItemDialog& dialog) {
    QStringList filters;
    for (const FolderItemDialog::FilterEntry& entry : dialog.FilterEntries()) {
        QStringList patterns;
        for (const String& extension : entry.extensions) {
            // A save dialog gives a typed or suggested name the extension of its filter's first
            // pattern: that one is the extension as written, never a letter-case pattern.
            const QString plain = "*" + QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
            const QString caseBlind = CaseBlindPattern(extension);
            patterns << (caseBlind == plain ? plain : plain + " " + caseBlind);
        }
        filters << QString::fromStdString(entry.description) + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

QString QtFileDialogFilters::CaseBlindPattern(std::string_view extension) {
    QString pattern = "*";
    for (const QChar c : QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()))) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        // Qt's patterns take these literally only inside brackets.
        if (c == '*' || c == '?' || c == '[' || c == ']') pattern += QString("[") + c + "]";
        else if (lower == upper) pattern += c;
        else pattern += QString("[") + lower + upper + "]";
    }
    return pattern;
}

}  // namespace fw::qt
