/*
 * Starts a private Xvfb server on a display number the server picks itself, optionally starts a
 * window manager on it, and keeps one client connection for inspecting the screen and its windows.
 * The constructor runs StartServer, which reads the display number back through a pipe, connects,
 * and tries to set up a shared memory segment the size of the whole screen. It then runs
 * StartManager, which waits until the manager both announces itself and actually maps a probe
 * window. Grab reads pixels through the shared segment when it is attached, and with XGetImage
 * otherwise; once WatchDrawing has created a damage object, Grab also drains pending events and
 * counts drawings over the watched point relative to the grab's request serial. The destructor
 * frees the damage object, the shared memory and the connection, then destroys the manager's
 * ChildProcess and after it the server's.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

// Both waits give up after twenty seconds; the server's wait also ends early if Xvfb exits, and
// the manager's if the manager exits.
constexpr milliseconds kServerStartLimit{20000};
constexpr milliseconds kManagerStartLimit{20000};

// Requests on windows that vanish meanwhile are expected; never abort on them.
int IgnoreXError(Display*, XErrorEvent*)
{
    // Xlib ignores the handler's return value, and because this handler does not exit, a request
    // on a vanished window just fails, e.g. XGetWindowAttributes returns zero.
    return 0;
}

// Reads the display number that Xvfb writes once it accepts connections.
std::optional<int> ReadDisplayNumber(int fd, ChildProcess& server)
{
    // Text accumulates across reads because the number may arrive in pieces; it counts as complete
    // once a newline has arrived.
    std::string text;
    const Clock::time_point deadline = Clock::now() + kServerStartLimit;
    while (Clock::now() < deadline && server.Running()) {
        pollfd watch{fd, POLLIN, 0};
        // Polls in 50 ms slices so the loop re-checks the deadline and whether Xvfb still runs; a
        // timeout or a poll error just tries again.
        if (poll(&watch, 1, 50) <= 0) continue;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // Zero means end of file: Xvfb closed or lost the write end without sending a full line.
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // std::stoi reads the leading digits, so "1\n" gives display 1; anything after the newline
        // is ignored.
        if (text.find('\n') != std::string::npos) return std::stoi(text);
    }
    return std::nullopt;
}

}  // namespace

// attached is true only when both shmat and XShmAttach succeeded, while shmaddr stays non-null
// whenever the segment is mapped in this process, even if the server refused it.
struct XSession::Shm {
    XShmSegmentInfo info{};
    bool attached = false;
};

XSession::XSession(Manager manager, const std::string& logDir, QSize screenSize) : screenSize_(screenSize)
{
    // Installed before any connection exists, so it covers every request this object sends.
    XSetErrorHandler(IgnoreXError);
    StartServer(logDir);
    // The server remaps the keyboard when keys first come from xdotool. A
    // manager that sees this drops and renews its key grabs, and a shortcut
    // arriving in between would reach the program instead: so switch now.
    Xdotool({"key", "Shift_L"});
    // With Absent the session stays a bare server; StartManager would also just return for it.
    if (manager != Manager::Absent) StartManager(manager, logDir);
}

XSession::~XSession()
{
    // Server-side resources are released while the connection is still open; the XSync after
    // XShmDetach makes the server drop the segment before the connection closes.
    if (display_ != nullptr) {
        if (damage_ != 0) XDamageDestroy(display_, damage_);
        if (shm_ && shm_->attached) {
            XShmDetach(display_, &shm_->info);
            XSync(display_, False);
        }
        XCloseDisplay(display_);
    }
    // Runs even when XShmAttach failed, because the segment was still mapped here; it was marked
    // for removal in StartServer, so the last detach frees it.
    if (shm_ && shm_->info.shmaddr != nullptr) shmdt(shm_->info.shmaddr);
    // The manager is destroyed while its display still exists, and the server last.
    manager_.reset();
    server_.reset();
}

void XSession::StartServer(const std::string& logDir)
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs started later; the write end is named in keepFds,
    // and -displayfd tells Xvfb to write the display number it picked to that descriptor.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
    const std::string log = logDir + "/xvfb.log";
    // Screen spec is WIDTHxHEIGHTxDEPTH, e.g. "1280x1024x24" for kScreenSize.
    const std::string screen = std::to_string(screenSize_.width()) + "x" + std::to_string(screenSize_.height()) + "x24";
    ChildProcess::Options options;
    options.outputFile = log;
    options.keepFds = {fds[1]};
    try {
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                     screen},
            options);
    } catch (const std::exception&) {
        // A failed launch closes both pipe ends before rethrowing, so no descriptor is left open.
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    // The parent's copy of the write end must go, or read would never see end of file when Xvfb
    // dies without writing.
    close(fds[1]);
    const std::optional<int> number = ReadDisplayNumber(fds[0], *server_);
    close(fds[0]);
    if (!number) {
        // Stops Xvfb if it is still up, so a timed-out start leaves no server behind; the message
        // carries its log.
        server_->Stop();
        throw std::runtime_error("Xvfb could not start (is the xvfb package installed?); its output:\n" +
                                 ReadFile(log));
    }
    // e.g. display number 3 gives ":3".
    displayName_ = ':';
    displayName_ += std::to_string(*number);
    display_ = XOpenDisplay(displayName_.c_str());
    if (display_ == nullptr) throw std::runtime_error("cannot connect to the new X server " + displayName_);

    // shm_ exists even without the extension, so Grab and the destructor test attached and shmaddr
    // without a null check.
    shm_ = std::make_unique<Shm>();
    if (XShmQueryExtension(display_)) {
        // Sized for the whole screen at 4 bytes a pixel, the layout Grab reads, so any rectangle
        // clipped to the screen fits.
        const std::size_t bytes = static_cast<std::size_t>(screenSize_.width()) * screenSize_.height() * 4;
        shm_->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shm_->info.shmid >= 0) {
            shm_->info.shmaddr = static_cast<char*>(shmat(shm_->info.shmid, nullptr, 0));
            shm_->info.readOnly = False;
            // The && short circuit skips XShmAttach when shmat failed and returned (char*)-1.
            shm_->attached = shm_->info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_->info);
            // Makes the server process the attach before the segment is marked for removal on the
            // next line.
            XSync(display_, False);
            // Once marked, the segment is freed as soon as both this process and the server have
            // detached it, also when either exits without cleaning up.
            shmctl(shm_->info.shmid, IPC_RMID, nullptr);
            // A failed shmat is recorded as null, which the destructor reads as nothing to detach.
            if (shm_->info.shmaddr == reinterpret_cast<char*>(-1)) shm_->info.shmaddr = nullptr;
        }
    }
}

void XSession::StartManager(Manager manager, const std::string& logDir)
{
    std::vector<std::string> command;
    switch (manager) {
    case Manager::Openbox: command = {"openbox", "--sm-disable"}; break;
    case Manager::Icewm: command = {"icewm"}; break;
    case Manager::Fluxbox: command = {"fluxbox"}; break;
    case Manager::LateFrame: command = {E2E_LATE_FRAME_MANAGER}; break;
    case Manager::Absent: return;
    }
    ChildProcess::Options options;
    // The manager gets the same display variables as any program on this server, plus its own HOME
    // below logDir.
    options.env = Environment();
    // Some managers write their settings into the home folder on first start.
    const std::string home = logDir + "/manager-home";
    std::filesystem::create_directories(home);
    options.env["HOME"] = home;
    // The log is named after the executable's file name, so a command given as a path, e.g.
    // /x/y/frame-manager, logs to frame-manager.log.
    const std::string name = std::filesystem::path(command.front()).filename().string();
    options.outputFile = logDir + "/" + name + ".log";
    manager_ = std::make_unique<ChildProcess>(command, options);
    const Window root = DefaultRootWindow(display_);
    const Clock::time_point deadline = Clock::now() + kManagerStartLimit;
    while (Clock::now() < deadline) {
        // The root property only shows that a manager has announced itself; the probe shows that
        // it handles map requests. ManagerMapsWindows returns false only after the deadline or
        // once the manager has exited, so either way the checks that follow end the loop.
        if (!CardinalProperty(root, "_NET_SUPPORTING_WM_CHECK").empty() && ManagerMapsWindows(deadline)) return;
        // A manager that exits early fails at once instead of after the full wait.
        if (!manager_->Running()) break;
        std::this_thread::sleep_for(milliseconds(20));
    }
    // Reached on timeout or after the manager exited; the message carries the manager's log.
    throw std::runtime_error(name + " did not take over the display; its output:\n" +
                             ReadFile(options.outputFile));
}

bool XSession::ManagerMapsWindows(Clock::time_point deadline)
{
    // A manager announces itself before it handles map requests, and openbox
    // drops a request that comes in between: the window would stay unmapped
    // for good. So map a probe of our own until the manager shows it.
    const Window root = DefaultRootWindow(display_);
    // An 8x8 window at the origin is enough to see whether map requests get through.
    const Window probe = XCreateSimpleWindow(display_, root, 0, 0, 8, 8, 0, 0, 0);
    bool shown = false;
    while (!shown && Clock::now() < deadline && manager_->Running()) {
        // Repeated every 250 ms in case the manager dropped the previous request; mapping an
        // already mapped window has no effect in X.
        XMapWindow(display_, probe);
        XSync(display_, False);
        const Clock::time_point retry = Clock::now() + milliseconds(250);
        while (!shown && Clock::now() < retry) {
            XWindowAttributes attributes{};
            // IsViewable needs the window and all its ancestors mapped, so under a reparenting
            // manager this also waits for the frame.
            shown = XGetWindowAttributes(display_, probe, &attributes) && attributes.map_state == IsViewable;
            if (!shown) std::this_thread::sleep_for(milliseconds(10));
        }
    }
    // The probe is destroyed whatever the outcome, and XSync sends that out before the caller goes
    // on.
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return shown;
}

EnvChanges XSession::Environment() const
{
    // Only DISPLAY gets a value, this server's ":N"; the Wayland, Qt platform and X authority
    // entries are paired with std::nullopt instead of a value.
    return {{"DISPLAY", displayName_},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XAUTHORITY", std::nullopt}};
}

QImage XSession::Grab(const QRect& wanted)
{
    // Clipping keeps the request inside the root window and inside the shared segment, e.g.
    // (1200,1000,200,100) on 1280x1024 becomes (1200,1000,80,24).
    const QRect rect = wanted.intersected(QRect(QPoint(0, 0), screenSize_));
    const Window root = DefaultRootWindow(display_);
    // Serial of the next request, the image request below; CountDrawings splits damage events at
    // it.
    const unsigned long serial = NextRequest(display_);
    XImage* image = nullptr;
    if (shm_->attached) {
        // XShmCreateImage sends no request; it only describes the segment as an image of the
        // clipped size, which XShmGetImage then fills.
        image = XShmCreateImage(display_, DefaultVisual(display_, 0), 24, ZPixmap, shm_->info.shmaddr, &shm_->info,
                                static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()));
        if (image != nullptr && !XShmGetImage(display_, root, image, rect.x(), rect.y(), AllPlanes)) {
            // data points into the shared segment, which XDestroyImage must not free, so it is
            // unhooked first.
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
    } else {
        image = XGetImage(display_, root, rect.x(), rect.y(), static_cast<unsigned>(rect.width()),
                          static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    }
    // A failed grab gives a null QImage and leaves the drawing counts as they were.
    if (image == nullptr) return {};
    if (damage_ != 0) {
        // XSync brings in every damage event the server made up to the grab, so CountDrawings sees
        // them all before splitting by serial.
        XSync(display_, False);
        CountDrawings(serial);
    }
    QImage result(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
        auto* to = reinterpret_cast<quint32*>(result.scanLine(y));
        // Or-ing in 0xff000000 sets the unused top byte to an opaque alpha, as Format_RGB32
        // expects.
        for (int x = 0; x < rect.width(); ++x) to[x] = from[x] | 0xff000000u;
    }
    // Same reason as above: the shared segment must outlive the image.
    if (shm_->attached) image->data = nullptr;
    XDestroyImage(image);
    return result;
}

std::vector<Window> XSession::VisibleWindowsOf(pid_t pid)
{
    // A window manager's frame may hold the window a level or two further down.
    constexpr int kFrameDepth = 3;
    std::vector<Window> found;
    // Depth-first walk from the root with an explicit stack; each entry carries its depth below
    // the root.
    std::vector<std::pair<Window, int>> pending{{DefaultRootWindow(display_), 0}};
    while (!pending.empty()) {
        const auto [window, depth] = pending.back();
        pending.pop_back();
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // A window that vanished since it was listed fails here and is skipped; the error handler
        // absorbs the X error.
        if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) continue;
        for (unsigned i = 0; i < count; ++i) {
            const Window child = children[i];
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display_, child, &attributes) || attributes.map_state != IsViewable) continue;
            // A window without _NET_WM_PID yields an empty vector and is searched further down
            // instead.
            const std::vector<long> owner = CardinalProperty(child, "_NET_WM_PID");
            // A matching window is collected but not descended into, so nothing below it is
            // reported.
            if (!owner.empty() && owner.front() == pid) {
                found.push_back(child);
            } else if (depth < kFrameDepth) {
                pending.push_back({child, depth + 1});
            }
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

QRect XSession::Geometry(Window window)
{
    XWindowAttributes attributes{};
    // A vanished window gives an empty QRect.
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's own origin into root coordinates accounts for every frame it is
    // reparented into.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

std::optional<std::string> XSession::Utf8Property(Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // The length is counted in 32-bit units, so at most 16384 bytes are read and a longer value
    // comes back cut short.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 4096, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    // Only 8-bit UTF8_STRING or STRING data counts, with items as its byte count; any other type
    // or format gives nullopt.
    if (format == 8 && (type == utf8 || type == XA_STRING)) text = std::string(reinterpret_cast<char*>(data), items);
    XFree(data);
    return text;
}

std::vector<long> XSession::CardinalProperty(Window window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Reads at most 64 values.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 64, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) != Success ||
        data == nullptr) {
        return values;
    }
    if (format == 32) {
        // Xlib hands format-32 data back as one long per item, even where long is 64 bits, so it
        // is read as long.
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + items);
    }
    XFree(data);
    return values;
}

SizeHints XSession::NormalHints(Window window)
{
    XSizeHints hints{};
    long supplied = 0;
    SizeHints result;
    // Without WM_NORMAL_HINTS both fields stay empty; each is set only if its flag is, e.g. a
    // maximum alone leaves min empty.
    if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return result;
    if (hints.flags & PMinSize) result.min = QSize(hints.min_width, hints.min_height);
    if (hints.flags & PMaxSize) result.max = QSize(hints.max_width, hints.max_height);
    return result;
}

bool XSession::HoldsInputFocus(Window window)
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    const Window root = DefaultRootWindow(display_);
    // Walks up from the focus window through its parents; reaching the root, or focus set to None
    // or PointerRoot, means the window does not hold it.
    while (focus != None && focus != PointerRoot && focus != root) {
        if (focus == window) return true;
        Window rootReturn = 0;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        // A window that vanishes mid-walk ends the search as not focused.
        if (!XQueryTree(display_, focus, &rootReturn, &parent, &children, &count)) return false;
        // Only the parent is needed; the child list is freed at once.
        if (children != nullptr) XFree(children);
        focus = parent;
    }
    return false;
}

void XSession::WatchDrawing(WindowId window, QPoint point)
{
    int errorBase = 0;
    // Fills damageEventBase_, which CountDrawings needs to recognise damage notifications among
    // other events.
    if (!XDamageQueryExtension(display_, &damageEventBase_, &errorBase)) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    watched_ = point;
    // Raw rectangles report each drawn area separately rather than merging them, so each drawing
    // over the point gives its own event.
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    // The damage object exists on the server before the caller starts drawing, so no early drawing
    // goes uncounted.
    XSync(display_, False);
}

void XSession::CountDrawings(unsigned long grabSerial)
{
    // Drawings made after the previous grab's request are on screen by now, so they join this
    // grab's count; e.g. 2 at and 1 after the last grab, then 3 more before this one, gives 6.
    drawnAtGrab_ += drawnAfterGrab_;
    drawnAfterGrab_ = 0;
    // Drains only events already received, which Grab's XSync makes complete up to the grab;
    // events of other kinds are taken off the queue and dropped.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != damageEventBase_ + XDamageNotify) continue;
        const auto& drawn = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // Only rectangles from this damage object that contain the watched point count;
        // QRect::contains includes the edges.
        if (drawn.damage != damage_ ||
            !QRect(drawn.area.x, drawn.area.y, drawn.area.width, drawn.area.height).contains(watched_)) {
            continue;
        }
        // An event carries the number of our last request the server had read.
        if (drawn.serial < grabSerial) {
            ++drawnAtGrab_;
        } else {
            ++drawnAfterGrab_;
        }
    }
}

void XSession::RequestClose(Window window)
{
    XEvent event{};
    // Sent to the root with the substructure masks, which is how a manager receives
    // _NET_CLOSE_WINDOW; the target window is named in the event.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // the request comes from a pager or task bar
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    // Flushes without waiting for the manager to act on the request.
    XFlush(display_);
}

int XSession::Xdotool(const std::vector<std::string>& args)
{
    // The command's output is dropped; only the exit code is returned.
    return XdotoolOutput(args).exitCode;
}

CommandResult XSession::XdotoolOutput(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Runs with this session's Environment, so xdotool acts on this server whatever DISPLAY the
    // test process has.
    return RunCommand(argv, Environment());
}

}  // namespace e2e
