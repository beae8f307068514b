/*
 * Builds Font values for three common cases; fields a factory leaves out stay empty or 0, which
 * setDefaultFont treats as not set.
 */
#include "core/platform/docx/formats.h"

namespace platform::docx {

Font Font::all(const QString& name, double size)
{
    Font font;
    font.name = font.complexName = name;
    font.size = font.complexSize = size;
    return font;
}

Font Font::complex(const QString& name, double size)
{
    Font font;
    font.complexName = name;
    font.complexSize = size;
    return font;
}

Font Font::latin(const QString& name, double size)
{
    Font font;
    font.name = name;
    font.size = size;
    return font;
}

} // namespace platform::docx
