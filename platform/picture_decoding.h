#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zentik {

// Decodes picture files (resource paths) on background threads, each already
// in the screen's pixel format, while the caller gets on with creating and
// showing the window. Qt's plugins that decode must not be loaded before the
// application object exists, so neither may this start earlier.
class PictureDecoding {
public:
    explicit PictureDecoding(std::vector<QString> paths);

    // Waits until every picture is decoded and hands them over in the order of
    // the paths; one that cannot be decoded comes back null. Once only.
    std::vector<QImage> Take();
    const std::vector<QString>& Paths() const { return work_->paths; }

private:
    struct Work {
        std::vector<QString> paths;
        std::vector<QImage> images;
        std::atomic<std::size_t> next{0};
    };
    static void DecodeUntilDone(Work& work);

    std::unique_ptr<Work> work_;
    std::vector<std::jthread> workers_;  // after work_: joined before it goes
};

// Decodes the pictures side by side and waits for them.
std::vector<QImage> DecodePictures(const std::vector<QString>& paths);

}  // namespace zentik
