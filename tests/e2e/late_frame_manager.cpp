// A window manager that puts a new window inside a frame, maps the window,
// offers it the focus, and maps the frame only a while later. Real managers
// sometimes do the same in a few milliseconds; here the wait is long enough
// that a client drawing before it can be seen does so every time.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
// How long a framed window waits with its frame unmapped. Manage stamps frameDue with now plus
// this, so a window managed at time t is shown on the first loop pass at or after t + 300 ms.
constexpr std::chrono::milliseconds kFrameDelay{300};

// Set once in main before any other function runs, then read by every helper.
Display* display = nullptr;
Window root = 0;

// A managed window's state: frame is the parent made for it in Manage, frameDue is when that frame
// is to be mapped, and framed becomes true once ShowFrame has run, so neither the main loop nor
// MillisecondsToNextFrame looks at it again.
struct Client {
    Window frame = 0;
    Clock::time_point frameDue;
    bool framed = false;
};
// Keyed by the client's window, not its frame. Manage adds an entry and Forget erases it when the
// window is destroyed.
std::map<Window, Client> clients;

bool anotherManager = false;
// Only one client may select SubstructureRedirectMask on the root. A second one is refused with an
// error on the XSelectInput request, which sets the flag that main checks. Returning 0 makes every
// other error harmless here.
int NoteRedirectRefused(Display*, XErrorEvent* error)
{
    if (error->request_code == 2) anotherManager = true;  // ChangeWindowAttributes
    return 0;
}

Atom Intern(const char* name)
{
    return XInternAtom(display, name, False);
}

// Creates the EWMH check window: root names it, it names itself and carries the manager's name,
// and _NET_SUPPORTED lists both hints.
void Announce()
{
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    XChangeProperty(display, root, Intern("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(display, check, Intern("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    // sizeof name - 1 leaves out the terminating NUL.
    const char name[] = "late-frame";
    XChangeProperty(display, check, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    // Clients then ask for the focus instead of taking it.
    const Atom supported[] = {Intern("_NET_ACTIVE_WINDOW"), Intern("_NET_SUPPORTING_WM_CHECK")};
    XChangeProperty(display, root, Intern("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
}

// Sends WM_TAKE_FOCUS only to a window that lists it in WM_PROTOCOLS. Any other window gets the
// focus only later, from ShowFrame.
void OfferFocus(Window window)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool takesFocus = false;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i) takesFocus = takesFocus || protocols[i] == Intern("WM_TAKE_FOCUS");
        XFree(protocols);
    }
    if (!takesFocus) return;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = Intern("WM_PROTOCOLS");
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(Intern("WM_TAKE_FOCUS"));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
}

// The frame takes the window's place and size, and the window sits at 0,0 inside it. The window is
// mapped while the frame is not, so it counts as mapped but cannot be seen until ShowFrame.
void Manage(Window window)
{
    XWindowAttributes attributes{};
    // A window whose attributes cannot be read is neither framed nor mapped.
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    const Window frame = XCreateSimpleWindow(display, root, attributes.x, attributes.y,
                                             static_cast<unsigned>(attributes.width),
                                             static_cast<unsigned>(attributes.height), 0, 0, 0);
    // Once the window is reparented, the root's SubstructureNotifyMask no longer reports it, so
    // its own StructureNotifyMask is what brings its DestroyNotify to Forget.
    XSelectInput(display, window, StructureNotifyMask);
    XReparentWindow(display, window, frame, 0, 0);
    XMapWindow(display, window);
    OfferFocus(window);
    clients[window] = {frame, Clock::now() + kFrameDelay, false};
}

// The focus is set only here, because X refuses input focus for a window that is not viewable, and
// it is not viewable until its frame is mapped.
void ShowFrame(Window window, Client& client)
{
    client.framed = true;
    XMapWindow(display, client.frame);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XChangeProperty(display, root, Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
}

// A request from an unmanaged window passes straight through. For a managed one, the place goes to
// the frame and the size goes to both. For example, x=100, y=50, width=640 moves the frame to
// 100,50 and makes the frame and the window 640 wide.
void Configure(const XConfigureRequestEvent& request)
{
    XWindowChanges changes{};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    const auto managed = clients.find(request.window);
    if (managed == clients.end()) {
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
        return;
    }
    // The frame takes the place, the window inside it the size.
    const unsigned place = static_cast<unsigned>(request.value_mask) & (CWX | CWY);
    const unsigned size = static_cast<unsigned>(request.value_mask) & (CWWidth | CWHeight);
    if (place != 0U) XConfigureWindow(display, managed->second.frame, place, &changes);
    if (size != 0U) {
        XConfigureWindow(display, managed->second.frame, size, &changes);
        XConfigureWindow(display, request.window, size, &changes);
    }
}

// Windows that are not clients, such as frames whose own DestroyNotify arrives after
// XDestroyWindow, are ignored.
void Forget(Window window)
{
    const auto managed = clients.find(window);
    if (managed == clients.end()) return;
    XDestroyWindow(display, managed->second.frame);
    clients.erase(managed);
}

// Returns the shortest wait until an unframed client is due, never below 0, or -1 when none is
// waiting, so that poll then blocks until the server sends something.
int MillisecondsToNextFrame()
{
    int wait = -1;
    for (const auto& [window, client] : clients) {
        if (client.framed) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(client.frameDue - Clock::now());
        const int ms = left.count() < 0 ? 0 : static_cast<int>(left.count());
        if (wait < 0 || ms < wait) wait = ms;
    }
    return wait;
}

}  // namespace

int main()
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "late-frame: cannot open the display\n");
        return 1;
    }
    root = DefaultRootWindow(display);
    // The handler is installed first, and XSync makes the server handle the redirect request and
    // deliver any error before anotherManager is checked.
    XSetErrorHandler(NoteRedirectRefused);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (anotherManager) {
        std::fprintf(stderr, "late-frame: another window manager is running\n");
        return 1;
    }
    Announce();
    XFlush(display);

    for (;;) {
        // XPending also drains events that Xlib has already read into its queue, which poll on the
        // socket would not report.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case MapRequest:
                // A first map request frames the window. A later one for a known window, for
                // example after it unmapped itself, just maps it again.
                if (clients.count(event.xmaprequest.window) == 0) {
                    Manage(event.xmaprequest.window);
                } else {
                    XMapWindow(display, event.xmaprequest.window);
                }
                break;
            case ConfigureRequest: Configure(event.xconfigurerequest); break;
            case DestroyNotify: Forget(event.xdestroywindow.window); break;
            default: break;
            }
        }
        for (auto& [window, client] : clients) {
            if (!client.framed && Clock::now() >= client.frameDue) ShowFrame(window, client);
        }
        // Requests are flushed before poll blocks, so the frames just mapped reach the server now.
        XFlush(display);
        pollfd watch{ConnectionNumber(display), POLLIN, 0};
        // Wakes on new input from the server or when the next frame is due.
        poll(&watch, 1, MillisecondsToNextFrame());
    }
}
