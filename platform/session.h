#pragma once

namespace zentik {

// What the program needs of the desktop session around Qt's own start.

// Before the application object exists: ends the program with one line on
// stderr when no display is named; takes over Qt's messages, so that a window
// system that cannot come up is reported plainly; prefers X11 where both it
// and Wayland are offered; and keeps Qt from having a message bus launched.
void PrepareSession();

// Once the application object exists: the window system is up, and platform
// messages held back until now are passed on.
void SessionIsUp();

}  // namespace zentik
