/*
 * Checks how pictures reach the window's holders. A frame cut at its start-of-scan marker must end
 * the process with a run-time error naming its holder before the program's start runs. At a normal
 * start, each of the 31 holders must carry a distinct, non-empty picture of its frame's size. An
 * ImageHolder given a picture too wide to convert must end the process with an error naming it.
 * The death tests end with exit codes 3 or 4 when something other than the expected exit code 1
 * happens.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/image_holder.h"
#include "platform/picture_decoding.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

// Both codes differ from the expected exit code 1, so a run that reaches the start callback, or
// never ends, fails with a code that tells which.
constexpr int kStartedStatus = 3;     // the program's start ran
constexpr int kNotEndedStatus = 4;    // nothing ended the program
constexpr int kStartTimeoutMs = 5000;
// One pixel wider than Qt can hold at 32 bits a pixel, the format that drawing takes.
constexpr int kWiderThanQtConverts = (INT_MAX - 31) / 32 + 1;

// The frame set with one holder's picture cut off where its compressed data
// begins: the header reads, the picture does not decode.
PictureDecoding DecodingWithCorrupt(int holder)
{
    std::vector<PictureFile> files = Vardeck_TQX::PictureFiles();
    // Holders are numbered from 1, so holder 19 replaces files[18].
    PictureFile& corrupt = files[static_cast<std::size_t>(holder - 1)];
    // 0xFF 0xDA is the JPEG start-of-scan marker; everything from it on is dropped.
    const qsizetype startOfScan = corrupt.bytes.indexOf(QByteArray("\xff\xda", 2));
    // indexOf gives -1 when the marker is absent, and a JPEG begins with its start-of-image
    // marker, so a found marker is always past 0.
    EXPECT_GT(startOfScan, 0);
    // The new source text is what the error message quotes, which is why the expected text ends in
    // "from a corrupt copy".
    corrupt = {QStringLiteral("a corrupt copy"), corrupt.bytes.left(startOfScan)};
    return PictureDecoding(std::move(files));
}

class PictureHolding : public ::testing::TestWithParam<int> {};

TEST_P(PictureHolding, AnUndecodablePictureEndsTheProgramBeforeItsStartNamingItsHolder)
{
    const int holder = GetParam();
    // EXPECT_EXIT matches standard error as a regular expression, so the parentheses are escaped.
    const std::string expected =
        "Run-time error: Invalid picture \\(Image" + std::to_string(holder) + " cannot be decoded from a corrupt copy\\)";
    EXPECT_EXIT(
        {
            Vardeck_TQX window([](Vardeck_TQX&) { std::_Exit(kStartedStatus); }, DecodingWithCorrupt(holder));
            window.Open();
            // The process ends inside event processing; nothing makes this true.
            (void)QTest::qWaitFor([] { return false; }, kStartTimeoutMs);
            std::_Exit(kNotEndedStatus);
        },
        ::testing::ExitedWithCode(1), expected);
}

// Holders 1, 19 and 31: the first, the one LoadFrames puts up as the title scene, and the last.
INSTANTIATE_TEST_SUITE_P(FirstTitleAndLast, PictureHolding, ::testing::Values(1, 19, 31));

TEST(PictureHoldingAtStart, TheProgramsStartFindsEveryHolderCarryingItsPicture)
{
    std::vector<QSize> sizes;
    std::set<qint64> distinct;
    bool started = false;
    Vardeck_TQX window(
        [&](Vardeck_TQX& w) {
            started = true;
            for (ImageHolder* holder : w.Images()) {
                sizes.push_back(holder->CarriedPicture().size());
                // Equal cache keys mean shared image data, so 31 distinct keys show that no two
                // holders carry the same picture.
                distinct.insert(holder->CarriedPicture().cacheKey());
            }
        },
        Vardeck_TQX::StartDecodingPictures());
    window.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, kStartTimeoutMs));
    // The callback pushes one size per holder in Images(), so 31 entries means it listed every
    // holder exactly once.
    ASSERT_EQ(sizes.size(), 31u);
    for (int number = 1; number <= 31; ++number) {
        SCOPED_TRACE("Image" + std::to_string(number));
        const QSize size = sizes[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(size, window.Image(number).size()) << "the holder takes its picture's size";
        EXPECT_FALSE(size.isEmpty());
    }
    EXPECT_EQ(distinct.size(), 31u);
}

TEST(HolderConversion, APictureThatCannotBeConvertedIsARuntimeErrorNamingItsHolder)
{
    EXPECT_EXIT(
        {
            ImageHolder holder(QStringLiteral("Image7"), nullptr);
            holder.Carry(QImage(kWiderThanQtConverts, 1, QImage::Format_Grayscale8));
            std::_Exit(kNotEndedStatus);
        },
        ::testing::ExitedWithCode(1), "Run-time error: Invalid picture \\(Image7 cannot be converted");
}

}  // namespace
}  // namespace zentik
