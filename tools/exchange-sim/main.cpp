// exchange-sim --config FILE [--listen HOST:PORT ...] [--log FILE]   (--help: the options)
//
// Each --listen replaces the configuration's listeners; its argument may carry the options
// of a "listen" line after the address ("127.0.0.2:0 up=1 clients=40", "127.0.0.3:0 silent").
// Prints "listening HOST:PORT" for every listener (with the port taken when 0 was given)
// and then "ready". Control lines on standard input ("fault ...", "clear-faults", "ping")
// are answered with "ok" or "error: ..." on standard output. SIGTERM and SIGINT stop it.

#include "tools/exchange-sim/SimServer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(signalPipe[1], &byte, 1);
}

constexpr const char* kUsage =
    "usage: exchange-sim --config FILE [--listen \"HOST:PORT [options]\" ...] [--log FILE]\n"
    "                    [--stream RATE]\n"
    "\n"
    "The local exchange: an access server on loopback addresses with a small currency\n"
    "market (tools/exchange-sim/README.md describes the configuration and the faults).\n"
    "\n"
    "  --config FILE   the configuration, e.g. tools/exchange-sim/data/demo.conf, or fx.conf\n"
    "                  for the currency market of both engines\n"
    "  --listen ADDR   a listener instead of the configuration's (repeatable); port 0 takes\n"
    "                  a free port; options of a \"listen\" line may follow the address\n"
    "  --log FILE      append one line per connection event, request and reply\n"
    "  --stream RATE   other traders' orders per second (the configuration's stream-user)\n"
    "  --help          show this text\n"
    "\n"
    "Prints \"listening HOST:PORT\" per listener, then \"ready\"; SIGTERM or SIGINT stops it.\n"
    "Commands on standard input: fault ..., clear-faults, stream RATE (orders per second of\n"
    "other traders; 0 stops them), ping.\n"
    "Exit codes: 0 stopped, 1 failed, 2 the command line is wrong.\n";

int Wrong(const std::string& text) {
  std::cerr << "exchange-sim: " << text << "\nrun 'exchange-sim --help' for the options\n";
  return 2;
}

// Empty when `path` names a file this process can open; the reason otherwise.
std::string UnreadableReason(const std::string& path) {
  std::ifstream file(path);
  if (!file)
    return std::strerror(errno);
  return std::filesystem::is_directory(path) ? std::strerror(EISDIR) : std::string();
}

} // namespace

int main(int argc, char** argv) {
  std::string configPath, logPath, streamRate;
  std::vector<exsim::ListenerConfig> listeners;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        std::cout << kUsage;
        return 0;
      }
      if (arg != "--config" && arg != "--log" && arg != "--listen" && arg != "--stream")
        return Wrong("unknown option '" + arg + "'");
      if (i + 1 >= argc)
        return Wrong("option " + arg + " needs a value");
      if (arg == "--config")
        configPath = argv[++i];
      else if (arg == "--log")
        logPath = argv[++i];
      else if (arg == "--stream")
        streamRate = argv[++i];
      else {
        // "HOST:PORT" optionally followed by the listener options of a "listen" line.
        const std::string value = argv[++i];
        std::vector<std::string> words = exsim::SplitWords(value);
        words.insert(words.begin(), "listen");
        try {
          listeners.push_back(exsim::ParseListen(words, 1));
        } catch (const std::exception& e) {
          return Wrong("--listen '" + value + "': " + e.what());
        }
      }
    }
    if (configPath.empty())
      return Wrong("give the configuration with --config FILE");
    if (const std::string reason = UnreadableReason(configPath); !reason.empty())
      throw std::runtime_error("cannot read the configuration file " + configPath + ": " + reason);

    exsim::Config config = exsim::LoadConfig(configPath);
    if (!listeners.empty())
      config.listeners = listeners;
    if (!streamRate.empty()) {
      try {
        exsim::ApplyConfigLine(config, "stream-rate " + streamRate, ".");
      } catch (const std::exception& e) {
        return Wrong("--stream '" + streamRate + "': " + e.what());
      }
    }
    std::ofstream logFile;
    if (!logPath.empty()) {
      logFile.open(logPath, std::ios::app);
      if (!logFile)
        throw std::runtime_error("cannot open the log file " + logPath + ": " +
                                 std::strerror(errno));
    }
    exsim::Server server(std::move(config));
    if (logFile.is_open())
      server.SetLog([&logFile](const std::string& line) { logFile << line << std::endl; });

    if (pipe(signalPipe) != 0)
      throw std::runtime_error("pipe failed");
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    server.Start();
    for (const exsim::BoundListener& l : server.Listeners())
      std::cout << "listening " << l.host << ":" << l.port << "\n";
    std::cout << "ready" << std::endl;

    bool stdinOpen = true;
    std::string pending;
    while (true) {
      pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      if (fds[0].revents & POLLIN)
        break;
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
          stdinOpen = false; // without a controller the server keeps running
          continue;
        }
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
          const std::string line = pending.substr(0, end);
          pending.erase(0, end + 1);
          std::cout << server.Command(line) << std::endl;
        }
      }
    }
    server.Stop();
    std::cout << "stopped" << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "exchange-sim: " << e.what() << "\n";
    return 1;
  }
}
