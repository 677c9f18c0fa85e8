#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

struct _XDisplay;

namespace e2e {

// An X window id.
using WindowId = unsigned long;

constexpr QSize kScreenSize{1280, 1024};

// The size hints a window gives the window manager, as far as the suite reads them.
struct SizeHints {
    std::optional<QSize> min;
    std::optional<QSize> max;
};

// A private X server (Xvfb on a free display number) with an optional window
// manager, and a client connection to it for reading the screen and windows.
class XSession {
public:
    // LateFrame: the suite's own manager, which shows a window's frame only
    // well after mapping the window inside it.
    enum class Manager { Absent, Openbox, Icewm, Fluxbox, LateFrame };

    // Fails with a message (std::runtime_error) when the server cannot start.
    XSession(Manager manager, const std::string& logDir, QSize screenSize = kScreenSize);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& DisplayName() const { return displayName_; }
    // What a program on this server needs in its environment.
    EnvChanges Environment() const;

    // Reads a rectangle of the screen as it is shown, in root coordinates.
    QImage Grab(const QRect& rect);
    QImage GrabScreen() { return Grab(QRect(QPoint(0, 0), screenSize_)); }
    QSize ScreenSize() const { return screenSize_; }

    // Top-level windows of a process that are mapped, found through _NET_WM_PID.
    std::vector<WindowId> VisibleWindowsOf(pid_t pid);
    QRect Geometry(WindowId window);  // outer rectangle in root coordinates
    std::optional<std::string> Utf8Property(WindowId window, const char* name);
    std::vector<long> CardinalProperty(WindowId window, const char* name);
    SizeHints NormalHints(WindowId window);
    // Whether the keyboard focus is on the window or on a window inside it.
    bool HoldsInputFocus(WindowId window);
    // Starts counting what the window's client draws over one point of the
    // window: the X server reports each rectangle it puts on screen there.
    void WatchDrawing(WindowId window, QPoint point);
    // How many drawings over the point the last Grab shows.
    long DrawnAtLastGrab() const { return drawnAtGrab_; }

    // Asks the window manager to close the window, as a pager or task bar does.
    void RequestClose(WindowId window);

    // xdotool with this server's display; returns its exit code.
    int Xdotool(const std::vector<std::string>& args);
    CommandResult XdotoolOutput(const std::vector<std::string>& args);

private:
    void StartServer(const std::string& logDir);
    void StartManager(Manager manager, const std::string& logDir);
    bool ManagerMapsWindows(Clock::time_point deadline);

    QSize screenSize_;
    std::string displayName_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> manager_;
    _XDisplay* display_ = nullptr;
    struct Shm;
    std::unique_ptr<Shm> shm_;
    // Drawings reported since the last grab, split by whether the server made
    // them before it read the grab.
    void CountDrawings(unsigned long grabSerial);
    int damageEventBase_ = -1;
    unsigned long damage_ = 0;
    QPoint watched_;
    long drawnAtGrab_ = 0;
    long drawnAfterGrab_ = 0;
};

}  // namespace e2e
