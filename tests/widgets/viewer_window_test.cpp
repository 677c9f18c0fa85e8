/*
 * Tests the main window, driven by hand. Open runs the program's start, whose callback only
 * records that it ran. The tests then check the caption, where the panels, label and 31 hidden
 * holders are placed, how the label and panels are drawn in a grabbed image, focus and tab order,
 * the frame table LoadFrames fills and its range check. Through the Reports fixture they also
 * check the click, key and move reports of the panels and label. A last test shows that the start
 * still runs when every activation event is swallowed.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <set>
#include <string>
#include <vector>

#include "viewer/frame_table.h"
#include "viewer/layout.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

// Position of a control from its parent's inner top-left corner.
QRect InParent(const QWidget& control)
{
    // A child of a QFrame is positioned from the frame's outer corner. The frame's contents offset
    // is taken off so the result compares with layout positions measured from the inner corner; a
    // parent that is not a QFrame gives no offset.
    const auto* frame = qobject_cast<const QFrame*>(control.parentWidget());
    const QPoint inner = frame != nullptr ? frame->contentsRect().topLeft() : QPoint();
    return control.geometry().translated(-inner);
}

constexpr int kStartTimeoutMs = 5000;

class ViewerWindow : public ::testing::Test {
protected:
    // Started as the program starts it, but its start only notes that it ran:
    // these tests drive the window by hand.
    bool started = false;
    // Declared after started so that the flag exists before the window, whose start callback
    // writes it through this.
    Vardeck_TQX window{[this](Vardeck_TQX&) { started = true; }, Vardeck_TQX::StartDecodingPictures()};

    void SetUp() override
    {
        window.Open();
        // A failed ASSERT here only returns from SetUp, which is why the derived fixture checks
        // HasFatalFailure before going on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return started; }, kStartTimeoutMs)) << "the program's start never ran";
    }
    // Grabs, focus and simulated input below need the window exposed on screen first.
    void Show() { ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)); }
    // phase indexes the frame table, and Picture2 gets the entry nine later: phase 3 shows entry 3
    // in Picture1 and entry 12 in Picture2.
    void LoadAndShowView0(int phase)
    {
        LoadFrames(window.Frames(), window.Images(), window.Picture1());
        window.Picture2().SetShown(true);
        window.Picture1().SetPicture(window.Frames().At(phase));
        window.Picture2().SetPicture(window.Frames().At(phase + 9));
    }
    // A point given in a control's inner pixels, in the window's coordinates.
    QPoint At(const QWidget& control, QPoint inner)
    {
        // For a QFrame, inner (0,0) is moved past its border to the top-left of its contents
        // rectangle, then mapped into window coordinates.
        const auto* frame = qobject_cast<const QFrame*>(&control);
        const QPoint offset = frame != nullptr ? frame->contentsRect().topLeft() : QPoint();
        return control.mapTo(&window, offset + inner);
    }
};

TEST_F(ViewerWindow, CaptionIsExact)
{
    const QString caption = window.windowTitle();
    // 133 characters including the leading and inner runs of spaces, which a trimmed comparison
    // would miss.
    EXPECT_EQ(caption.size(), 133);
    EXPECT_EQ(caption.toStdString(),
              "    Tolvaren Skyrill    Conventional Rotors / Parallel Crankshafts / Cardan Joints      "
              "Use: SpaceBar + - / * mouse , .   ESC to Quit");
}

TEST_F(ViewerWindow, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(window.ClientArea().size(), QSize(903, 602));
    // Equal minimum and maximum sizes fix the window at one size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the user cannot resize";

    struct Placed {
        const char* name;
        const QWidget& control;
        const QWidget& parent;
        QRect rect;
        bool visibleToParent;
    };
    // Both panels reach past what holds them: Picture1 is 768 high in a 602-high client area, and
    // Picture2 at x 496 with width 417 ends at 913, beyond Picture1's 903. Picture2 starts hidden.
    const std::vector<Placed> controls = {
        {"Picture1", window.Picture1(), window.ClientArea(), {0, 0, 903, 768}, true},
        {"Picture2", window.Picture2(), window.Picture1(), {496, 344, 417, 257}, false},
        {"Label1", window.Label1(), window.Picture2(), {312, 224, 81, 25}, true},
    };
    for (const Placed& p : controls) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.control.parentWidget(), &p.parent);
        EXPECT_EQ(InParent(p.control), p.rect);
        EXPECT_EQ(p.control.isVisibleTo(&p.parent), p.visibleToParent);
    }
}

TEST_F(ViewerWindow, HoldersAreHiddenDisabledAndSizedToTheirPictures)
{
    for (int number = 1; number <= 31; ++number) {
        SCOPED_TRACE("Image" + std::to_string(number));
        const ImageHolder& holder = window.Image(number);
        const QWidget* expectedParent = &window.ClientArea();
        QSize size(900, 600);
        // Holders 10 to 18 are 450x300 close-ups in Picture2, and 21 is 416x352 in Picture2.
        // Holders 1 to 9, 19 and 20 are 900x600 in Picture1, and 22 to 31 are 900x600 directly in
        // the client area.
        if (number >= 10 && number <= 18) {
            expectedParent = &window.Picture2();
            size = QSize(450, 300);
        } else if (number == 21) {
            expectedParent = &window.Picture2();
            size = QSize(416, 352);
        } else if (number <= 20) {
            expectedParent = &window.Picture1();
        }
        EXPECT_EQ(holder.parentWidget(), expectedParent);
        EXPECT_EQ(InParent(holder), QRect(QPoint(0, 0), size));
        EXPECT_EQ(holder.CarriedPicture().size(), size);
        EXPECT_FALSE(holder.isVisibleTo(holder.parentWidget()));
        EXPECT_FALSE(holder.isEnabled());
    }
}

TEST_F(ViewerWindow, LabelLooksAsSetAndItsTextFits)
{
    const Label& label = window.Label1();
    EXPECT_EQ(label.text().toStdString(), " click here");
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    EXPECT_TRUE(label.autoFillBackground());
    EXPECT_TRUE(label.font().bold());
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 9.75);
    const QFontMetrics metrics(label.font());
    // The text's advance, plus a frame width on each side and one margin, must fit the label's
    // 81-pixel width; its height plus both frame sides must fit 25.
    EXPECT_LE(metrics.horizontalAdvance(label.text()) + 2 * label.frameWidth() + label.margin(), 81);
    EXPECT_LE(metrics.height() + 2 * label.frameWidth(), 25);
}

// Pixels of a rectangle's ring `inset` pixels in from its edge.
std::vector<QRgb> Ring(const QImage& image, const QRect& rect, int inset)
{
    // Inset 0 is the outermost row and column of pixels. Top and bottom rows take every column,
    // and the side columns skip those two rows, so each ring pixel is read once.
    const QRect ring = rect.adjusted(inset, inset, -inset, -inset);
    std::vector<QRgb> pixels;
    for (int x = ring.left(); x <= ring.right(); ++x) {
        pixels.push_back(image.pixel(x, ring.top()));
        pixels.push_back(image.pixel(x, ring.bottom()));
    }
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        pixels.push_back(image.pixel(ring.left(), y));
        pixels.push_back(image.pixel(ring.right(), y));
    }
    return pixels;
}

bool Between(int value, int a, int b)
{
    // The bounds may come in either order, since the text colour may be lighter or darker than the
    // background.
    return value >= std::min(a, b) && value <= std::max(a, b);
}

TEST_F(ViewerWindow, LabelIsDrawnWithItsTextColourAndASingleBorder)
{
    window.Picture2().SetShown(true);
    Show();
    // Qt names no colour for a window's border; the platform's colour for the
    // frames of controls stands in for it.
    const QRgb text = QApplication::palette().color(QPalette::Active, QPalette::Button).rgb() | 0xff000000u;
    const QRgb background = 0xff404040u;
    // Equal colours would let the border and smoothing checks pass without telling border from
    // background.
    ASSERT_NE(text, background);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect label(window.Label1().mapTo(&window, QPoint(0, 0)), window.Label1().size());

    for (const QRgb pixel : Ring(shot, label, 0)) ASSERT_EQ(pixel, text) << "the border: one line in the text colour";
    for (const QRgb pixel : Ring(shot, label, 1)) ASSERT_EQ(pixel, background) << "inside the border: background";
    // The text: drawn in its colour, smoothed only towards the background.
    int inTextColour = 0;
    // Two pixels in: past the border and the ring of background already checked.
    const QRect inside = label.adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            inTextColour += pixel == text ? 1 : 0;
            // Each channel must lie between text and background, so smoothing blends only those
            // two colours and no third colour appears.
            ASSERT_TRUE(Between(qRed(pixel), qRed(text), qRed(background)) &&
                        Between(qGreen(pixel), qGreen(text), qGreen(background)) &&
                        Between(qBlue(pixel), qBlue(text), qBlue(background)))
                << "at " << x - label.left() << "," << y - label.top() << ": " << std::hex << pixel;
        }
    }
    EXPECT_GE(inTextColour, 20) << "the text's strokes reach its colour";
}

TEST_F(ViewerWindow, Picture1HasTheFocusAndTabMovesItToPicture2)
{
    window.Picture2().SetShown(true);
    Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Picture1 holds the focus at start, and one Tab reaches Picture2, which is shown first for
    // that. The label takes no focus, so it is never in the tab chain.
    EXPECT_EQ(QApplication::focusWidget(), &window.Picture1());
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &window.Picture2());
    EXPECT_EQ(window.Label1().focusPolicy(), Qt::NoFocus);
}

TEST_F(ViewerWindow, PanelsShowPicturesAtTheirInnerCornerClipped)
{
    Show();
    LoadAndShowView0(3);
    const QImage screen = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage perspective = window.Frames().At(3).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage closeUp = window.Frames().At(12).toImage().convertToFormat(QImage::Format_RGB32);

    struct Probe {
        const char* what;
        QPoint inWindow;
        QRgb expected;
    };
    const QPoint picture1 = At(window.Picture1(), {0, 0});
    const QPoint picture2 = At(window.Picture2(), {0, 0});
    // Probes sit near where clipping begins: Picture2 starts 496 pixels into Picture1, so its
    // column 400 falls close to Picture1's inner right edge, and row 252 is near the bottom of
    // Picture2's 257 rows.
    const std::vector<Probe> probes = {
        {"Picture1's first pixel", picture1, perspective.pixel(0, 0)},
        {"Picture1, last visible row", picture1 + QPoint(200, 599), perspective.pixel(200, 599)},
        {"Picture2's first pixel", picture2, closeUp.pixel(0, 0)},
        {"Picture2 cut at Picture1's inner edge", picture2 + QPoint(400, 100), closeUp.pixel(400, 100)},
        {"Picture2 bottom", picture2 + QPoint(100, 252), closeUp.pixel(100, 252)},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(screen.pixel(p.inWindow), p.expected);
    }
    // Beyond Picture1's inner edge lies its frame, not the inset's picture.
    const QPoint frameColumn = picture1 + QPoint(899, 100);
    EXPECT_NE(screen.pixel(frameColumn), closeUp.pixel(frameColumn.x() - picture2.x(), frameColumn.y() - picture2.y()));
}

TEST_F(ViewerWindow, ThePanelBackgroundShowsWhereNoPictureCovers)
{
    Show();
    const QColor background = window.Picture1().palette().color(QPalette::Window);
    const QPoint picture1 = At(window.Picture1(), {0, 0});
    EXPECT_EQ(window.grab().toImage().pixelColor(picture1 + QPoint(10, 10)), background) << "before any picture";

    LoadFrames(window.Frames(), window.Images(), window.Picture1());
    window.Picture1().SetPicture(window.Frames().At(9));  // a 450x300 close-up
    const QImage screen = window.grab().toImage();
    const QImage closeUp = window.Frames().At(9).toImage();
    EXPECT_EQ(screen.pixelColor(picture1 + QPoint(449, 299)), closeUp.pixelColor(449, 299));
    // Column 450 and row 300 are one past the 450x300 close-up, so both must show the panel's
    // background.
    EXPECT_EQ(screen.pixelColor(picture1 + QPoint(450, 10)), background);
    EXPECT_EQ(screen.pixelColor(picture1 + QPoint(10, 300)), background);
}

TEST_F(ViewerWindow, LoadFramesPutsTheTitleSceneUpAndFillsEveryEntry)
{
    LoadFrames(window.Frames(), window.Images(), window.Picture1());
    // LoadFrames leaves entry 18, Image19's picture, up in Picture1.
    EXPECT_EQ(window.Picture1().CurrentPicture().cacheKey(), window.Frames().At(18).cacheKey());
    std::set<qint64> distinct;
    for (int i = 0; i < 31; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const Picture& entry = window.Frames().At(i);
        EXPECT_FALSE(entry.isNull());
        // Entry i shares its data with the picture holder i+1 carries, as the equal cache keys
        // show, so the table points at the holders' pictures.
        EXPECT_EQ(entry.cacheKey(), window.Image(i + 1).CarriedPicture().cacheKey());
        distinct.insert(entry.cacheKey());
    }
    EXPECT_EQ(distinct.size(), 31u);
    EXPECT_EQ(window.Frames().At(18).size(), QSize(900, 600));
    EXPECT_EQ(window.Frames().At(20).size(), QSize(416, 352));
}

TEST_F(ViewerWindow, FrameIndexOutsideTheTableIsARuntimeError)
{
    LoadFrames(window.Frames(), window.Images(), window.Picture1());
    // Both ends are checked: 31 is one past the last entry and -1 is below the first; each ends
    // the process with code 1 and this message.
    EXPECT_EXIT(window.Frames().At(31), ::testing::ExitedWithCode(1), "Subscript out of range");
    EXPECT_EXIT(window.Frames().At(-1), ::testing::ExitedWithCode(1), "Subscript out of range");
}

// Every report of the panels and the label, in order.
class Reports : public ViewerWindow {
protected:
    // Each report becomes one string, in the order it arrived.
    std::vector<std::string> seen;

    void SetUp() override
    {
        ViewerWindow::SetUp();
        // Nothing is hooked or shown once the base SetUp has failed fatally.
        if (HasFatalFailure()) return;
        window.Picture2().SetShown(true);
        Show();
        // A panel gets all four kinds of report hooked, while the label below gets only its
        // clicks.
        const auto watch = [this](PicturePanel& panel, const std::string& name) {
            panel.clicks.onClick = [this, name] { seen.push_back(name + " Click"); };
            panel.clicks.onDblClick = [this, name] { seen.push_back(name + " DblClick"); };
            panel.onKeyPress = [this, name](const std::int16_t& code) {
                seen.push_back(name + " KeyPress " + std::to_string(code));
            };
            // The position is truncated to int for the record, and the second argument is not
            // recorded.
            panel.onMouseMove = [this, name](std::int16_t button, std::int16_t, const float& x, const float& y) {
                seen.push_back(name + " MouseMove " + std::to_string(button) + " " + std::to_string(int(x)) + " " +
                               std::to_string(int(y)));
            };
        };
        watch(window.Picture1(), "Picture1");
        watch(window.Picture2(), "Picture2");
        window.Label1().clicks.onClick = [this] { seen.push_back("Label1 Click"); };
        window.Label1().clicks.onDblClick = [this] { seen.push_back("Label1 DblClick"); };
    }
    QWindow* Handle() { return window.windowHandle(); }
};

TEST_F(Reports, ClicksAndDoubleClicks)
{
    QTest::mouseClick(Handle(), Qt::LeftButton, {}, At(window.Picture1(), {10, 10}));
    // A double click produces a Click before its DblClick, as the expected list shows for both
    // Picture2 and the label.
    QTest::mouseDClick(Handle(), Qt::LeftButton, {}, At(window.Picture2(), {10, 10}));
    QTest::mouseDClick(Handle(), Qt::LeftButton, {}, At(window.Label1(), {5, 5}));
    // The pointer moves to each spot first; over the label no move is reported.
    EXPECT_EQ(seen, (std::vector<std::string>{"Picture1 MouseMove 0 10 10", "Picture1 Click", "Picture2 MouseMove 0 10 10",
                                              "Picture2 Click", "Picture2 DblClick", "Label1 Click", "Label1 DblClick"}));
}

TEST_F(Reports, KeysGoToTheFocusedPanelAsCharacters)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Keys go to Picture1, which holds the focus, and each report carries the character's code:
    // '+' gives 43, Escape 27 and Space 32. Shift, like Left, gives none.
    QTest::keyClick(Handle(), '+');
    QTest::keyClick(Handle(), Qt::Key_Escape);
    QTest::keyClick(Handle(), Qt::Key_Left);  // no character: no report
    QTest::keyClick(Handle(), Qt::Key_Shift);
    QTest::keyClick(Handle(), Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<std::string>{"Picture1 KeyPress 43", "Picture1 KeyPress 27", "Picture1 KeyPress 32"}));
}

TEST_F(Reports, MovesInInnerPixelsAndBeyondTheEdgesWhileHeld)
{
    QTest::mouseMove(Handle(), At(window.Picture1(), {100, 200}));
    QTest::mouseMove(Handle(), At(window.Picture2(), {10, 20}));
    QTest::mouseMove(Handle(), At(window.Label1(), {5, 5}));  // the label keeps it
    // The press moves the pointer to 30,40 first, reported with no button held; the press itself
    // sends no move.
    QTest::mousePress(Handle(), Qt::LeftButton, {}, At(window.Picture1(), {30, 40}));
    // With the left button held, moves keep reaching Picture1 outside its area, reported with
    // button 1 at coordinates past its edges; the release then reports nothing.
    QTest::mouseMove(Handle(), At(window.Picture1(), {-10, 700}));
    QTest::mouseRelease(Handle(), Qt::LeftButton, {}, At(window.Picture1(), {-10, 700}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Picture1 MouseMove 0 100 200", "Picture2 MouseMove 0 10 20",
                                              "Picture1 MouseMove 0 30 40", "Picture1 MouseMove 1 -10 700"}));
}

TEST_F(Reports, AHiddenPanelGetsNoInput)
{
    window.Picture2().SetShown(false);
    // Point 600,400 lies inside Picture2's area (496 to 913 across, 344 to 601 down), so while
    // Picture2 is hidden the click and move go to Picture1 beneath it.
    QTest::mouseClick(Handle(), Qt::LeftButton, {}, At(window.Picture1(), {600, 400}));
    QTest::mouseMove(Handle(), At(window.Picture1(), {601, 400}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Picture1 MouseMove 0 600 400", "Picture1 Click",
                                              "Picture1 MouseMove 0 601 400"}));
}

// Keeps every activation from the window, as a session that never activates it would.
class NoActivation : public QObject {
protected:
    // Only WindowActivate is swallowed; every other event passes through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

TEST(ProgramStart, AWindowNeverActivatedStartsAllTheSameOnceOnScreen)
{
    bool started = false;
    Vardeck_TQX window([&](Vardeck_TQX&) { started = true; }, Vardeck_TQX::StartDecodingPictures());
    NoActivation noActivation;
    window.installEventFilter(&noActivation);
    window.Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Every activation is swallowed, so the start must run from being exposed on screen alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 10000)) << "it waits for an activation that never comes";
}

}  // namespace
}  // namespace zentik
