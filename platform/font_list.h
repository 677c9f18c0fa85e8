#pragma once

#include <thread>

namespace zentik {

// Reads the system's list of fonts on another thread. The first text drawn
// waits for that list, and reading it takes longer than creating the window.
// Needs the application object.
std::jthread StartReadingFontList();

}  // namespace zentik
