#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>

#include "viewer/vardeck_tqx.h"

constexpr int kStartedStatus = 3;     // the program's start ran
constexpr int kNotEndedStatus = 4;    // nothing ended the program
constexpr int kStartTimeoutMs = 5000;

// Takes the program's own frame set away (from outside any namespace, where
// the resource's functions are), so that the window finds the one built into
// this test, in which Image19's picture is a real one cut short; then starts
// as the program does.
static void StartWithACorruptPicture()
{
    Q_CLEANUP_RESOURCE(frames);
    zentik::PictureDecoding pictures = zentik::Vardeck_TQX::StartDecodingPictures();
    static int argc = 1;
    static char name[] = "corrupt_picture_tests";
    static char* argv[] = {name, nullptr};
    const QApplication app(argc, argv);
    zentik::Vardeck_TQX window([](zentik::Vardeck_TQX&) { std::_Exit(kStartedStatus); }, std::move(pictures));
    window.Open();
    // The process ends inside event processing; nothing makes this true.
    (void)QTest::qWaitFor([] { return false; }, kStartTimeoutMs);
    std::_Exit(kNotEndedStatus);
}

TEST(CorruptPicture, TheRunTimeErrorNamesItsHolder)
{
    EXPECT_EXIT(StartWithACorruptPicture(), ::testing::ExitedWithCode(1), "Run-time error: Invalid picture \\(Image19 ");
}
