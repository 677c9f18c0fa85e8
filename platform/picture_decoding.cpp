#include "platform/picture_decoding.h"

#include <QImageReader>

#include <future>

namespace zentik {
namespace {

QImage DecodeOne(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    // Converted once here so that drawing it later copies without converting.
    if (!image.isNull()) image.convertTo(QImage::Format_RGB32);
    return image;
}

}  // namespace

std::vector<QImage> DecodePictures(const std::vector<QString>& paths)
{
    std::vector<std::future<QImage>> pending;
    pending.reserve(paths.size());
    for (const QString& path : paths) pending.push_back(std::async(std::launch::async, DecodeOne, path));
    std::vector<QImage> images;
    images.reserve(paths.size());
    for (auto& p : pending) images.push_back(p.get());
    return images;
}

}  // namespace zentik
