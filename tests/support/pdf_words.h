#pragma once

// The words of a PDF page by page, as pdftotext finds them, each with the
// height of its top in points from the top of its page.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace testing {

using PageWords = QList<QPair<QString, double>>;

// Nothing when pdftotext cannot read the file.
inline QList<PageWords> pdfWords(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000))
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word [^>]*yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PageWords> pages;
    for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n')) {
        if (line.trimmed().startsWith(QStringLiteral("<page ")))
            pages.append(PageWords());
        const QRegularExpressionMatch match = word.match(line);
        if (match.hasMatch() && !pages.isEmpty()) {
            // Words come in the order their letters are drawn: an Arabic
            // word from its last letter.
            QString text = match.captured(2);
            std::reverse(text.begin(), text.end());
            pages.last().append({ text, match.captured(1).toDouble() });
        }
    }
    return pages;
}

} // namespace testing
