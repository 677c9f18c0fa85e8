// What the pictures cost: decoding all 31 of them as the program does at its
// start, and giving a panel a new picture until it is painted.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise; under
// xcb (e.g. on Xvfb) it also times the picture change until the server has drawn it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/picture_decoding.h"
#include "viewer/frame_table.h"
#include "viewer/vardeck_tqx.h"

namespace zentik {
namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr int kMinChannelDifference = 64;  // a pixel that tells the two pictures apart

std::vector<PictureFile> FrameSet()
{
    std::vector<PictureFile> files;
    for (int number = 1; number <= frame::kCount; ++number) {
        files.push_back(ResourcePicture(QStringLiteral(":/frames/image%1.jpg").arg(number, 2, 10, QLatin1Char('0'))));
    }
    return files;
}

void BM_DecodeAll31(benchmark::State& state)
{
    const std::vector<PictureFile> files = FrameSet();
    for (auto _ : state) {
        std::vector<QImage> images = PictureDecoding(files).Take();
        benchmark::DoNotOptimize(images.data());
    }
    state.SetItemsProcessed(state.iterations() * frame::kCount);
}

// Decoding plus the conversion to pictures that the window's holders keep.
void BM_DecodeAll31ToPictures(benchmark::State& state)
{
    const std::vector<PictureFile> files = FrameSet();
    for (auto _ : state) {
        std::vector<QImage> images = PictureDecoding(files).Take();
        std::vector<Picture> pictures;
        pictures.reserve(images.size());
        for (QImage& image : images) pictures.push_back(Picture::fromImage(std::move(image)));
        benchmark::DoNotOptimize(pictures.data());
    }
    state.SetItemsProcessed(state.iterations() * frame::kCount);
}

// One after another on one thread: what the side-by-side decoding saves.
void BM_DecodeAll31OneByOne(benchmark::State& state)
{
    const std::vector<PictureFile> files = FrameSet();
    for (auto _ : state) {
        std::vector<QImage> images = PictureDecoding(files, 1).Take();
        benchmark::DoNotOptimize(images.data());
    }
    state.SetItemsProcessed(state.iterations() * frame::kCount);
}

// Opens the window as the program does, and waits until its first activation
// has given the holders their pictures; the program's start itself is left out.
class OpenedWindow {
public:
    OpenedWindow() : window_([this](Vardeck_TQX&) { started_ = true; }, Vardeck_TQX::StartDecodingPictures())
    {
        window_.Open();
        QElapsedTimer waited;
        waited.start();
        while (!started_ && waited.elapsed() < kStartTimeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool Started() const { return started_; }
    Vardeck_TQX& Window() { return window_; }

private:
    bool started_ = false;
    Vardeck_TQX window_;
};

// The whole window as start-up makes it, until its first activation: decoding,
// holders, panels, label.
void BM_CreateWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const OpenedWindow opened;
        if (!opened.Started()) state.SkipWithError("the window was never activated");
    }
}

// The viewer's window, opened, with the program's start left out so that the
// benchmark alone changes the pictures.
class ShownWindow {
public:
    ShownWindow()
    {
        LoadFrames(Window().Frames(), Window().Images(), Window().Picture1());
        QCoreApplication::processEvents();
    }
    bool Exposed() { return opened_.Started() && Window().windowHandle() != nullptr && Window().windowHandle()->isExposed(); }
    Vardeck_TQX& Window() { return opened_.Window(); }

private:
    OpenedWindow opened_;
};

// Made on first use, so that the decoding benchmarks run without a window;
// gone before the application is.
std::unique_ptr<ShownWindow> shownWindow;

ShownWindow& TheWindow()
{
    if (!shownWindow) shownWindow = std::make_unique<ShownWindow>();
    return *shownWindow;
}

enum class Panel : int64_t { Picture1 = 1, Picture2 = 2 };

struct Alternation {
    PicturePanel* panel;
    Picture first;
    Picture second;
    QPoint probe;  // in the panel's inner coordinates, where the two differ
};

std::optional<QPoint> PointWhereTheyDiffer(const Picture& a, const Picture& b, QSize visible)
{
    const QImage ia = a.toImage();
    const QImage ib = b.toImage();
    for (int y = visible.height() / 2; y < visible.height(); ++y) {
        for (int x = visible.width() / 2; x < visible.width(); ++x) {
            const QRgb pa = ia.pixel(x, y);
            const QRgb pb = ib.pixel(x, y);
            const int difference = std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                             std::abs(qBlue(pa) - qBlue(pb))});
            if (difference >= kMinChannelDifference) return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Picture1 alternates two front-view phases (900×600, Picture2 hidden, as in
// the front view); Picture2 alternates two close-ups (450×300).
std::optional<Alternation> Prepare(Panel which)
{
    Vardeck_TQX& window = TheWindow().Window();
    const FrameTable& frames = window.Frames();
    if (which == Panel::Picture1) {
        window.Picture2().SetShown(false);
        Alternation a{&window.Picture1(), frames.At(frame::kFirstFront), frames.At(frame::kFirstFront + 1), {}};
        const QSize visible = window.Picture1().contentsRect().size().boundedTo(window.ClientArea().size() - QSize(4, 4));
        const auto probe = PointWhereTheyDiffer(a.first, a.second, visible);
        if (!probe) return std::nullopt;
        a.probe = *probe;
        return a;
    }
    window.Picture2().SetShown(true);
    Alternation a{&window.Picture2(), frames.At(frame::kFirstCloseUp), frames.At(frame::kFirstCloseUp + 1), {}};
    const QSize visible = window.Picture2().contentsRect().size().boundedTo(a.first.size());
    const auto probe = PointWhereTheyDiffer(a.first, a.second, visible);
    if (!probe) return std::nullopt;
    a.probe = *probe;
    return a;
}

// Reads one pixel of the panel back from the screen.
QRgb PixelOnScreen(PicturePanel& panel, QPoint inner)
{
    QWidget* top = panel.window();
    const QPoint at = panel.mapTo(top, panel.contentsRect().topLeft() + inner);
    const QPixmap grabbed = top->screen()->grabWindow(top->winId(), at.x(), at.y(), 1, 1);
    return grabbed.toImage().pixel(0, 0);
}

bool Matches(QRgb seen, const Picture& picture, QPoint inner)
{
    const QRgb wanted = picture.toImage().pixel(inner);
    return qRed(seen) == qRed(wanted) && qGreen(seen) == qGreen(wanted) && qBlue(seen) == qBlue(wanted);
}

// One round trip to the X server: when the reply comes, the server has
// carried out every request sent before, the picture's upload included.
// Null off X11.
xcb_connection_t* XConnection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

void RoundTrip(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

std::optional<Alternation> Start(benchmark::State& state)
{
    if (!TheWindow().Exposed()) {
        state.SkipWithError("the window was never exposed");
        return std::nullopt;
    }
    std::optional<Alternation> a = Prepare(static_cast<Panel>(state.range(0)));
    if (!a) state.SkipWithError("the two pictures do not differ");
    return a;
}

// Outside the timing: the last picture given must be the one on the screen.
void CheckShown(benchmark::State& state, const Alternation& a, bool odd)
{
    const Picture& last = odd ? a.first : a.second;
    if (!Matches(PixelOnScreen(*a.panel, a.probe), last, a.probe)) {
        state.SkipWithError("the screen does not show the last picture given");
    }
}

// As the display loop does it: SetPicture paints before it returns.
void BM_SetPicture(benchmark::State& state)
{
    std::optional<Alternation> a = Start(state);
    if (!a) return;
    bool odd = false;
    for (auto _ : state) {
        a->panel->SetPicture(odd ? a->second : a->first);
        odd = !odd;
    }
    CheckShown(state, *a, odd);
    QCoreApplication::processEvents();
}

// SetPicture and then a round trip: the time until the X server has drawn it.
void BM_SetPictureUntilDrawn(benchmark::State& state)
{
    xcb_connection_t* connection = XConnection();
    std::optional<Alternation> a = Start(state);
    if (!a) return;
    bool odd = false;
    for (auto _ : state) {
        a->panel->SetPicture(odd ? a->second : a->first);
        RoundTrip(connection);
        odd = !odd;
    }
    CheckShown(state, *a, odd);
    QCoreApplication::processEvents();
}

// The round trip alone, to subtract from the one above.
void BM_RoundTripOnly(benchmark::State& state)
{
    xcb_connection_t* connection = XConnection();
    for (auto _ : state) RoundTrip(connection);
}

BENCHMARK(BM_DecodeAll31)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAll31ToPictures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAll31OneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetPicture)->ArgName("panel")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Only where there is an X server to wait for.
void RegisterXBenchmarks()
{
    benchmark::RegisterBenchmark("BM_SetPictureUntilDrawn", BM_SetPictureUntilDrawn)
        ->ArgName("panel")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RoundTripOnly", BM_RoundTripOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

}  // namespace
}  // namespace zentik

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    if (zentik::XConnection() != nullptr) zentik::RegisterXBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zentik::shownWindow.reset();
    return 0;
}
