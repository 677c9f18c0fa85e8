#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <string>
#include <vector>

#include "viewer/frame_table.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

constexpr int kStartTimeoutMs = 5000;

// A colour no picture, frame or background of the program uses.
constexpr QRgb kUnpainted = 0xff00ff;

// Device pixels of a control's shown part left as they were before it was
// drawn: the control is drawn at the screen's scale over a canvas of kUnpainted.
int UnpaintedPixels(QWidget& control, qreal scale)
{
    const QRegion shown = control.mask().isEmpty() ? QRegion(control.rect()) : control.mask();
    QImage canvas((QSizeF(control.size()) * scale).toSize(), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(kUnpainted);
    control.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    int unpainted = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint logical = (QPointF(x + 0.5, y + 0.5) / scale).toPoint();
            if (shown.contains(logical) && (row[x] & 0xffffff) == kUnpainted) ++unpainted;
        }
    }
    return unpainted;
}

class PanelPainting : public ::testing::TestWithParam<qreal> {
protected:
    // Started as the program starts it; the test then draws by hand.
    bool started = false;
    Vardeck_TQX window{[this](Vardeck_TQX&) { started = true; }, Vardeck_TQX::StartDecodingPictures()};

    void SetUp() override
    {
        window.Open();
        ASSERT_TRUE(QTest::qWaitFor([this] { return started; }, kStartTimeoutMs)) << "the program's start never ran";
    }
};

TEST_P(PanelPainting, EveryDevicePixelOfAPanelIsPainted)
{
    LoadFrames(window.Frames(), window.Images(), window.Picture1());
    struct Case {
        const char* what;
        PicturePanel& panel;
        int picture;  // -1: none yet
    };
    window.Picture2().SetShown(true);
    const std::vector<Case> cases = {
        {"Picture1, title scene", window.Picture1(), frame::kTitleScene},
        {"Picture2, no picture yet", window.Picture2(), -1},
        {"Picture2, close-up", window.Picture2(), frame::kFirstCloseUp},
        {"Picture2, small title scene", window.Picture2(), frame::kSmallTitleScene},
        {"Picture1, close-up smaller than the panel", window.Picture1(), frame::kFirstCloseUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picture >= 0) c.panel.SetPicture(window.Frames().At(c.picture));
        EXPECT_EQ(UnpaintedPixels(c.panel, GetParam()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PanelPainting, ::testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace
}  // namespace zentik
