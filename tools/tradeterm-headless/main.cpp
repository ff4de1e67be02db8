// tradeterm-headless: a trader's session through the terminal's session core, without
// windows, against the trading and the clearing engine; `tradeterm-headless --help` lists the
// options. The password comes from a file only its owner can read, or from the terminal.
//
// Exit codes: 0 the session ran as expected, 1 a step failed, 2 the command line is wrong.

#include "Platform/Rtl/TaskDialogService.h"
#include "tools/tradeterm-headless/HeadlessDriver.h"
#include "tools/tradeterm-headless/HeadlessPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

// Printed to standard output by --help alone; a command-line mistake only points to it. The
// defaults it quotes are plain text, not taken from the option fields, so a changed default must
// be changed here as well.
constexpr const char* kUsage =
    "usage: tradeterm-headless (--ca-file FILE | --plain) [--host HOST:PORT]\n"
    "                          [--clearing HOST:PORT | --no-clearing] [--user ID]\n"
    "                          [--password-file FILE] [--cache-folder DIR] [--log-folder DIR]\n"
    "                          [--live SECONDS] [--load SECONDS] [--library-folder DIR]\n"
    "\n"
    "Runs a trader's session through the terminal's session core: logs on to the trading and\n"
    "the clearing engine, opens the trader's tables, enters, amends and withdraws an order,\n"
    "enters one that fills, prints the order book's top, the own orders, trades and\n"
    "positions, disconnects and connects again from the session cache.\n"
    "\n"
    "  --ca-file FILE        log on over TLS; the server's certificate must chain to this CA\n"
    "  --plain               log on over an unencrypted channel (a server on this machine)\n"
    "  --host HOST:PORT      the trading engine (default 127.0.0.1:15100)\n"
    "  --clearing HOST:PORT  the clearing engine (default 127.0.0.1:15101)\n"
    "  --no-clearing         do not connect the clearing engine\n"
    "  --user ID             the user to log on as (default MU0001)\n"
    "  --password-file FILE  a file readable by its owner only (chmod 600) whose first line\n"
    "                        is the password; without it the password is asked for on the\n"
    "                        terminal. It is never taken from the command line.\n"
    "  --cache-folder DIR    where the session cache is kept (default: a temporary folder)\n"
    "  --log-folder DIR      write the client library's logs there\n"
    "  --live SECONDS        watch the market this long before disconnecting (default 0)\n"
    "  --load SECONDS        the load run instead: keep ORDERS and TRADES refreshed every\n"
    "                        0.2 s for this long, timing probe orders, then print a digest\n"
    "  --library-folder DIR  where libjxtsrl.so lies (default: the one built with the driver)\n"
    "  --help                show this text\n"
    "\n"
    "Exit codes: 0 the session ran as expected, 1 a step failed, 2 the command line is wrong.\n";

constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

// What Parse fills in. The driver receives only options; plain stays in this file, so what the
// driver sees of --plain is an empty caFile.
struct TCommandLine {
  THeadlessOptions options;
  QString passwordFile;
  bool plain = false;
  bool help = false;
};

// The dialogs of the core, answered without a window: shown on standard error with every
// parameter value withheld, and answered with the cancel choice.
class TStderrDialogs : public ITaskDialogService {
 public:
  // Never waits for input, so a session without a user goes on after a dialog. simplified() folds
  // line breaks and runs of spaces, which keeps each dialog to one line of output.
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
    std::fprintf(stderr, "tradeterm-headless: %s\n",
                 TextForLog(request.MainInstruction + QStringLiteral(": ") + request.Text)
                     .simplified()
                     .toUtf8()
                     .constData());
    TTaskDialogAnswer answer;
    answer.ModalResult = CancelChoice(request.Buttons);
    return answer;
  }
};

// Splits at the last colon, so "[::1]:15100" yields port 15100. Text without a colon, or with
// nothing before it as in ":15100", leaves ok false and is refused. The host part is not checked
// further.
bool ValidHostPort(const QString& text) {
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  bool ok = false;
  const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
  return ok && port >= 1 && port <= 65535;
}

