// Starts a command on the X display in DISPLAY and measures how long it takes
// until a given picture is completely on the screen, wherever it lies.
//
//   startup_probe [--hold SECONDS] [--timeout SECONDS] PICTURE -- COMMAND [ARGUMENT...]
//
// Prints "startup_ms=<milliseconds>" and, with --hold, the command's peak and
// current resident memory that many seconds after the picture appeared. Ends
// the command and waits until the picture has left the screen before exiting,
// so that the next run starts from a clear screen.
#include <QImage>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kTolerance = 40;             // per colour channel; decoders round differently
constexpr double kRequiredShare = 0.98;    // of the grid's samples that must match
constexpr int kGridStep = 16;              // pixels between samples
constexpr int kEdgeMargin = 4;             // a panel may clip the picture's last column
constexpr int kAnchorBlock = 24;           // side of the distinctive block that locates the picture
constexpr int kAnchorStep = 8;             // between the anchor's samples
constexpr auto kPollInterval = 2ms;
constexpr auto kGoneTimeout = 5s;
constexpr auto kTermGrace = 2s;

struct Point {
    int x;
    int y;
};

bool Near(unsigned long screenPixel, QRgb wanted)
{
    const int r = static_cast<int>((screenPixel >> 16) & 0xff);
    const int g = static_cast<int>((screenPixel >> 8) & 0xff);
    const int b = static_cast<int>(screenPixel & 0xff);
    return std::abs(r - qRed(wanted)) <= kTolerance && std::abs(g - qGreen(wanted)) <= kTolerance &&
           std::abs(b - qBlue(wanted)) <= kTolerance;
}

// The block of the picture with the most contrast: unlike a plain background,
// it is unlikely to be matched by anything but the picture itself.
std::vector<Point> ChooseAnchor(const QImage& picture)
{
    double best = -1;
    Point bestCorner{kEdgeMargin, kEdgeMargin};
    for (int y = kEdgeMargin; y + kAnchorBlock < picture.height() - kEdgeMargin; y += kAnchorBlock / 2) {
        for (int x = kEdgeMargin; x + kAnchorBlock < picture.width() - kEdgeMargin; x += kAnchorBlock / 2) {
            double sum = 0;
            double sumSquares = 0;
            int count = 0;
            for (int dy = 0; dy <= kAnchorBlock; dy += kAnchorStep) {
                for (int dx = 0; dx <= kAnchorBlock; dx += kAnchorStep) {
                    const double v = qGray(picture.pixel(x + dx, y + dy));
                    sum += v;
                    sumSquares += v * v;
                    ++count;
                }
            }
            const double variance = sumSquares / count - (sum / count) * (sum / count);
            if (variance > best) {
                best = variance;
                bestCorner = {x, y};
            }
        }
    }
    std::vector<Point> anchor;
    for (int dy = 0; dy <= kAnchorBlock; dy += kAnchorStep) {
        for (int dx = 0; dx <= kAnchorBlock; dx += kAnchorStep) anchor.push_back({bestCorner.x + dx, bestCorner.y + dy});
    }
    return anchor;
}

std::vector<Point> Grid(const QImage& picture)
{
    std::vector<Point> grid;
    for (int y = kEdgeMargin; y < picture.height() - kEdgeMargin; y += kGridStep) {
        for (int x = kEdgeMargin; x < picture.width() - kEdgeMargin; x += kGridStep) grid.push_back({x, y});
    }
    return grid;
}

// Rectangles of the screen read through shared memory: no copy through the socket.
class ScreenReader {
public:
    explicit ScreenReader(Display* display) : display_(display), root_(DefaultRootWindow(display))
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, root_, &attributes);
        width_ = attributes.width;
        height_ = attributes.height;
        useShm_ = XShmQueryExtension(display_) == True;
        if (!useShm_) return;
        const int screen = DefaultScreen(display_);
        image_ = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                                 nullptr, &shm_, width_, height_);
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display_, &shm_);
        XSync(display_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    }
    ~ScreenReader()
    {
        if (plain_ != nullptr) XDestroyImage(plain_);
        if (!useShm_) return;
        XShmDetach(display_, &shm_);
        image_->data = nullptr;  // shared memory, not Xlib's to free
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Reads the rectangle; Pixel then answers in screen coordinates inside it.
    void Read(int x, int y, int w, int h)
    {
        originX_ = x;
        originY_ = y;
        if (useShm_) {
            // The server packs the rows of the rectangle alone: 32-bit pixels, no padding.
            stride_ = static_cast<std::ptrdiff_t>(w) * 4;
            // The shared image has the screen's size; read into its top-left part.
            XImage part = *image_;
            part.width = w;
            part.height = h;
            XShmGetImage(display_, root_, &part, x, y, AllPlanes);
            return;
        }
        if (plain_ != nullptr) XDestroyImage(plain_);
        plain_ = XGetImage(display_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        stride_ = plain_->bytes_per_line;
    }
    unsigned long Pixel(int x, int y) const
    {
        XImage* image = useShm_ ? image_ : plain_;
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + (y - originY_) * stride_);
        return row[x - originX_];
    }

private:
    Display* display_;
    Window root_;
    int width_ = 0;
    int height_ = 0;
    bool useShm_ = false;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    XImage* plain_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
    std::ptrdiff_t stride_ = 0;
};

