#include "platform/picture_decoding.h"

#include <QFile>
#include <QImageReader>

#include <future>

namespace zentik {
namespace {

// Qt decodes a JPEG cut short as far as it reaches and greys out the rest;
// only a whole one ends with its end-of-image marker.
bool EndsWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2 || !file.seek(file.size() - 2)) return false;
    return file.read(2) == QByteArray("\xFF\xD9", 2);
}

QImage DecodeOne(const QString& path)
{
    if (!EndsWhole(path)) return {};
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
