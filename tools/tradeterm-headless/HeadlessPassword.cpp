/*
 * Obtains a password either from a file or from the controlling terminal, and overwrites strings
 * that held one. Both readers follow one contract: true with the password set, or false with a
 * reason in the error text and the password argument left untouched. Each collects input in a
 * local string and wipes it once the result has been copied out.
 */
#include "tools/tradeterm-headless/HeadlessPassword.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A password file is a line or two; anything larger is not one.
constexpr size_t kMaxPasswordFileSize = 4096;

// Without a line break find_first_of gives npos and the whole text is returned; "abc\r\nxyz" gives
// "abc", and a leading break gives an empty string.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

void WipeSecret(std::string& secret) {
  // Through a volatile pointer, so the stores are not dropped as dead.
  volatile char* bytes = secret.data();
  for (size_t i = 0; i < secret.size(); ++i)
    bytes[i] = 0;
  // Must follow the loop: clear() sets the size to 0, which would leave nothing to overwrite.
  secret.clear();
}

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
  // O_NOFOLLOW | O_NONBLOCK: the checks below are made on what was opened, not on a name
  // that could be swapped in between, and a FIFO cannot hold the driver up.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    error = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::string text;
  bool ok = false;
  if (fstat(fd, &info) != 0) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
  } else if (info.st_uid != geteuid()) {
    // The effective user counts here, so under setuid the file must belong to the identity the
    // process acts as.
    error = "it belongs to another user";
  } else if ((info.st_mode & 077) != 0) {
    // Mode 0640 & 077 leaves 040 and is refused; 0600 leaves 0 and passes.
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
    error = std::string("its mode is ") + mode +
            ": others may read it; make it readable by its owner only (chmod 600)";
  } else if (size_t(info.st_size) > kMaxPasswordFileSize) {
    error = "it is too large for a password file";
  } else {
    char buffer[512];
    ssize_t got = 0;
    // An interrupted read goes round again without appending, so a negative count after the loop
    // is a real error and 0 is the end of the file.
    while (text.size() <= kMaxPasswordFileSize &&
           ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
      if (got > 0)
        text.append(buffer, size_t(got));
    std::memset(buffer, 0, sizeof buffer);
    if (got < 0)
      error = std::strerror(errno);
    else if (FirstLine(text).empty())
      error = "its first line is empty";
    else
      ok = true;
  }
  close(fd);
  if (ok)
    password = FirstLine(text);
  WipeSecret(text);
  return ok;
}

bool ReadPasswordFromTerminal(const std::string& prompt, std::string& password,
                              std::string& error) {
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "there is no terminal to ask on";
    return false;
  }
  termios saved{};
  const bool isTerminal = tcgetattr(fd, &saved) == 0;
  if (!isTerminal) {
    close(fd);
    error = "there is no terminal to ask on";
    return false;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~tcflag_t(ECHO);
  // With ECHO off, ECHONL still shows the Enter key's newline, so later output starts on a fresh
  // line.
  quiet.c_lflag |= ECHONL;
  (void)!write(fd, prompt.data(), prompt.size());
  // TCSAFLUSH also discards input typed before the switch, so stray keys don't become part of the
  // password.
  tcsetattr(fd, TCSAFLUSH, &quiet);
  std::string line;
  char c = 0;
  ssize_t got = 0;
  while ((got = read(fd, &c, 1)) > 0 || (got < 0 && errno == EINTR)) {
    if (got <= 0)
      continue;
    if (c == '\n' || c == '\r')
      break;
    line.push_back(c);
  }
  c = 0;
  tcsetattr(fd, TCSAFLUSH, &saved);
  close(fd);
  if (line.empty()) {
    error = "no password was entered";
    return false;
  }
  password = line;
  WipeSecret(line);
  return true;
}
