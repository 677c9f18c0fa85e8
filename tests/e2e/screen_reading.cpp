/*
 * Recognises what a capture of the window shows by comparing regions of it with a fixed set of
 * decoded JPEG frames. FrameSet loads every frame once and splits their indexes into inset and
 * large candidates. Read checks the capture's size and the label, then finds the large frame that
 * best fits the top of Picture1 with a coarse search followed by a fine one. It then confirms the
 * result by checking either the Picture2 inset or the whole of Picture1, together with whether the
 * label is there. Each comparison is appended to Shown's detail.
 */
#include "screen_reading.h"

#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace e2e {
namespace {

// The screen holds the very pixels Qt decoded, so a true match is 0; two
// neighbouring phases of the rendered pictures differ by 2.5 or more.
constexpr double kMatchLimit = 1.0;
// Best scores every candidate on every 8th pixel in each direction, which is 1 in 64 pixels. It
// then rescores the 3 lowest on every 2nd pixel, 1 in 4, and keeps the lowest of those.
constexpr int kCoarseStep = 8;
constexpr int kFineStep = 2;
constexpr int kFinalists = 3;

// A pixel counts as label background when each channel is within 8 of kLabelBackground. The label
// is shown when at least 40% of its inner area does, so an inner area of 100x20 needs 800 such
// pixels.
constexpr int kLabelColourSlack = 8;
constexpr double kLabelBackgroundShare = 0.4;

const char* SceneName(Scene scene)
{
    switch (scene) {
    case Scene::Title: return "title scene";
    case Scene::Perspective: return "perspective phase";
    case Scene::Explanation: return "explanatory page";
    case Scene::Front: return "front phase";
    case Scene::Unknown: return "nothing recognised";
    }
    return "?";
}

// Index 0 gives image01 and index 11 gives image12.
std::string FrameName(int index)
{
    const int number = index + 1;
    return std::string("image") + (number < 10 ? "0" : "") + std::to_string(number);
}

}  // namespace

std::string Shown::Describe() const
{
    std::string text = SceneName(scene);
    if (phase >= 0) {
        text += ' ';
        text += std::to_string(phase);
    }
    text += label ? ", label shown" : ", no label";
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}

// Mean absolute difference per channel on a 0–255 scale, sampled on a grid of step pixels. Both
// areas must lie inside their images, since rows are read without bounds checks. For example, a
// single sample that differs by 6 in red only gives 6 / 3 = 2.0. An empty size gives 0.0.
double MeanDifference(const QImage& a, QPoint atA, const QImage& b, QPoint atB, QSize size, int step)
{
    long long total = 0;
    long long samples = 0;
    for (int y = 0; y < size.height(); y += step) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(atA.y() + y)) + atA.x();
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(atB.y() + y)) + atB.x();
        for (int x = 0; x < size.width(); x += step) {
            const QRgb p = rowA[x];
            const QRgb q = rowB[x];
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++samples;
        }
    }
    return samples == 0 ? 0.0 : static_cast<double>(total) / (3.0 * static_cast<double>(samples));
}

bool ColourNear(QRgb seen, QRgb wanted, int slack)
{
    return std::abs(qRed(seen) - qRed(wanted)) <= slack && std::abs(qGreen(seen) - qGreen(wanted)) <= slack &&
           std::abs(qBlue(seen) - qBlue(wanted)) <= slack;
}

bool LabelShown(const QImage& window)
{
    // Inside the label's one-pixel border: mostly its dark background.
    const QRect inside = place::kLabel.adjusted(1, 1, -1, -1);
    int background = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (ColourNear(window.pixel(x, y), kLabelBackground, kLabelColourSlack)) ++background;
        }
    }
    return background >= kLabelBackgroundShare * inside.width() * inside.height();
}

