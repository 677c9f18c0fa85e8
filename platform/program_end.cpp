/*
 * Flushes every stdio output stream, then calls _Exit. Destructors and atexit handlers never run.
 */
#include "platform/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace zentik {

void EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

void EndProgramWithError(const char* why)
{
    std::fflush(nullptr);
    std::fprintf(stderr, "zentik: %s\n", why);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace zentik
