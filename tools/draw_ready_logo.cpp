// Draws the ready-made logo delivered with the program, "doc/Zorederu vu
// Zazududad.gif": a plain emblem in the manner of an official seal, in one
// ink on white. Run it under QT_QPA_PLATFORM=offscreen with the output path:
//
//     vardelio-draw-logo "resources/program_folder/doc/Zorederu vu Zazududad.gif"
//
// Qt reads GIF but does not write it, so the file is written here: one
// 256-colour palette running from white to the ink (each pixel's shade is the
// coverage of the drawing), compressed with GIF's variable-width LZW.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSide = 400;
const QColor kInk(0x0b, 0x5d, 0x3b);

// The drawing in black on transparent: the alpha of each pixel is how much
// ink it holds.
QImage drawCoverage()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(kSide / 2.0, kSide / 2.0);
    p.setBrush(Qt::NoBrush);

    // Two rings with a band of beads between them.
    p.setPen(QPen(Qt::black, 9));
    p.drawEllipse(QPointF(0, 0), 186, 186);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(QPointF(0, 0), 168, 168);
    p.drawEllipse(QPointF(0, 0), 140, 140);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int i = 0; i < 48; ++i) {
        const qreal a = qDegreesToRadians(i * 7.5);
        p.drawEllipse(QPointF(154 * qCos(a), 154 * qSin(a)), 4.2, 4.2);
    }

    // An eight-pointed star of two squares above the name.
    QPainterPath square;
    square.addRect(QRectF(-26, -26, 52, 52));
    QPainterPath star = square;
    QTransform turn;
    turn.rotate(45);
    star = star.united(turn.map(square));
    star.translate(0, -72);
    p.setPen(QPen(Qt::black, 5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(star);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(0, -72), 10, 10);

    // The ministry's name, with a rule above and below.
    p.setPen(Qt::black);
    QFont arabic(QStringLiteral("Amiri"));
    arabic.setPixelSize(50);
    arabic.setBold(true);
    p.setFont(arabic);
    p.drawText(QRectF(-130, -30, 260, 80), Qt::AlignCenter, QStringLiteral("وزارة التعليم"));
    p.fillRect(QRectF(-95, -24, 190, 4), Qt::black);
    p.fillRect(QRectF(-95, 54, 190, 4), Qt::black);
    QFont latin(QStringLiteral("Liberation Serif"));
    latin.setPixelSize(14);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.setFont(latin);
    p.drawText(QRectF(-130, 60, 260, 30), Qt::AlignCenter, QStringLiteral("MINISTRY OF EDUCATION"));

    // Two small stars at the sides of the band of beads below.
    for (qreal x : { -40.0, 40.0 }) {
        QPainterPath small;
        small.addRect(QRectF(-7, -7, 14, 14));
        small = small.united(turn.map(small));
        small.translate(x, 108);
        p.drawPath(small);
    }
    p.end();
    return image;
}

// GIF's LZW: codes grow from 9 to 12 bits, and the table starts over when full.
std::vector<uint8_t> lzw(const std::vector<uint8_t>& pixels)
{
    constexpr int minCodeSize = 8;
    constexpr int clearCode = 1 << minCodeSize;
    constexpr int endCode = clearCode + 1;
    std::vector<uint8_t> out;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    int codeSize = minCodeSize + 1;
    auto put = [&](int code) {
        bitBuffer |= uint32_t(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            out.push_back(uint8_t(bitBuffer & 0xff));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    };
    std::unordered_map<uint32_t, int> table; // (prefix code << 8 | byte) -> code
    int nextCode = endCode + 1;
    put(clearCode);
    int prefix = pixels.empty() ? -1 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t byte = pixels[i];
        const uint32_t key = uint32_t(prefix) << 8 | byte;
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        table.emplace(key, nextCode);
        if (nextCode == (1 << codeSize) && codeSize < 12)
            ++codeSize;
        // A full table starts over.
        if (++nextCode == 4096) {
            put(clearCode);
            table.clear();
            nextCode = endCode + 1;
            codeSize = minCodeSize + 1;
        }
        prefix = byte;
    }
    if (prefix >= 0)
        put(prefix);
    put(endCode);
    if (bitCount > 0)
        out.push_back(uint8_t(bitBuffer & 0xff));
    return out;
}

QByteArray gif(const QImage& coverage)
{
    QByteArray file("GIF89a");
    auto word = [&](int v) {
        file.append(char(v & 0xff));
        file.append(char((v >> 8) & 0xff));
    };
    word(coverage.width());
    word(coverage.height());
    file.append(char(0xf7)); // global palette of 256 colours, 8 bits each
    file.append(char(0));
    file.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const auto mix = [i](int ink) { return char(255 + (ink - 255) * i / 255); };
        file.append(mix(kInk.red()));
        file.append(mix(kInk.green()));
        file.append(mix(kInk.blue()));
    }
    file.append(char(0x2c)); // the one image, at 0,0, the whole screen
    word(0);
    word(0);
    word(coverage.width());
    word(coverage.height());
    file.append(char(0));
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(coverage.width()) * size_t(coverage.height()));
    for (int y = 0; y < coverage.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        for (int x = 0; x < coverage.width(); ++x)
            pixels.push_back(uint8_t(qAlpha(line[x])));
    }
    file.append(char(8));
    const std::vector<uint8_t> data = lzw(pixels);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        file.append(char(n));
        file.append(reinterpret_cast<const char*>(data.data() + at), qsizetype(n));
    }
    file.append(char(0));
    file.append(char(0x3b));
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vardelio-draw-logo <output.gif>\n");
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    const QByteArray data = gif(drawCoverage());
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
