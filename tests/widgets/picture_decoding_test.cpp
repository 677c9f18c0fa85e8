/*
 * Checks the program's own JPEG decoding against Qt's. Every frame from Vardeck_TQX::PictureFiles
 * is decoded by PictureDecoding, taken out as a vector of QImage and compared pixel by pixel with
 * what QImageReader gives for the same file in RGB32. A second test places damaged copies of one
 * frame between two sound frames. It expects only the damaged entry to come back null, both on one
 * thread and on the default number of threads, with its neighbours decoded as usual.
 */
#include <gtest/gtest.h>

#include <QImageReader>

#include <string>
#include <vector>

#include "platform/picture_decoding.h"
#include "viewer/frame_table.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

// What the program showed before it decoded the pictures itself: Qt's own
// JPEG reader, in the format that drawing takes.
QImage DecodedByQt(const QString& path)
{
    QImage image = QImageReader(path).read();
    // Converted so that each reference pixel is one QRgb word, comparable directly with the
    // decoder's output, whose format the test requires to be RGB32.
    image.convertTo(QImage::Format_RGB32);
    return image;
}

TEST(PictureDecoding, EveryFrameComesOutPixelForPixelAsQtsJpegReaderGivesIt)
{
    // The decoding is gone before the pictures are read: they keep their memory.
    const std::vector<PictureFile> files = Vardeck_TQX::PictureFiles();
    const std::vector<QImage> decoded = PictureDecoding(files).Take();
    ASSERT_EQ(decoded.size(), std::size_t{frame::kCount});
    // Frames are numbered from 1 like their holders, so the index is one less: Image19 is
    // decoded[18].
    for (int number = 1; number <= frame::kCount; ++number) {
        SCOPED_TRACE("Image" + std::to_string(number));
        const auto index = static_cast<std::size_t>(number - 1);
        const QImage& ours = decoded[index];
        const QImage reference = DecodedByQt(files[index].source);
        ASSERT_FALSE(reference.isNull());
        ASSERT_EQ(ours.size(), reference.size());
        ASSERT_EQ(ours.format(), QImage::Format_RGB32);
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < reference.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
            for (int x = 0; x < reference.width(); ++x) {
                if (a[x] == b[x]) continue;
                // Every mismatch is counted, but the post-increment makes this true only at the
                // first one, so the message reports the first differing pixel in row order.
                if (differing++ == 0) first = QPoint(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    }
}

TEST(PictureDecoding, ACorruptPictureComesBackNull)
{
    const std::vector<PictureFile> frames = Vardeck_TQX::PictureFiles();
    const PictureFile& first = frames.front();
    const PictureFile& tenth = frames[9];
    // frames[18] is Image19. Each damaged copy below is cut or altered from its bytes, while the
    // first and tenth frames stay whole as its neighbours.
    const QByteArray whole = frames[18].bytes;
    ASSERT_FALSE(whole.isEmpty());
    QByteArray damagedHeader = whole;
    damagedHeader[1] = '\x00';  // the start-of-image marker
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"cut short in its header", whole.left(300)},
        {"cut short in its picture data", whole.left(whole.size() / 2)},
        {"cut short by its last two bytes", whole.left(whole.size() - 2)},
        {"with a damaged header", damagedHeader},
        {"empty", QByteArray()},
    };
    // On one thread, the picture after the corrupt one is decoded by the same
    // thread; on several, beside it.
    for (const std::size_t threads : {std::size_t{1}, PictureDecoding::DefaultThreads()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", threads: " + std::to_string(threads));
            const std::vector<QImage> images =
                PictureDecoding({first, PictureFile{QStringLiteral("corrupt"), c.bytes}, tenth}, threads).Take();
            ASSERT_EQ(images.size(), 3u);
            EXPECT_TRUE(images[1].isNull());
            // An undecodable middle entry must leave the neighbours exactly equal to Qt's decode,
            // not merely non-null.
            EXPECT_EQ(images[0], DecodedByQt(first.source));
            EXPECT_EQ(images[2], DecodedByQt(tenth.source));
        }
    }
}

}  // namespace
}  // namespace zentik
