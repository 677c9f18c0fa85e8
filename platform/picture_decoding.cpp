#include "platform/picture_decoding.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <functional>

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

// One core stays free for the thread that creates the window meanwhile.
std::size_t WorkerCount(std::size_t pictures)
{
    const std::size_t cores = std::max(2U, std::thread::hardware_concurrency());
    return std::min(pictures, cores - 1);
}

}  // namespace

PictureDecoding::PictureDecoding(std::vector<QString> paths) : work_(std::make_unique<Work>())
{
    work_->paths = std::move(paths);
    work_->images.resize(work_->paths.size());
    const std::size_t workers = WorkerCount(work_->paths.size());
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back(DecodeUntilDone, std::ref(*work_));
}

void PictureDecoding::DecodeUntilDone(Work& work)
{
    for (std::size_t i = work.next++; i < work.paths.size(); i = work.next++) work.images[i] = DecodeOne(work.paths[i]);
}

std::vector<QImage> PictureDecoding::Take()
{
    for (std::jthread& worker : workers_) worker.join();
    workers_.clear();
    return std::move(work_->images);
}

std::vector<QImage> DecodePictures(const std::vector<QString>& paths)
{
    return PictureDecoding(paths).Take();
}

}  // namespace zentik
