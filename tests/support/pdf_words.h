#pragma once

// The words of a PDF page by page, as pdftotext finds them, each with its
// box, or the height of its top, in points from the top of its page.

#include <QList>
#include <QPair>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace testing {

// A word of a PDF page as pdftotext -bbox finds it: its letters in the order
// they are drawn, and its box in points from the top left of its page.
struct PlacedWord
{
    QString text;
    QRectF box;
};

// The words of each page; nothing when pdftotext cannot read the file.
inline QList<QList<PlacedWord>> placedWords(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000))
        return {};
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<QList<PlacedWord>> pages;
    for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n')) {
        if (line.trimmed().startsWith(QStringLiteral("<page ")))
            pages.append(QList<PlacedWord>());
        const QRegularExpressionMatch match = word.match(line);
        if (match.hasMatch() && !pages.isEmpty())
            pages.last().append({ match.captured(5),
                QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                    QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())) });
    }
    return pages;
}

using PageWords = QList<QPair<QString, double>>;

// The words page by page, each with the height of its top; nothing when
// pdftotext cannot read the file.
inline QList<PageWords> pdfWords(const QString& pdf)
{
    QList<PageWords> pages;
    for (const QList<PlacedWord>& placed : placedWords(pdf)) {
        pages.append(PageWords());
        for (const PlacedWord& word : placed) {
            // Words come in the order their letters are drawn: an Arabic
            // word from its last letter.
            QString text = word.text;
            std::reverse(text.begin(), text.end());
            pages.last().append({ text, word.box.top() });
        }
    }
    return pages;
}

} // namespace testing
