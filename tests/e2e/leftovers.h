#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// Processes that a finished program may have left running: those still in
// its session, and those, such as daemons that start a session of their own,
// whose environment holds the given entry ("NAME=value"). Each is named by its
// number and command line.
std::vector<std::string> ProcessesLeftBy(pid_t session, const std::string& environmentEntry);

// Every file and folder under a folder, as paths relative to it.
std::vector<std::string> FilesUnder(const std::string& folder);

}  // namespace e2e
