#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <string>
#include <vector>

namespace e2e {

// Where the program puts things, in pixels from the window's outer top-left
// corner: its own 3-pixel border and caption bar, then the client area.
namespace place {
constexpr QSize kWindow{909, 627};
constexpr QPoint kClient{3, 22};
constexpr QSize kClientSize{903, 602};
constexpr QRect kCaptionBar{3, 3, 903, 18};
// Inner top-left corners of the panels, inside their 2-pixel frames.
constexpr QPoint kPicture1Inner = kClient + QPoint(2, 2);
constexpr QPoint kPicture2Inner = kClient + QPoint(500, 348);
constexpr QRect kLabel{kClient.x() + 812, kClient.y() + 572, 81, 25};
// The parts of the panels compared with the frames: Picture1 above the inset,
// Picture1 whole (when no inset covers it), the inset above the label.
constexpr QRect kPicture1Top{kPicture1Inner, QSize(899, 342)};
constexpr QRect kPicture1Whole{kPicture1Inner, QSize(899, 600)};
constexpr QRect kPicture2Top{kPicture2Inner, QSize(401, 220)};
}  // namespace place

// The roles of the 31 frames, by index 0..30 (file imageNN.jpg is index NN-1).
namespace role {
constexpr int kPerspective = 0;  // nine phases
constexpr int kCloseUp = 9;      // close-up of perspective phase p is kCloseUp + p
constexpr int kTitle = 18;
constexpr int kExplanation = 19;
constexpr int kSmallTitle = 20;
constexpr int kFront = 21;  // ten phases
constexpr int kPerspectivePhases = 9;
constexpr int kFrontPhases = 10;
}  // namespace role

enum class Scene { Title, Perspective, Explanation, Front, Unknown };

// What the window shows at one moment, as read from the screen.
struct Shown {
    Scene scene = Scene::Unknown;
    int phase = -1;  // Perspective and Front only
    bool label = false;
    std::string detail;  // how the panels were read, for failure messages

    bool SameAs(const Shown& other) const { return scene == other.scene && phase == other.phase; }
    std::string Describe() const;
};

// The 31 pictures as Qt decodes them, the way the program shows them.
class FrameSet {
public:
    explicit FrameSet(const std::string& folder);

    // Reads a capture of the whole window (kWindow in size).
    Shown Read(const QImage& window) const;

private:
    struct Match {
        int index = -1;
        double difference = 1e9;
    };
    Match Best(const QImage& window, const QRect& area, const std::vector<int>& candidates) const;
    double Difference(const QImage& window, const QRect& area, int index, int step) const;

    std::array<QImage, 31> frames_;
    std::vector<int> large_;
    std::vector<int> inset_;
};

// Mean absolute difference per colour channel, 0..255, between two equally
// sized parts of two images, looking at every step-th pixel in each direction.
double MeanDifference(const QImage& a, QPoint atA, const QImage& b, QPoint atB, QSize size, int step);

// The label's background, as the program paints it.
constexpr QRgb kLabelBackground = 0x404040;

// Whether two colours differ by at most slack in every channel.
bool ColourNear(QRgb seen, QRgb wanted, int slack);

bool LabelShown(const QImage& window);

}  // namespace e2e
