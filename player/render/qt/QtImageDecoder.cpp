/*
 * Decodes an encoded image held in memory into a tightly packed, premultiplied 32-bit bitmap. The
 * size the header claims is checked against the bitmap limits before any pixels are decoded.
 */
#include "player/render/qt/QtImageDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace player::render {

std::optional<bitmap::Bitmap> decodeWithQt(std::span<const std::uint8_t> data)
{
    // fromRawData wraps the caller's bytes without copying them, so data must stay alive while the
    // reader runs, which it does for the length of this call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                               static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    // The area is multiplied in 64 bits, so a large width times height cannot wrap in int before
    // it is compared.
    if (!size.isValid() || size.width() > bitmap::kMaxSide || size.height() > bitmap::kMaxSide ||
        std::int64_t{size.width()} * size.height() > bitmap::kMaxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bitmap::Bitmap out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Each row copies exactly width*4 bytes, so the output has no row padding whatever the image's
    // line stride.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width),
                    image.constScanLine(y), static_cast<std::size_t>(out.width) * 4);
    return out;
}

}  // namespace player::render
