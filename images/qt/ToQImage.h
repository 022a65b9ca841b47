#pragma once
// The Qt form of a bitmap, for display and for tools.
#include <QImage>

class cBitmap;

// The picture as an RGB32 image, top row first; a null image when the bitmap
// holds no pixels.
QImage ToQImage(const cBitmap& bitmap);
