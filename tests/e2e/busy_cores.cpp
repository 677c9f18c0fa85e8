/*
 * Keeps all but one core spinning with shell busy loops, each held as a ChildProcess that is
 * stopped when the object dies.
 */
#include "busy_cores.h"

#include <algorithm>
#include <thread>

namespace e2e {

BusyCores::BusyCores()
{
    // A report of 0 cores counts as one core, which starts no loop. On n cores, n-1 loops start.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < cores; ++i) {
        loops_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"sh", "-c", "while :; do :; done"},
                                                        ChildProcess::Options{}));
    }
}

}  // namespace e2e
