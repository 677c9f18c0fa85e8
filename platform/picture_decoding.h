#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace zentik {

// Decodes the picture files (resource paths) side by side, each already in the
// screen's pixel format; a picture that cannot be decoded comes back null.
std::vector<QImage> DecodePictures(const std::vector<QString>& paths);

}  // namespace zentik
