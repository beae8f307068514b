#pragma once

// Text drawn as a picture turned a quarter round, to read from the foot of
// the page up: how a table's heading too long for its narrow column runs up
// its cell. The word processor's own turned text (a cell's text direction)
// is not used: LibreOffice lays such cells of a right-to-left table out of
// their place, and draws Arabic turned so in broken pieces.

#include "core/platform/docx/formats.h"

#include <QByteArray>
#include <QSizeF>
#include <QStringList>

namespace platform::docx {

// The room a turned text keeps beyond each end of its longest line, in points.
constexpr double kTurnedTextEndRoom = 2;

struct TextPicture
{
    QByteArray png;
    QSizeF size; // points, as the picture stands on the page
};

// The lines, each set on one line and the first standing leftmost once
// turned, in the font's complex-script face at `size` points (bold when the
// font says so), centred along the longest, as a PNG fine enough for a
// printer. Fonts are read through the running application: it takes a GUI
// one.
TextPicture turnedTextPicture(const QStringList& lines, const Font& font, double size);

} // namespace platform::docx
