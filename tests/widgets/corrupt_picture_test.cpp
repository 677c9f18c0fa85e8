#include <gtest/gtest.h>

#include <QApplication>

#include "viewer/vardeck_tqx.h"

// Takes the program's own frame set away, so that the window finds the one
// built into this test, in which Image19's picture is a real one cut short.
static void CreateTheWindowWithACorruptPicture()
{
    Q_CLEANUP_RESOURCE(frames);
    static int argc = 1;
    static char name[] = "corrupt_picture_tests";
    static char* argv[] = {name, nullptr};
    const QApplication app(argc, argv);
    const zentik::Vardeck_TQX window([](zentik::Vardeck_TQX&) {});
}

TEST(CorruptPicture, TheRunTimeErrorNamesItsHolder)
{
    EXPECT_EXIT(CreateTheWindowWithACorruptPicture(), ::testing::ExitedWithCode(1),
                "Run-time error: Invalid picture \\(Image19 ");
}
