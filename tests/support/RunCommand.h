#pragma once
// Runs a program to its end, standard input from /dev/null, and gives its exit code and what
// it wrote to standard output and standard error (merged, in the order written).
//
//   const tt_test::CommandResult r = tt_test::RunCommand({EXCHANGE_SIM_BINARY, "--help"});
//   EXPECT_EQ(r.exitCode, 0);
//
// A program that runs until it is ended is started, watched for a line it writes, and ended:
//
//   tt_test::StartedCommand run({TRADETERM_BINARY});
//   ASSERT_TRUE(run.WaitForLine("tradeterm: offline")) << run.Output();
//   const tt_test::CommandResult r = run.End(SIGTERM);

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tt_test {

struct CommandResult {
  int exitCode = -1; // 128 + the signal number when a signal ended the program
  std::string output;
};

// Starts `argv` with standard input from /dev/null and standard output and error into one
// pipe; gives the program's id and the pipe's reading end.
inline void SpawnWithOutput(const std::vector<std::string>& argv, pid_t& pid, int& output) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawned));
  }
  output = out[0];
}

// Waits for the program `pid` to end; its exit code, 128 + the signal number when a signal
// ended it.
inline int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline CommandResult RunCommand(const std::vector<std::string>& argv) {
  pid_t pid = -1;
  int output = -1;
  SpawnWithOutput(argv, pid, output);
  CommandResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(output, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0)
      result.output.append(buffer, size_t(got));
  close(output);
  result.exitCode = WaitForExit(pid);
  return result;
}

// A running program whose merged output is read as it comes. The destructor kills a program
// that was not ended.
class StartedCommand {
 public:
  explicit StartedCommand(const std::vector<std::string>& argv) {
    SpawnWithOutput(argv, fPid, fPipe);
  }
  ~StartedCommand() {
    if (fPid > 0)
      End(SIGKILL);
  }
  StartedCommand(const StartedCommand&) = delete;
  StartedCommand& operator=(const StartedCommand&) = delete;

  // Reads the output until the program has written the whole line `line`; false when its
  // output ends first or `ms` pass (a limit for a failing wait only).
  bool WaitForLine(const std::string& line, int ms = 60000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!HasLine(line)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (fPipe < 0 || left.count() <= 0)
        return false;
      pollfd ready{fPipe, POLLIN, 0};
      const int polled = poll(&ready, 1, int(left.count()));
      if (polled < 0 && errno != EINTR)
        return false;
      if (polled > 0 && !ReadSome())
        return false;
    }
    return true;
  }

  // Sends `signal` to the program unless it has ended already, waits for its end and gives
  // its exit code and the whole output.
  CommandResult End(int signal) {
    CommandResult result;
    if (fPid > 0) {
      kill(fPid, signal);
      result.exitCode = WaitForExit(fPid);
      fPid = -1;
    }
    // What the program wrote before it ended is in the pipe: read without waiting for the
    // pipe's end, which a child process of the program may still hold.
    if (fPipe >= 0) {
      fcntl(fPipe, F_SETFL, fcntl(fPipe, F_GETFL) | O_NONBLOCK);
      while (ReadSome()) {
      }
    }
    result.output = fOutput;
    return result;
  }

  const std::string& Output() const { return fOutput; }

 private:
  bool HasLine(const std::string& line) const {
    const std::string whole = line + '\n';
    return fOutput.starts_with(whole) || fOutput.find('\n' + whole) != std::string::npos;
  }
  // Appends what the pipe holds; false at its end (or nothing to read without waiting), when
  // the pipe is closed.
  bool ReadSome() {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fPipe, buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
      fOutput.append(buffer, size_t(got));
      return true;
    }
    close(fPipe);
    fPipe = -1;
    return false;
  }

  pid_t fPid = -1;
  int fPipe = -1;
  std::string fOutput;
};

} // namespace tt_test
