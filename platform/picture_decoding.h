#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace zentik {

// One JPEG file: its bytes, and where they came from, for messages.
struct PictureFile {
    QString source;
    QByteArray bytes;
};

// A picture carried in the executable. Shares the bytes where they lie, so
// nothing is copied; a missing resource comes back empty.
PictureFile ResourcePicture(const QString& path);

// Decodes JPEG files on background threads straight into one block of memory
// for all of them, each in the pixel format that drawing takes as it is. Uses
// nothing of Qt's GUI, so it may start before the application object.
class PictureDecoding {
public:
    explicit PictureDecoding(std::vector<PictureFile> files, std::size_t threads = DefaultThreads());
    PictureDecoding(PictureDecoding&&) noexcept;
    ~PictureDecoding();

    // All cores but one, which stays free for the thread that brings up the window meanwhile.
    static std::size_t DefaultThreads();

    const std::vector<PictureFile>& Files() const;
    // Waits until every picture is decoded and hands them over in the order of
    // the files; one that is not a whole, sound JPEG comes back null. Once only.
    std::vector<QImage> Take();

private:
    struct Work;
    // Lays the pictures out in memory, starts the other threads and decodes beside them.
    static void Lead(Work& work, std::size_t threads);

    std::unique_ptr<Work> work_;
    std::jthread lead_;  // after work_: joined before it goes
};

}  // namespace zentik
