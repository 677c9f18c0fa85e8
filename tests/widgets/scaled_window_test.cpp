// The window on a screen enlarged by QT_SCALE_FACTOR, which ctest sets for
// this program, one run per scale.

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

#include "tests/common/enlargement.h"
#include "viewer/frame_table.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

// The caption bar, in window pixels: its text is drawn at the screen's resolution.
constexpr QRect kCaptionBar{3, 3, 903, 18};

struct View {
    const char* name;
    int picture1;
    int picture2;  // -1: the inset hidden
};

void PrintTo(const View& view, std::ostream* out)
{
    *out << view.name;
}

constexpr int kStartTimeoutMs = 5000;

class ScaledWindow : public ::testing::TestWithParam<View> {};

TEST_P(ScaledWindow, IsTheWindowEnlarged)
{
    bool started = false;
    Vardeck_TQX window{[&](Vardeck_TQX&) { started = true; }, Vardeck_TQX::StartDecodingPictures()};
    window.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, kStartTimeoutMs)) << "the program's start never ran";
    LoadFrames(window.Frames(), window.Images(), window.Picture1());
    const double scale = window.devicePixelRatio();
    ASSERT_NE(scale, 1.0) << "run with QT_SCALE_FACTOR set to the scale to try";

    const View& view = GetParam();
    window.Picture2().SetShown(view.picture2 >= 0);
    window.Picture1().SetPicture(window.Frames().At(view.picture1));
    if (view.picture2 >= 0) window.Picture2().SetPicture(window.Frames().At(view.picture2));

    // As the screen shows it, and as the window draws itself at its own pixels.
    const QImage enlarged = window.grab().toImage();
    QImage own(window.size(), QImage::Format_RGB32);
    window.render(&own);
    const Label& label = window.Label1();
    const QRect labelText(label.mapTo(&window, QPoint(1, 1)), label.size() - QSize(2, 2));
    const enlargement::Faults faults = enlargement::Compare(own, enlarged, scale, {kCaptionBar, labelText});

    if (faults.foreign == 0 && faults.lost == 0) return;
    const QString saved = QDir::current().absoluteFilePath(
        QStringLiteral("scaled-window-%1-%2.png").arg(scale).arg(QString::fromLatin1(view.name)));
    faults.map.save(saved);
    ADD_FAILURE() << faults.foreign << " screen pixels in colours not under them, " << faults.lost
                  << " window pixels not shown; first: " << faults.first << "; marked in " << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, ScaledWindow,
                         ::testing::Values(View{"ExplanatoryPage", frame::kExplanatoryPage, frame::kSmallTitleScene},
                                           View{"PerspectiveView", frame::kFirstPerspective, frame::kFirstCloseUp},
                                           View{"FrontView", frame::kFirstFront, -1}),
                         [](const ::testing::TestParamInfo<View>& info) { return info.param.name; });

}  // namespace
}  // namespace zentik
