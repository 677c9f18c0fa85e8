#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How a finished child ended.
struct Ending {
    bool exited = false;  // false: killed by a signal
    int code = 0;         // exit status, or the signal number
    bool coreDumped = false;
};

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A process started by the suite. It dies with the test process, and the
// destructor ends it if it is still running, so nothing outlives a test.
class ChildProcess {
public:
    struct Options {
        EnvChanges env;
        std::string workingDir;
        std::string outputFile;      // stdout and stderr go here; empty: /dev/null
        std::vector<int> keepFds;    // descriptors the child inherits
    };

    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits until the child has ended or the deadline passes.
    std::optional<Ending> WaitFor(milliseconds timeout);
    // SIGTERM, then SIGKILL if it lingers; reaps it.
    void Stop();

private:
    pid_t pid_ = -1;
    std::optional<Ending> ending_;
};

// Runs a short command to its end and returns its standard output; the
// command is killed at the deadline. exitCode is -1 when it did not exit.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult RunCommand(const std::vector<std::string>& argv, const EnvChanges& env,
                         milliseconds timeout = milliseconds(10000));

// True when a process with this id exists (a zombie counts as gone).
bool ProcessExists(pid_t pid);

std::string ReadFile(const std::string& path);

}  // namespace e2e
