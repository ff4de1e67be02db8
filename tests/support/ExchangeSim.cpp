/*
 * Runs the exchange server as a child process and talks to it through two pipes, one text line at
 * a time. The constructor writes a configuration into a temporary folder, forks, and reads the
 * server's output until it says "ready", collecting the listeners on the way. Later commands go to
 * the child's standard input, and each waits for one answer line through the same ReadLine and its
 * buffer. Stop ends and reaps the child; Cleanup calls it before removing the folder.
 */
#include "tests/support/ExchangeSim.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tt_test {

std::string ExchangeSim::DataDir() {
  return EXCHANGE_SIM_DATA_DIR;
}

ExchangeSim::ExchangeSim(const ExchangeSimOptions& options) {
  // A server that has ended must not take the test down with SIGPIPE on the next command.
  signal(SIGPIPE, SIG_IGN);
  // A writable array, because mkdtemp replaces the X characters in place.
  char dirTemplate[] = "/tmp/exchange-sim-XXXXXX";
  if (!mkdtemp(dirTemplate))
    throw std::runtime_error("mkdtemp failed");
  fDir = dirTemplate;
  fLogPath = fDir + "/exchange-sim.log";
  const std::string configPath = fDir + "/test.conf";
  {
    // The inner block closes the stream, so the whole file is on disk before the server starts.
    std::ofstream config(configPath);
    config << "include " << (options.config.empty() ? DataDir() + "/demo.conf" : options.config)
           << "\n";
    if (options.listen.empty())
      config << "# listeners of this test only\n";
    if (options.tls) {
      config << "tls-generate " << fDir << "\n";
      fCaPath = fDir + "/ca.pem";
      fServerCertPath = fDir + "/server.pem";
    }
    if (options.gost)
      config << "gost-generate " << fDir << "\n";
    for (const std::string& line : options.extraConfig)
      config << line << "\n";
  }
  std::vector<std::string> args = {EXCHANGE_SIM_BINARY, "--config", configPath, "--log", fLogPath};
  for (const std::string& l : options.listen) {
    args.push_back("--listen");
    args.push_back(l);
  }

  // Built before fork(): the child of a threaded process must not allocate.
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until execv.
  argv.reserve(args.size() + 1);
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2], out[2];
  // Close-on-exec, so that servers started later do not hold this one's pipes open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  fPid = fork();
  if (fPid < 0)
    throw std::runtime_error("fork failed");
  if (fPid == 0) {
    // A test that dies without its destructor takes its server along.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The copies made by dup2 do not inherit close-on-exec, so they survive execv while the
    // original pipe ends do not.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stream buffers inherited from the test. The parent notices
    // a failed execv as the end of the pipe.
    _exit(127);
  }
  close(in[0]);
  // While the parent held this write end, a dead server would never show as end of file in
  // ReadLine.
  close(out[1]);
  fToServer = in[1];
  fFromServer = out[0];

  // The base configuration's listeners are replaced on the command line; with none
  // given there, "listen" lines of extraConfig are added to the base's.
  try {
    while (true) {
      const std::string line = ReadLine(20000);
      if (line == "ready")
        break;
      if (line.rfind("listening ", 0) == 0) {
        const std::string address = line.substr(10);
        const size_t colon = address.rfind(':');
        fListeners.push_back(Listener{address.substr(0, colon),
                                      static_cast<uint16_t>(std::stoi(address.substr(colon + 1)))});
      }
    }
    if (options.gost)
      WriteGostClientStore();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the child and the
    // folder are disposed of here.
    Cleanup();
    throw;
  }
}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())))
    throw std::runtime_error("cannot write " + path);
}

} // namespace

void ExchangeSim::WriteGostClientStore() {
  fGostCaPath = fDir + "/gost-ca.pem";
  fGostServerCertPath = fDir + "/gost-server.pem";
  fGostClientCertPath = fDir + "/gost-client.pem";
  fGostClientKeyPath = fDir + "/gost-client.key";
  fGostClientStore = fDir + "/gost-client";
  std::filesystem::create_directories(fGostClientStore);
  WriteAll(fGostClientStore + "/local.pse",
           ReadAll(fGostClientCertPath) + ReadAll(fGostClientKeyPath));
  // The file contains the private key, so access is narrowed to its owner.
  std::filesystem::permissions(fGostClientStore + "/local.pse",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::owner_write);
  WriteAll(fGostClientStore + "/local.gdbm", ReadAll(fGostCaPath));
}

ExchangeSim::~ExchangeSim() {
  Cleanup();
}

void ExchangeSim::Cleanup() {
  Stop();
  // The error_code overload reports failures without throwing, which matters in the destructor and
  // while another exception is being handled.
  std::error_code ignored;
  std::filesystem::remove_all(fDir, ignored);
}

// Serves a buffered line first and reads more when none is complete. If one read brings "listening
// ...\nready\n", the first call returns the first line and the next returns "ready" without
// polling. The timeout applies to each poll, not to the whole call.
std::string ExchangeSim::ReadLine(int timeoutMs) {
  while (true) {
    const size_t end = fBuffered.find('\n');
    if (end != std::string::npos) {
      std::string line = fBuffered.substr(0, end);
      fBuffered.erase(0, end + 1);
      return line;
    }
    pollfd p{fFromServer, POLLIN, 0};
    const int rc = poll(&p, 1, timeoutMs);
    if (rc < 0 && errno == EINTR)
      continue;
    if (rc <= 0)
      throw std::runtime_error("exchange-sim did not answer in time; see its log " + fLogPath);
    char chunk[1024];
    const ssize_t got = read(fFromServer, chunk, sizeof chunk);
    // Zero means the server closed its output, normally by ending.
    if (got <= 0)
      throw std::runtime_error("exchange-sim ended; see its log " + fLogPath);
    fBuffered.append(chunk, static_cast<size_t>(got));
  }
}

std::string ExchangeSim::Command(const std::string& line) {
  const std::string text = line + "\n";
  // After Stop the descriptor is -1, so the write fails and a late command throws.
  if (write(fToServer, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot talk to exchange-sim");
  std::string answer = ReadLine(10000);
  if (answer != "ok")
    throw std::runtime_error("exchange-sim: " + answer);
  return answer;
}

void ExchangeSim::Fault(const std::string& spec) {
  Command("fault " + spec);
}

void ExchangeSim::ClearFaults() {
  Command("clear-faults");
}

void ExchangeSim::Stream(double ordersPerSecond) {
  // to_string writes six decimals: 2.5 goes out as "2.500000".
  Command("stream " + std::to_string(ordersPerSecond));
}

int ExchangeSim::Stop() {
  // Makes a repeated call harmless, as when the destructor follows an explicit Stop; the later
  // call returns 0, not the earlier status.
  if (fPid <= 0)
    return 0;
  kill(fPid, SIGTERM);
  // A server that does not stop within ten seconds is killed (and reported as such).
  int status = 0;
  pid_t done = 0;
  // Up to 1000 polls 10 ms apart; waitpid gives 0 while the child still runs.
  for (int waited = 0; waited < 1000 && (done = waitpid(fPid, &status, WNOHANG)) == 0; ++waited)
    usleep(10000);
  if (done == 0) {
    kill(fPid, SIGKILL);
    waitpid(fPid, &status, 0);
  }
  // Forgets the reaped process, since the system may give its number to another one.
  fPid = -1;
  close(fToServer);
  close(fFromServer);
  fToServer = fFromServer = -1;
  // Death by a signal is reported the shell's way: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace tt_test
