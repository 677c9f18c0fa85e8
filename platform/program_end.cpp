#include "platform/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace zentik {

void EndProgram()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace zentik
