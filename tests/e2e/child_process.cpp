/*
 * Starts and tracks child processes for the end-to-end tests through fork and execvp. The
 * constructor opens the output file and forks; the child rewires its standard streams, environment
 * and working directory, then execs. WaitFor polls waitpid and caches the decoded Ending, so later
 * WaitFor, Running and Stop calls return without waiting again. Stop escalates from SIGTERM to
 * SIGKILL, and the destructor calls it. RunCommand is a separate one-shot run that collects stdout
 * through a pipe until a deadline.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

// The sleep between waitpid polls, which bounds how late WaitFor notices an ending.
constexpr milliseconds kPollStep{5};
// How long Stop waits after SIGTERM before sending SIGKILL.
constexpr milliseconds kGraceAfterTerm{2000};

// For a signal, exited stays false and code holds the signal number. Any other status leaves the
// default Ending.
Ending Decode(int status)
{
    Ending ending;
    if (WIFEXITED(status)) {
        ending.exited = true;
        ending.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending.code = WTERMSIG(status);
        ending.coreDumped = WCOREDUMP(status);
    }
    return ending;
}

void ApplyEnv(const EnvChanges& env)
{
    for (const auto& [name, value] : env) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

// Runs in the forked child only: no allocation-heavy work after this point
// beyond building argv.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const ChildProcess::Options& options, int outFd)
{
    // The child is sent SIGKILL when its parent dies, so it cannot outlive the test process.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // In a new session and process group, signals sent to the test's terminal group do not reach
    // the child.
    setsid();
    dup2(outFd, STDOUT_FILENO);
    dup2(outFd, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    // Setting the descriptor flags to 0 clears FD_CLOEXEC, so these descriptors survive execvp,
    // while O_CLOEXEC ones such as outFd close.
    for (int fd : options.keepFds) {
        fcntl(fd, F_SETFD, 0);
    }
    ApplyEnv(options.env);
    // Exit code 126 marks a failed chdir, distinct from 127 for a failed exec, whose message goes
    // to the output file.
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "cannot run %s\n", args[0]);
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options)
{
    const std::string out = options.outputFile.empty() ? "/dev/null" : options.outputFile;
    // O_CLOEXEC closes this descriptor at exec. The dup2 copies on 1 and 2 stay open.
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0) throw std::runtime_error("cannot open " + out);
    pid_ = fork();
    if (pid_ == 0) ExecChild(argv, options, outFd);
    // The parent closes its copy before checking fork, so the descriptor is not leaked on the
    // throw.
    close(outFd);
    if (pid_ < 0) throw std::runtime_error("fork failed for " + argv.front());
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Running()
{
    // A zero timeout means a single waitpid with WNOHANG.
    return !WaitFor(milliseconds(0)).has_value();
}

std::optional<Ending> ChildProcess::WaitFor(milliseconds timeout)
{
    // A reaped pid cannot be waited on again, so the cached ending is returned. Without a child,
    // the result is nullopt.
    if (ending_ || pid_ <= 0) return ending_;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ending_ = Decode(status);
            return ending_;
        }
        // Any waitpid failure other than EINTR is recorded as a default Ending (exited false, code
        // 0).
        if (done < 0 && errno != EINTR) {
            ending_ = Ending{};
            return ending_;
        }
        // The deadline is checked after the first poll, so even a zero timeout polls once.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPollStep);
    }
}

void ChildProcess::Stop()
{
    if (pid_ <= 0 || ending_) return;
    kill(pid_, SIGTERM);
    if (WaitFor(kGraceAfterTerm)) return;
    kill(pid_, SIGKILL);
    // The result is ignored, and the child may still be unreaped after 10 s.
    WaitFor(milliseconds(10000));
}

CommandResult RunCommand(const std::vector<std::string>& argv, const EnvChanges& env, milliseconds timeout)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], STDOUT_FILENO);
        // Only stdout is captured; stdin and stderr go to /dev/null.
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDERR_FILENO);
        ApplyEnv(env);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // Closing the write end here lets read return 0 once the child's stdout closes.
    close(fds[1]);
    CommandResult result;
    const Clock::time_point deadline = Clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        // The remaining time is recomputed on each pass and becomes poll's millisecond timeout.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd watch{fds[0], POLLIN, 0};
        // On a timeout or poll error, the loop goes back to recheck the deadline.
        if (poll(&watch, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got > 0) {
            result.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    // Output may end before the child does. It is reaped until the deadline, then killed, with
    // exitCode left at -1.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    // A child ended by a signal keeps exitCode -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

bool ProcessExists(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    std::string line;
    std::getline(stat, line);
    // The state field follows the last ')', because the command name may itself contain ')'. For
    // "123 (sh) S ...", line[close + 2] is 'S'.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