// Throws on the first frame that cannot be read. RGB32 lets MeanDifference read scan lines
// directly as QRgb. Close-ups before the title, plus the small title, go to inset_, and all other
// frames go to large_.
FrameSet::FrameSet(const std::string& folder)
{
    for (int index = 0; index < static_cast<int>(frames_.size()); ++index) {
        const QString path = QString::fromStdString(folder + "/" + FrameName(index) + ".jpg");
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull()) {
            throw std::runtime_error("cannot read " + path.toStdString() + ": " + reader.errorString().toStdString());
        }
        frames_[static_cast<std::size_t>(index)] = image.convertToFormat(QImage::Format_RGB32);
        const bool inset = (index >= role::kCloseUp && index < role::kTitle) || index == role::kSmallTitle;
        (inset ? inset_ : large_).push_back(index);
    }
}

double FrameSet::Difference(const QImage& window, const QRect& area, int index, int step) const
{
    const QImage& frame = frames_[static_cast<std::size_t>(index)];
    // An area larger than the frame is compared only over the frame's own size, from its top-left
    // corner.
    const QSize size = area.size().boundedTo(frame.size());
    return MeanDifference(window, area.topLeft(), frame, QPoint(0, 0), size, step);
}

FrameSet::Match FrameSet::Best(const QImage& window, const QRect& area, const std::vector<int>& candidates) const
{
    std::vector<Match> coarse;
    for (int index : candidates) coarse.push_back({index, Difference(window, area, index, kCoarseStep)});
    std::sort(coarse.begin(), coarse.end(), [](const Match& a, const Match& b) { return a.difference < b.difference; });
    // With no candidates, the default Match is returned unchanged.
    Match best;
    for (int i = 0; i < std::min<int>(kFinalists, static_cast<int>(coarse.size())); ++i) {
        const double fine = Difference(window, area, coarse[static_cast<std::size_t>(i)].index, kFineStep);
        if (fine < best.difference) best = {coarse[static_cast<std::size_t>(i)].index, fine};
    }
    return best;
}

Shown FrameSet::Read(const QImage& window) const
{
    Shown shown;
    // A capture of the wrong size is not read at all, and only its detail is set.
    if (window.size() != place::kWindow) {
        shown.detail = "capture is not the window's size";
        return shown;
    }
    shown.label = LabelShown(window);
    const Match top = Best(window, place::kPicture1Top, large_);
    shown.detail = "Picture1 " + FrameName(top.index) + " off by " + std::to_string(top.difference);
    // If no large frame is close enough, the scene stays unset and detail records the best try.
    if (top.difference > kMatchLimit) return shown;

    const auto insetShows = [&](int expected) {
        const Match inset = Best(window, place::kPicture2Top, inset_);
        shown.detail += ", Picture2 " + FrameName(inset.index) + " off by " + std::to_string(inset.difference);
        return inset.index == expected && inset.difference <= kMatchLimit;
    };
    const auto wholeShows = [&](int expected) {
        const double whole = Difference(window, place::kPicture1Whole, expected, kFineStep);
        shown.detail += ", whole Picture1 off by " + std::to_string(whole);
        return whole <= kMatchLimit;
    };

    const int index = top.index;
    // Perspective phase i needs close-up kCloseUp + i in Picture2 and the label to be shown, so a
    // top match of kPerspective + 2 must have kCloseUp + 2 as its inset. The title and front
    // phases instead need the whole of Picture1 to match and no label.
    if (index >= role::kPerspective && index < role::kPerspective + role::kPerspectivePhases) {
        if (insetShows(role::kCloseUp + index - role::kPerspective) && shown.label) {
            shown.scene = Scene::Perspective;
            shown.phase = index - role::kPerspective;
        }
    } else if (index == role::kExplanation) {
        if (insetShows(role::kSmallTitle) && shown.label) shown.scene = Scene::Explanation;
    } else if (index == role::kTitle) {
        if (wholeShows(index) && !shown.label) shown.scene = Scene::Title;
    } else if (index >= role::kFront && index < role::kFront + role::kFrontPhases) {
        if (wholeShows(index) && !shown.label) {
            shown.scene = Scene::Front;
            shown.phase = index - role::kFront;
        }
    }
    // A top match outside these roles leaves the scene unset.
    return shown;
}

}  // namespace e2e