struct Sighting {
    Point origin;
    double share;  // of the grid's samples that match
};

// Finds the picture on the screen: the positions where the anchor matches,
// then the one where most of the grid does, if enough of it does.
class PictureFinder {
public:
    PictureFinder(const QImage& picture, ScreenReader& screen)
        : picture_(picture), screen_(screen), anchor_(ChooseAnchor(picture)), grid_(Grid(picture))
    {
    }

    std::optional<Sighting> Find()
    {
        const int spanX = screen_.Width() - picture_.width();
        const int spanY = screen_.Height() - picture_.height();
        if (spanX < 0 || spanY < 0) return std::nullopt;
        const Point a0 = anchor_.front();
        // Every screen pixel where the anchor can lie while the whole picture is on screen.
        screen_.Read(a0.x, a0.y, spanX + kAnchorBlock + 1, spanY + kAnchorBlock + 1);
        std::vector<Point> candidates;
        for (int oy = 0; oy <= spanY; ++oy) {
            for (int ox = 0; ox <= spanX; ++ox) {
                const bool anchored = std::all_of(anchor_.begin(), anchor_.end(), [&](Point p) {
                    return Near(screen_.Pixel(ox + p.x, oy + p.y), picture_.pixel(p.x, p.y));
                });
                if (anchored) candidates.push_back({ox, oy});
            }
        }
        std::optional<Sighting> best;
        for (const Point origin : candidates) {
            const double share = GridShare(origin);
            if (share >= kRequiredShare && (!best || share > best->share)) best = Sighting{origin, share};
        }
        return best;
    }

private:
    double GridShare(Point origin)
    {
        screen_.Read(origin.x, origin.y, picture_.width(), picture_.height());
        const auto matching = std::count_if(grid_.begin(), grid_.end(), [&](Point p) {
            return Near(screen_.Pixel(origin.x + p.x, origin.y + p.y), picture_.pixel(p.x, p.y));
        });
        return static_cast<double>(matching) / static_cast<double>(grid_.size());
    }

    const QImage& picture_;
    ScreenReader& screen_;
    std::vector<Point> anchor_;
    std::vector<Point> grid_;
};

struct Options {
    double holdSeconds = 0;
    double timeoutSeconds = 20;
    QString picture;
    std::vector<char*> command;
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: startup_probe [--hold SECONDS] [--timeout SECONDS] PICTURE -- COMMAND [ARGUMENT...]\n");
    std::exit(2);
}

Options ParseOptions(int argc, char* argv[])
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--hold" || arg == "--timeout") && i + 1 < argc) {
            (arg == "--hold" ? options.holdSeconds : options.timeoutSeconds) = std::atof(argv[++i]);
        } else if (options.picture.isEmpty()) {
            options.picture = QString::fromLocal8Bit(argv[i]);
        } else {
            Usage();
        }
    }
    for (++i; i < argc; ++i) options.command.push_back(argv[i]);
    if (options.picture.isEmpty() || options.command.empty()) Usage();
    options.command.push_back(nullptr);
    return options;
}

// kB figures from /proc/<pid>/status, e.g. VmHWM (peak resident) and VmRSS.
long StatusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

void EndChild(pid_t child)
{
    kill(child, SIGTERM);
    const auto deadline = Clock::now() + kTermGrace;
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

int Probe(const Options& options, Display* display)
{
    const QImage picture = QImage(options.picture).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "startup_probe: cannot read %s\n", qPrintable(options.picture));
        return 2;
    }
    ScreenReader screen(display);
    PictureFinder finder(picture, screen);
    if (finder.Find()) {
        std::fprintf(stderr, "startup_probe: the picture is already on the screen\n");
        return 2;
    }

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(options.command[0], options.command.data());
        std::fprintf(stderr, "startup_probe: cannot start %s: %s\n", options.command[0], std::strerror(errno));
        std::_Exit(127);
    }
    std::optional<Sighting> found;
    const auto deadline = start + std::chrono::duration<double>(options.timeoutSeconds);
    while (!(found = finder.Find())) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "startup_probe: %s ended before the picture appeared\n", options.command[0]);
            return 1;
        }
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "startup_probe: the picture did not appear within %.0f s\n", options.timeoutSeconds);
            EndChild(child);
            return 1;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    std::printf("startup_ms=%.1f at=%d,%d match=%.3f", took.count(), found->origin.x, found->origin.y, found->share);
    if (options.holdSeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(options.holdSeconds));
        std::printf(" peak_rss_kib=%ld rss_kib=%ld", StatusKilobytes(child, "VmHWM"), StatusKilobytes(child, "VmRSS"));
    }
    std::printf("\n");
    std::fflush(stdout);

    EndChild(child);
    const auto goneBy = Clock::now() + kGoneTimeout;
    while (finder.Find() && Clock::now() < goneBy) std::this_thread::sleep_for(kPollInterval);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    const Options options = ParseOptions(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display (DISPLAY)\n");
        return 2;
    }
    const int status = Probe(options, display);
    XCloseDisplay(display);
    return status;
}
