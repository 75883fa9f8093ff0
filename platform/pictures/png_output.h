// PNG pictures encoded with their progress told: a large picture takes a
// while to encode after it is drawn, and can still be stopped then.
#pragma once

#include <QByteArray>
#include <QImage>

#include "acpictures/progress.h"

namespace host::paint {

/// Encodes the image as PNG into bytes, telling progress (all drawn: 1) as
/// the encoder writes. False when it cannot be encoded, or when progress
/// stopped it (*stopped then true).
bool encodePng(const QImage& image, QByteArray& bytes, const DrawProgress& progress, bool* stopped);

}  // namespace host::paint
