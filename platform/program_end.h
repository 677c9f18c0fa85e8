#pragma once

namespace zentik {

// Ends the process at once, from wherever it is called: no further code of the
// program runs, pending events are dropped, and the window goes with the process.
[[noreturn]] void EndProgram();

// Ends the process at once with a failure status, after saying why in one
// line on stderr.
[[noreturn]] void EndProgramWithError(const char* why);

}  // namespace zentik
