#include <gtest/gtest.h>

#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/picture_decoding.h"
#include "viewer/frame_table.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

constexpr int kStartedStatus = 3;     // the program's start ran
constexpr int kNotEndedStatus = 4;    // nothing ended the program
constexpr int kActivationTimeoutMs = 5000;

QString ResourcePath(int holder)
{
    return QStringLiteral(":/frames/image%1.jpg").arg(holder, 2, 10, QLatin1Char('0'));
}

// A real picture cut off where its compressed data begins: the header reads,
// the picture does not decode. Written into the build, one file a test: a
// temporary folder would outlive the death tests' processes, which end at once.
QString WriteCorruptPicture()
{
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/corrupt_pictures");
    EXPECT_TRUE(QDir().mkpath(folder));
    QString name = QString::fromStdString(std::string(test.test_suite_name()) + "-" + test.name() + "-corrupt.jpg");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    QFile original(ResourcePath(19));
    EXPECT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const qsizetype startOfScan = bytes.indexOf(QByteArray("\xff\xda", 2));
    EXPECT_GT(startOfScan, 0);
    const QString path = folder + QLatin1Char('/') + name;
    QFile corrupt(path);
    EXPECT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(bytes.left(startOfScan));
    return path;
}

PictureDecoding DecodingWithCorrupt(int holder, const QString& corruptPath)
{
    std::vector<QString> paths;
    for (int number = 1; number <= frame::kCount; ++number) {
        paths.push_back(number == holder ? corruptPath : ResourcePath(number));
    }
    return PictureDecoding(std::move(paths));
}

class PictureHolding : public ::testing::TestWithParam<int> {};

TEST_P(PictureHolding, AnUndecodablePictureIsARuntimeErrorNamingItsHolder)
{
    const int holder = GetParam();
    const QString corrupt = WriteCorruptPicture();
    const std::string expected = "Run-time error: Invalid picture \\(Image" + std::to_string(holder) +
                                 " cannot be decoded from .*corrupt\\.jpg\\)";
    EXPECT_EXIT(
        {
            Vardeck_TQX window([](Vardeck_TQX&) {}, DecodingWithCorrupt(holder, corrupt));
            window.HoldPictures();
            std::_Exit(kNotEndedStatus);
        },
        ::testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(FirstTitleAndLast, PictureHolding, ::testing::Values(1, 19, 31));

TEST(PictureHoldingAtStart, AnUndecodablePictureEndsTheProgramBeforeItsStart)
{
    const QString corrupt = WriteCorruptPicture();
    EXPECT_EXIT(
        {
            Vardeck_TQX window([](Vardeck_TQX&) { std::_Exit(kStartedStatus); }, DecodingWithCorrupt(19, corrupt));
            window.show();
            // The process ends inside event processing; nothing makes this true.
            (void)QTest::qWaitFor([] { return false; }, kActivationTimeoutMs);
            std::_Exit(kNotEndedStatus);
        },
        ::testing::ExitedWithCode(1), "Invalid picture \\(Image19 cannot be decoded");
}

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
                distinct.insert(holder->CarriedPicture().cacheKey());
            }
        },
        Vardeck_TQX::StartDecodingPictures());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, kActivationTimeoutMs));
    ASSERT_EQ(sizes.size(), 31u);
    for (int number = 1; number <= 31; ++number) {
        SCOPED_TRACE("Image" + std::to_string(number));
        const QSize size = sizes[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(size, window.Image(number).size()) << "the holder takes its picture's size";
        EXPECT_FALSE(size.isEmpty());
    }
    EXPECT_EQ(distinct.size(), 31u);
}

}  // namespace
}  // namespace zentik
