/*
 * Finds processes a finished program may have left behind by scanning the numeric entries of
 * /proc. A process is reported if getsid puts it in the given session, or if its environ, read as
 * NUL-separated strings, holds the exact entry. Each is given as its number and command line.
 * FilesUnder lists a folder recursively as relative paths.
 */
#include "leftovers.h"

#include "child_process.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {
namespace {

// A /proc file of NUL-separated strings.
std::vector<std::string> ProcStrings(pid_t pid, const char* name)
{
    // An unreadable file, such as another user's environ or that of a process that has just gone,
    // gives no strings.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> strings;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '\0');) strings.push_back(part);
    return strings;
}

std::string CommandLine(pid_t pid)
{
    std::string line;
    // Arguments are joined with spaces, so cmdline "xdotool\0key\0" becomes "xdotool key". Kernel
    // threads have an empty cmdline.
    for (const std::string& arg : ProcStrings(pid, "cmdline")) line += (line.empty() ? "" : " ") + arg;
    return line.empty() ? "(no command line)" : line;
}

}  // namespace

std::vector<std::string> ProcessesLeftBy(pid_t session, const std::string& environmentEntry)
{
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Skips non-numeric entries such as self.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (!ProcessExists(pid)) continue;
        const std::vector<std::string> environment = ProcStrings(pid, "environ");
        const bool inSession = getsid(pid) == session;
        const bool carries = std::find(environment.begin(), environment.end(), environmentEntry) != environment.end();
        if (inSession || carries) left.push_back(std::to_string(pid) + ": " + CommandLine(pid));
    }
    return left;
}

std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // If the folder cannot be opened, error is set and an empty list comes back instead of an
    // exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    return files;
}

}  // namespace e2e