// Returns the first mistake found, or nullopt when there is none. --help also returns nullopt,
// before the closing checks, so it works without --ca-file or --plain; the caller must therefore
// look at line.help before using the options. When an option is repeated, the last one wins.
std::optional<std::string> Parse(int argc, char** argv, TCommandLine& line) {
  THeadlessOptions& o = line.options;
  // The options that take text, each with the field it fills. The pointers lead into line, so a
  // value is stored directly; a new text option needs a row here and its entry in the usage text.
  const std::map<std::string, QString*> valued = {{"--host", &o.tradingHost},
                                                  {"--clearing", &o.clearingHost},
                                                  {"--user", &o.user},
                                                  {"--password-file", &line.passwordFile},
                                                  {"--ca-file", &o.caFile},
                                                  {"--cache-folder", &o.cacheFolder},
                                                  {"--log-folder", &o.logFolder},
                                                  {"--library-folder", &o.libraryFolder}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      return std::nullopt;
    }
    // Must come before the unknown-option message, which repeats the argument and would print the
    // password in "--password=...". The "=" in the prefix lets --password-file through to the
    // table.
    if (arg == "--password" || arg.rfind("--password=", 0) == 0)
      return "the password is never taken from the command line: give --password-file FILE "
             "(mode 0600) or type it when asked";
    if (arg == "--plain") {
      line.plain = true;
      continue;
    }
    // An empty clearing host stands for no clearing engine, and the host check below skips it.
    if (arg == "--no-clearing") {
      o.clearingHost.clear();
      continue;
    }
    // These two fill integers and so are not in the table. For them option is end(), which is why
    // their branch must continue before option is dereferenced.
    const bool counted = arg == "--live" || arg == "--load";
    const auto option = valued.find(arg);
    if (option == valued.end() && !counted)
      return "unknown option '" + arg + "'";
    if (i + 1 >= argc)
      return "option " + arg + " needs a value";
    // Values go into the library's line-separated parameter block.
    if (std::strpbrk(argv[i + 1], "\r\n"))
      return "the value of " + arg + " must be a single line";
    // The increment consumes the value, whatever it looks like: "--user --plain" sets the user to
    // "--plain".
    const QString value = QString::fromLocal8Bit(argv[++i]);
    if (counted) {
      bool ok = false;
      const int seconds = value.toInt(&ok);
      // 0 and 86400 are accepted; 86401, "1.5" and a number too large for int are refused.
      if (!ok || seconds < 0 || seconds > 24 * 3600)
        return arg + " wants a number of seconds, not '" + value.toStdString() + "'";
      (arg == "--live" ? o.liveSeconds : o.loadSeconds) = seconds;
      continue;
    }
    *option->second = value;
  }
  // True when both or neither are given: with --plain alone it compares true with false and
  // passes, with both it compares false with false and fails.
  if (o.caFile.isEmpty() == !line.plain)
    return "give either --ca-file FILE (TLS) or --plain";
  for (const QString* host : {&o.tradingHost, &o.clearingHost})
    if (!host->isEmpty() && !ValidHostPort(*host))
      return "a host wants HOST:PORT with a port from 1 to 65535, not '" + host->toStdString() +
             "'";
  return std::nullopt;
}

int Fail(const std::string& text, int code = kFailed) {
  std::fprintf(stderr, "tradeterm-headless: %s\n", text.c_str());
  return code;
}

} // namespace

int main(int argc, char** argv) {
  // Has to precede any output on stdout. Line buffering makes each line appear as it is finished
  // even when the output goes to a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  TCommandLine line;
  if (const auto mistake = Parse(argc, argv, line)) {
    std::fprintf(stderr,
                 "tradeterm-headless: %s\nrun 'tradeterm-headless --help' for the options\n",
                 mistake->c_str());
    return kBadCommandLine;
  }
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  THeadlessOptions& options = line.options;
  // Checked before the password is asked for, so a mistyped path fails before the user types
  // anything.
  if (!options.caFile.isEmpty() && !QFileInfo(options.caFile).isReadable())
    return Fail("cannot read the CA file " + options.caFile.toStdString());

  std::string password, error;
  if (!line.passwordFile.isEmpty()) {
    if (!ReadPasswordFile(line.passwordFile.toStdString(), password, error))
      return Fail("the password file " + line.passwordFile.toStdString() + " is refused: " + error);
  } else if (!ReadPasswordFromTerminal("password for " + options.user.toStdString() + ": ",
                                       password, error)) {
    return Fail("no password: " + error + "; give --password-file FILE (mode 0600)",
                kBadCommandLine);
  }

  QCoreApplication app(argc, argv);
  // Installed before the driver exists and removed after it is destroyed, so dialogs raised while
  // it is built or torn down are answered too.
  SetTaskDialogService(std::make_unique<TStderrDialogs>());
#ifdef JXTSRL_LIBRARY
  if (options.libraryFolder.isEmpty())
    options.libraryFolder = QFileInfo(QStringLiteral(JXTSRL_LIBRARY)).absolutePath();
#endif
  // Declared outside the driver's block, so the folder is deleted only after the driver is gone. A
  // folder given with --cache-folder is left in place.
  std::optional<QTemporaryDir> temporaryCache;
  if (options.cacheFolder.isEmpty()) {
    temporaryCache.emplace();
    if (!temporaryCache->isValid()) {
      // This return comes before the wipe below, so it needs its own.
      WipeSecret(password);
      return Fail("cannot make a temporary cache folder");
    }
    options.cacheFolder = temporaryCache->path();
  }
  int code = kFailed;
  {
    THeadlessDriver driver(options, password);
    // Done before Run, so this string does not hold the password through a long session such as
    // --live 3600.
    WipeSecret(password);
    code = driver.Run();
  }
  SetTaskDialogService(nullptr);
  return code;
}
