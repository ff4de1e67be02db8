/*
 * Wraps a certificate and cryptography library, reached through a table of function pointers, in
 * classes that raise EValidataError when a call fails. Profiles and key usage names come from an
 * INI file, and a profile gives the store paths with which a provider opens its context. Signing,
 * encryption, decryption and verification take the session certificate's id, fill a zeroed
 * parameter record, call a Do method and turn the result record into certificates or signatures
 * that take over its contents. Certificates and connections keep a plain pointer to their
 * provider, so it must outlive them.
 */
#include "libraries/Validata/Source/Validata.h"

#include "libraries/Validata/Source/Validata5.h"
#include "libraries/Validata/Source/Validata6.h"
#include "libraries/Validata/Source/Vcerterr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Validata {

// ---- messages

const char* const rsCertWOKeyId =
    "В сертификате не определен ни идентификатор ключа, ни издатель и серийный номер";
const char* const rsCertWOEncoded = "В сертификате не определено его представление в DER-кодировке";
const char* const rsNoRemoteSession = "Не выбрана сессия криптосервера";
// This text and rsMaxCpServerNum hold a printf placeholder and go through CreateFmt; the kind of
// placeholder has to agree with the argument passed there, a C string here and an int in the
// other.
const char* const rsBadRemoteSession = "Указан недопустимый алиас '%s' сессии криптосервера";
const char* const rsNoReceivers = "Не заданы получатели зашифрованных данных";
const char* const rsNoReceiver = "Не задан получатель зашифрованных данных";
const char* const rsMaxCpServerNum = "Число криптосерверов не может превышать %d";
const char* const rsBadSessCert = "Указан неверный сертификат сессии криптосервера";
const char* const rsBadOutPtr =
    "Выходной блок памяти должен быть либо равен nil, либо указывать на выделенную программой "
    "область памяти размером больше входного блока";
const char* const rsBadOutPtrCntnr = "Выходной блок памяти должен быть равен nil";
const char* const rsBadFindPtr =
    "Список сертификатов должен быть либо равен nil, либо содержать созданный вами объект";
const char* const rsExpiredSesKey = "Срок действия вашего секретного ключа закончился";
const char* const rsRevokedCert = "Сертификат находится в списке отозванных";
const char* const rsClientSide = "Функция может вызываться только на клиентской стороне";
const char* const rsServerSide = "Функция может вызываться только на серверной стороне";
const char* const rsDupCtxFailed = "Ошибка создания копии контекста";

// The row number is the numeric value of TValidataLibType: ForEachLibType and GetLibType cast a
// loop index from 0 to 2 straight to the enum. Rows and enum values have to be reordered together.
const TValidataLibParams kValidataLibParams[3] = {
    {"\\Software\\Validata\\xpki\\Profiles\\", "\\Software\\Validata\\xpki\\store\\",
     "\\Software\\Validata\\xpki\\OIDs\\", "\\Software\\Validata\\xcs\\", "xpki:", "xpki:", "", ""},
    {"\\Software\\Validata\\rpki\\Profiles\\", "\\Software\\Validata\\rpki\\store\\",
     "\\Software\\Validata\\rpki\\OIDs\\", "\\Software\\Validata\\rcs\\", "rpki:", "rpki:", "", ""},
    {"\\Software\\Validata\\zpki\\Profiles\\", "\\Software\\Validata\\zpki\\store\\",
     "\\Software\\Validata\\zpki\\OIDs\\", "\\Software\\Validata\\zcs\\",
     "zpki:", "zpki:", "lib/amd64/libzpki1.so", ""},
};

namespace {

constexpr uint32_t kAllCertFields = 0x7FFFF; // fields 0 to 18
constexpr uint32_t kFindMyCertificates = 1;
constexpr uint32_t kFindInDirectory = 2;
constexpr uint32_t kInitNoDirectory = 4;
// Indexed by a bool converted to 0 or 1: MakeSignParams takes element 1 when the session
// certificate is to be added to the signature.
constexpr uint32_t kSignCertFlags[2] = {0, 8};
// Indexed the same way by MakeVerifyParams, with element 1 when the signature is to be deleted
// from the output.
constexpr uint32_t kSignDelFlags[2] = {0, 1};
// Bounds the receivers of one encryption and also the number of crypto servers that DoCreateRemote
// accepts.
constexpr std::size_t kMaxReceivers = 100;
constexpr std::size_t kMaxExtKeyUsages = 100;
// Upper bound for the loop in GetErrorStack, which otherwise ends when the library reports no
// further entry.
constexpr int kMaxErrorLines = 1000;

// ---- case folding: ASCII and Cyrillic, enough for profile names and subject items.

void AppendUtf8(std::string& out, char32_t ch) {
  // Writes one to three bytes, so it serves code points below 0x10000. For 0x436 the middle branch
  // gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x36 = 0xB6.
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Lowers ASCII capitals and the Cyrillic capitals 0x400 to 0x42F of a UTF-8 text and keeps other
// characters, so letters of other scripts compare case-sensitively. The result has the same length
// in bytes, because a two-byte capital maps to a two-byte small letter.
std::string FoldCase(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
      continue;
    }
    if ((byte & 0xE0) == 0xC0 && i + 1 < text.size()) {
      char32_t ch = ((byte & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      // The Cyrillic block keeps its small letters at two distances: 0x416 becomes 0x436 by adding
      // 0x20, while 0x401 becomes 0x451 by adding 0x50.
      if (ch >= 0x410 && ch <= 0x42F)
        ch += 0x20;
      else if (ch >= 0x400 && ch <= 0x40F)
        ch += 0x50;
      AppendUtf8(out, ch);
      ++i;
      continue;
    }
    // Reached by bytes of three- and four-byte sequences, by stray continuation bytes and by a
    // two-byte lead at the very end of the text; they pass through unchanged.
    out += static_cast<char>(byte);
  }
  return out;
}

bool SameText(const std::string& a, const std::string& b) {
  return FoldCase(a) == FoldCase(b);
}

// The prefix is cut by its length in bytes. That agrees with the case-insensitive comparison
// because FoldCase does not change the length.
bool StartsText(const std::string& prefix, const std::string& text) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Parses a whole text as a number, with blanks around it allowed and a leading "$" for
// hexadecimal: " 12 " gives 12 and "$1F" gives 31. Empty text, trailing characters as in "12a" and
// values outside long long return false; `value` may have been overwritten by then, so callers
// must not use it after a failure.
bool TryParseInt(const std::string& text, long long& value) {
  std::size_t first = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos)
    return false;
  const std::string trimmed = text.substr(first, last - first + 1);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not reset it on success, so a value left by an earlier
  // call would make a good number fail.
  errno = 0;
  const bool hex = trimmed.size() > 1 && trimmed[0] == '$';
  value = std::strtoll(trimmed.c_str() + (hex ? 1 : 0), &end, hex ? 16 : 10);
  return errno == 0 && end && *end == '\0' && end != trimmed.c_str() + (hex ? 1 : 0);
}

// The raising counterpart of TryParseInt, limited to 32 bits. An empty text raises too, so a key
// that must hold a number cannot be missing unless the caller passes a fallback.
int StrToInt(const std::string& text) {
  long long value = 0;
  if (!TryParseInt(text, value) || value < INT32_MIN || value > INT32_MAX)
    throw std::invalid_argument("'" + text + "' is not a valid integer value");
  return static_cast<int>(value);
}

// ---- INI files held in memory

class TIniImage {
 public:
  // Reads the whole file once; later lookups work on this copy and do not see changes on disk. A
  // file that cannot be opened leaves no sections, so readers then get their fallback values.
  explicit TIniImage(const std::string& fileName) : fFileName(fileName) {
    std::ifstream file(fileName, std::ios::binary);
    std::string line;
    Section* current = nullptr;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      const auto first = line.find_first_not_of(" \t");
      // Blank and comment lines are kept as non-key entries so that Save can write them back.
      // Those above the first section have no section to hang on and are dropped.
      if (first == std::string::npos || line[first] == ';' || line[first] == '#') {
        if (current)
          current->lines.push_back({line, std::string(), false});
        continue;
      }
      if (line[first] == '[') {
        const auto close = line.find(']', first);
        // A header without its closing bracket takes the rest of the line as the name: "[Profile"
        // names the section "Profile".
        fSections.push_back({line.substr(first + 1, close == std::string::npos ? std::string::npos
                                                                               : close - first - 1),
                             {}});
        // The pointer leads into the vector, whose storage may move on push_back. It is taken anew
        // after each push, which is what keeps it valid for the following lines.
        current = &fSections.back();
        continue;
      }
      if (!current)
        continue;
      // The first equals sign separates key and value, so a value may contain more of them:
      // "a=b=c" is read as key "a" with value "b=c".
      const auto equals = line.find('=');
      if (equals == std::string::npos) {
        current->lines.push_back({line, std::string(), false});
        continue;
      }
      current->lines.push_back({Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), true});
    }
  }

  bool SectionExists(const std::string& section) const { return Find(section) != nullptr; }

  // The numbers n below `limit` that name a section "<prefix><n>" (n written as ReadString
  // would be asked for it), ascending and once each.
  std::vector<long long> NumberedSections(const std::string& prefix, long long limit) const {
    // Walks the sections that exist instead of counting up to the limit, so the cost depends on
    // the file and not on the number written in it.
    std::vector<long long> numbers;
    for (const auto& s : fSections) {
      if (s.name.size() <= prefix.size() || !SameText(s.name.substr(0, prefix.size()), prefix))
        continue;
      const std::string digits = s.name.substr(prefix.size());
      long long n = 0;
      // Converting the number back to text rejects spellings such as "01" or "+1". A caller builds
      // the section name from the number, and "Profile_1" would not find a section called
      // "Profile_01".
      if (!TryParseInt(digits, n) || n < 0 || n >= limit || std::to_string(n) != digits)
        continue;
      numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
  }

  // Section and key compare without regard to case, and the first match wins: a repeated key, or a
  // second section of the same name, is not consulted. A key present with an empty value returns
  // the empty text, not the fallback.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback = std::string()) const {
    if (const Section* s = Find(section))
      for (const auto& entry : s->lines)
        if (entry.isKey && SameText(entry.key, key))
          return entry.value;
    return fallback;
  }

  // Changes the copy in memory, adding section and key when they are missing; nothing reaches the
  // disk before Save.
  void WriteString(const std::string& section, const std::string& key, const std::string& value) {
    Section* s = const_cast<Section*>(Find(section));
    if (!s) {
      fSections.push_back({section, {}});
      s = &fSections.back();
    }
    for (auto& entry : s->lines)
      if (entry.isKey && SameText(entry.key, key)) {
        entry.value = value;
        return;
      }
    s->lines.push_back({key, value, true});
  }

  // Rewrites the whole file from the copy in memory. Comments inside sections and the order of
  // lines survive; blanks around a key or value are lost and CRLF line ends become LF.
  void Save() const {
    std::ofstream file(fFileName, std::ios::binary | std::ios::trunc);
    for (const auto& section : fSections) {
      file << '[' << section.name << "]\n";
      for (const auto& entry : section.lines)
        file << entry.key << (entry.isKey ? "=" + entry.value : std::string()) << '\n';
    }
  }

 private:
  struct Entry {
    std::string key;
    std::string value;
    // False for a blank line, a comment or a line without an equals sign; `key` then holds the
    // entire line and `value` is empty.
    bool isKey;
  };
  struct Section {
    std::string name;
    std::vector<Entry> lines;
  };

  static std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
      return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
  }

  const Section* Find(const std::string& section) const {
    for (const auto& s : fSections)
      if (SameText(s.name, section))
        return &s;
    return nullptr;
  }

  std::string fFileName;
  std::vector<Section> fSections;
};

// A static inside a function is built on first use, so the lock is ready even for a caller that
// runs during static initialisation. Being recursive, it lets a thread that already holds it lock
// again, for example when it creates a provider between Lock and UnLock.
std::recursive_mutex& GlobalGuard() {
  static std::recursive_mutex guard;
  return guard;
}

// Ties the settings lock to a scope, so it is released also when an exception leaves the block.
class TSettingsLock {
 public:
  TSettingsLock() { TValidataSettings::Lock(); }
  ~TSettingsLock() { TValidataSettings::UnLock(); }
  TSettingsLock(const TSettingsLock&) = delete;
  TSettingsLock& operator=(const TSettingsLock&) = delete;
};

// The table of library types that belong to a PKI type. ForEachLibType visits the types for which
// this returns true, and LibTypeToPkiType uses it in the opposite direction, so a library type has
// to appear under one PKI type at most.
bool InSet(TPkiType pkiType, TValidataLibType libType) {
  if (pkiType == pkiValidata)
    return libType == dllXPKI || libType == dllZPKI;
  if (pkiType == pkiMicrosoft)
    return libType == dllRPKI;
  return false;
}

// The environment variable takes precedence over the user database; an empty HOME counts as unset.
// The result is empty when neither names a folder.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
    return entry->pw_dir;
  return std::string();
}

// Follows symbolic links and accepts regular files, so a directory of that name gives false.
bool FileExists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Adds the slash when it is missing: "/etc" and "/etc/" both give "/etc/". An empty folder gives
// "/".
std::string WithDelimiter(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// A zeroed record on the heap-free stack: the provider's records are plain C.
template <class T> T Zeroed() {
  // Clearing the raw bytes sets each field mask to 0 and each pointer to null, so a caller fills
  // just the fields it needs. T must be a plain C record, since no constructor runs afterwards.
  T value;
  std::memset(static_cast<void*>(&value), 0, sizeof(T));
  return value;
}

} // namespace

// ---- dates

double EncodeDate(int year, int month, int day) {
  // Days from the civil calendar (proleptic Gregorian) to 1970-01-01, then to 1899-12-30.
  year -= month <= 2;
  // Dates are counted in eras of 400 years, which have 146097 days each. January and February
  // belong to the year before, so a leap day falls at the end of the counted year.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  // Day within a year that starts on 1 March: March counts as month 0 and January as month 10. For
  // 1 January this gives (153 * 10 + 2) / 5 + 1 - 1 = 306.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1970-01-01 the era is 4 and the day within it 135080, so 4 * 146097 + 135080 - 719468 = 0
  // and the result is 25569, the number of days since 1899-12-30.
  return static_cast<double>(era * 146097 + dayOfEra - 719468) + 25569.0;
}

// The whole part of the result is the local day and the fraction the local time of day, so 12:00
// adds 0.5. It depends on the time zone of the process, as does its inverse LocalDateTimeToUnix.
double UnixToLocalDateTime(uint32_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  tm local{};
  localtime_r(&t, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

// Inverse of UnixToLocalDateTime, with 0 kept as the mark for "no time". Day number 25569 gives
// era 4, day 135080 of the era and year 369 in it, and from these 1 January 1970.
uint32_t LocalDateTimeToUnix(double dateTime) {
  if (dateTime == 0)
    return 0;
  const double days = std::floor(dateTime);
  // Rounding to whole seconds can yield 86400 just before midnight. The hour then becomes 24 with
  // minute and second 0, and mktime carries it over to the next day.
  long long seconds = std::llround((dateTime - days) * 86400.0);
  // Civil date of the day number.
  long long z = static_cast<long long>(days) - 25569 + 719468;
  // For a negative day number the offset makes the integer division round down instead of towards
  // zero.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Turns the day of the March-based year back into a month: day 306 gives (5 * 306 + 2) / 153 =
  // 10, which the lines below map to January and, for the months up to February, to the next
  // calendar year.
  const long long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = static_cast<int>(seconds / 3600);
  local.tm_min = static_cast<int>(seconds / 60 % 60);
  local.tm_sec = static_cast<int>(seconds % 60);
  // Lets mktime find out by itself whether summer time applies on that date; a fixed 0 would shift
  // summer times by an hour.
  local.tm_isdst = -1;
  const time_t t = mktime(&local);
  // A time before 1970, or one that mktime cannot convert, becomes 0.
  return t < 0 ? 0 : static_cast<uint32_t>(t);
}

double LocalNow() {
  return UnixToLocalDateTime(static_cast<uint32_t>(std::time(nullptr)));
}

// ---- EValidataError

EValidataError::EValidataError(const std::string& msg, uint32_t errorCode,
                               const std::string& sourceName, const std::string& stackTrace)
    : std::runtime_error(msg), fErrorCode(errorCode), fSourceName(sourceName),
      fStackTrace(stackTrace) {}

// The trace is stored with CRLF between its entries, as GetErrorStack joins them. An empty
// separator or CRLF itself returns it unchanged; any other separator replaces each CRLF.
std::string EValidataError::StackTrace(const std::string& lineSeparator) const {
  if (lineSeparator.empty() || lineSeparator == "\r\n")
    return fStackTrace;
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = fStackTrace.find("\r\n", start)) != std::string::npos; start = at + 2)
    out += fStackTrace.substr(start, at - start) + lineSeparator;
  // The text behind the last CRLF, or the whole trace when it has a single entry.
  return out + fStackTrace.substr(start);
}

// Formats in two passes: the first measures the length and the second writes into a string of that
// size. Arguments follow printf rules, so strings are passed as C pointers. A format error gives
// an empty text.
std::string EValidataError::FormatMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up its argument list, so it works on a copy and leaves `args` for the
  // second pass.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// Splits at semicolons, commas and line ends. Empty pieces are dropped but blanks are kept: "a;;b,
// c" gives "a", "b" and " c".
std::vector<std::string> AnsiSplit(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char ch : text) {
    if (ch == ';' || ch == ',' || ch == '\r' || ch == '\n') {
      if (!item.empty())
        items.push_back(item);
      item.clear();
    } else {
      item += ch;
    }
  }
  if (!item.empty())
    items.push_back(item);
  return items;
}

// ---- TValidataSettings

std::string TValidataSettings::ZpkiIniFileName() {
  // The user's own file replaces the installed one entirely; the two are not merged. The choice is
  // made on each call, so a file created later is picked up by the next reader.
  std::string home = WithDelimiter(HomeFolder()) + ".Validata/zpki.ini";
  if (FileExists(home))
    return home;
  return WithDelimiter(VcertInstallFolder()) + "etc/zpki.ini";
}

void TValidataSettings::ForEachLibType(TPkiType pkiType, TLibIteration direction,
                                       const std::function<bool(TValidataLibType)>& proc) {
  // Visits the library types of the PKI type in ascending or descending order until `proc` returns
  // false. Reverse starts with the highest number, so for pkiValidata dllZPKI is tried before
  // dllXPKI.
  for (int i = 0; i < 3; ++i) {
    const auto libType = static_cast<TValidataLibType>(direction == Forward ? i : 2 - i);
    if (InSet(pkiType, libType) && !proc(libType))
      return;
  }
}

// Appends to `profiles` without clearing it and returns the number added; library types other than
// dllZPKI add none. Count is an exclusive limit: with Count=3 the sections Profile_0 to Profile_2
// are taken, and those without a Name are skipped.
int TValidataSettings::GetProfiles(TValidataLibType libType, TValidataProfiles& profiles,
                                   bool appendPrefix) {
  if (libType != dllZPKI)
    return 0;
  const TIniImage ini(ZpkiIniFileName());
  long long count = 0;
  if (!TryParseInt(ini.ReadString("Profile", "Count"), count))
    return 0;
  int added = 0;
  // Only the sections that are there: a Count of billions costs no more than the file.
  for (const long long n :
       ini.NumberedSections("Profile_", std::min<long long>(count, INT32_MAX))) {
    const std::string name = ini.ReadString("Profile_" + std::to_string(n), "Name");
    if (name.empty())
      continue;
    // Number keeps the section number, which differs from the list position once a section is
    // missing. CreateLocal needs it to find the section again.
    profiles.push_back(
        {(appendPrefix ? std::string(kValidataLibParams[libType].ShortPkiPrefix) : std::string()) +
             name,
         static_cast<int>(n)});
    ++added;
  }
  return added;
}

int TValidataSettings::GetProfiles(TPkiType pkiType, TValidataProfiles& profiles) {
  int total = 0;
  ForEachLibType(pkiType, Forward, [&](TValidataLibType libType) {
    total += GetProfiles(libType, profiles, true);
    return true;
  });
  return total;
}

// Returns how many PKI types have at least one profile, not how many profiles were found; the
// overloads above return the number of profiles.
int TValidataSettings::GetProfiles(TValidataProfiles& profiles) {
  int types = 0;
  for (TPkiType pkiType : {pkiValidata, pkiMicrosoft})
    if (GetProfiles(pkiType, profiles) > 0)
      ++types;
  return types;
}

// Resolves CurSel through the section of that number. A missing or non-numeric CurSel, a missing
// section and an empty Name each give an empty text, and the prefix is not added in those cases.
std::string TValidataSettings::GetCurrentProfile(TValidataLibType libType, bool appendPrefix) {
  const TIniImage ini(ZpkiIniFileName());
  long long current = 0;
  if (!TryParseInt(ini.ReadString("Profile", "CurSel"), current))
    return std::string();
  const std::string name = ini.ReadString("Profile_" + std::to_string(current), "Name");
  if (name.empty())
    return std::string();
  return (appendPrefix ? std::string(kValidataLibParams[libType].ShortPkiPrefix) : std::string()) +
         name;
}

// Returning result.empty() keeps the iteration going until a library type yields a name, so the
// first non-empty answer wins.
std::string TValidataSettings::GetCurrentProfile(TPkiType pkiType) {
  std::string result;
  ForEachLibType(pkiType, Reverse, [&](TValidataLibType libType) {
    result = GetCurrentProfile(libType, true);
    return result.empty();
  });
  return result;
}

// The value is compared with the prefixed names, ignoring case, and false means that no such
// profile is listed.
bool TValidataSettings::SetCurrentProfile(TValidataLibType libType, const std::string& value) {
  TValidataProfiles profiles;
  GetProfiles(libType, profiles, true);
  const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const TValidataProfile& p) {
    return SameText(p.Name, value);
  });
  if (found == profiles.end())
    return false;
  TIniImage ini(ZpkiIniFileName());
  if (ini.SectionExists("Profile")) {
    ini.WriteString("Profile", "CurSel", std::to_string(found - profiles.begin()));
    ini.Save();
  }
  return true;
}

bool TValidataSettings::SetCurrentProfile(TPkiType pkiType, const std::string& value) {
  bool done = false;
  ForEachLibType(pkiType, Reverse, [&](TValidataLibType libType) {
    done = SetCurrentProfile(libType, value);
    return !done;
  });
  return done;
}

// Recognises the library type by its prefix in any case and hands back the rest of the name.
// "XPKI:Test" gives dllXPKI and "Test"; a name without a known prefix is returned whole with
// dllZPKI.
TValidataLibType TValidataSettings::GetLibType(const std::string& profileName,
                                               std::string* profileNoPrefix) {
  for (int i = 0; i < 3; ++i) {
    const std::string prefix = kValidataLibParams[i].FullPkiPrefix;
    if (!prefix.empty() && StartsText(prefix, profileName)) {
      if (profileNoPrefix)
        *profileNoPrefix = profileName.substr(prefix.size());
      return static_cast<TValidataLibType>(i);
    }
  }
  if (profileNoPrefix)
    *profileNoPrefix = profileName;
  return dllZPKI;
}

// The search over InSet makes this the inverse of ForEachLibType; pkiValidata is the answer for a
// type that belongs to neither set.
TPkiType TValidataSettings::LibTypeToPkiType(TValidataLibType libType) {
  for (TPkiType pkiType : {pkiValidata, pkiMicrosoft})
    if (InSet(pkiType, libType))
      return pkiType;
  return pkiValidata;
}

TPkiType TValidataSettings::GetPkiType(const std::string& profileName,
                                       std::string* profileNoPrefix) {
  return LibTypeToPkiType(GetLibType(profileName, profileNoPrefix));
}

// Takes the first non-empty prefix in reverse order, the same direction in which the current
// profile is looked up.
std::string TValidataSettings::GetPkiPrefix(TPkiType pkiType) {
  std::string prefix;
  ForEachLibType(pkiType, Reverse, [&](TValidataLibType libType) {
    prefix = kValidataLibParams[libType].FullPkiPrefix;
    return prefix.empty();
  });
  return prefix;
}

// Maps a wanted name to one that is listed: the name itself in the spelling of the list, else the
// current profile, else the first one. An empty name stays empty instead of selecting a default,
// and the result is also empty when there are no profiles.
std::string TValidataSettings::EnsureProfileExists(const std::string& name) {
  if (name.empty())
    return std::string();
  const TPkiType pkiType = GetPkiType(name);
  TValidataProfiles profiles;
  GetProfiles(pkiType, profiles);
  // The listed names carry their library prefix, so a candidate matches when it has the prefix
  // too.
  const auto listed = [&](const std::string& candidate) {
    return std::find_if(profiles.begin(), profiles.end(),
                        [&](const TValidataProfile& p) { return SameText(p.Name, candidate); });
  };
  if (auto found = listed(name); found != profiles.end())
    return found->Name;
  const std::string current = GetCurrentProfile(pkiType);
  if (auto found = listed(current); !current.empty() && found != profiles.end())
    return found->Name;
  return profiles.empty() ? std::string() : profiles.front().Name;
}

// Each PKI type's list is built from the INI file on first request and then kept, so later changes
// to the file do not show. Entries are held by pointer, and references handed out stay good when
// the map grows. If building fails, the entry stays empty and the next request tries again.
const TValidataExtKeyUsages& TValidataSettings::Get_ExtKeyUsages(TPkiType pkiType) {
  static std::map<TPkiType, std::unique_ptr<TValidataExtKeyUsages>> cache;
  auto& entry = cache[pkiType];
  if (!entry)
    entry = std::make_unique<TValidataExtKeyUsages>(pkiType);
  return *entry;
}

// An OID that the list does not know is returned as it is, so the caller has something to display
// in either case.
std::string TValidataSettings::GetExtKeyUsage(TPkiType pkiType, const std::string& oid,
                                              bool getLongName) {
  const TValidataExtKeyUsages& usages = Get_ExtKeyUsages(pkiType);
  const int index = usages.IndexOf(oid);
  if (index < 0)
    return oid;
  const TValidataExtKeyUsage& usage = usages.GetKeyUsage(index);
  return getLongName ? usage.LongName : usage.ShortName;
}

std::string TValidataSettings::GetExtKeyUsages(TPkiType pkiType,
                                               const std::vector<std::string>& oids,
                                               const std::string& separator) {
  std::string result;
  for (std::size_t i = 0; i < oids.size(); ++i)
    result += (i ? separator : std::string()) + GetExtKeyUsage(pkiType, oids[i], false);
  return result;
}

// Calls nest on one thread, and each Lock needs its own UnLock. TSettingsLock does the pairing for
// code that may raise.
void TValidataSettings::Lock() {
  GlobalGuard().lock();
}
void TValidataSettings::UnLock() {
  GlobalGuard().unlock();
}

// ---- TValidataExtKeyUsages

TValidataExtKeyUsages::TValidataExtKeyUsages(TPkiType aPkiType) {
  Populate(aPkiType);
}

void TValidataExtKeyUsages::Clear() {
  fList.clear();
}

// Fills the list from the first INI image that has an "OIDs" section; returning false then ends
// the iteration. A file without that section leaves the list empty and is no error.
void TValidataExtKeyUsages::Populate(TPkiType aPkiType) {
  Clear();
  TValidataSettings::ForEachLibType(aPkiType, Reverse, [&](TValidataLibType) {
    const TIniImage ini(TValidataSettings::ZpkiIniFileName());
    if (!ini.SectionExists("OIDs"))
      return true;
    const int count = StrToInt(ini.ReadString("OIDs", "Count", "0"));
    // Both ends are included, so Count=3 tries OIDs_0 to OIDs_3 and serves files that number from
    // 0 as well as from 1. Numbers without a section are skipped.
    for (int i = 0; i <= count; ++i) {
      const std::string section = "OIDs_" + std::to_string(i);
      if (!ini.SectionExists(section))
        continue;
      TValidataExtKeyUsage usage;
      // Asn1Type and Usage have no fallback: a section in which either is missing or not a number
      // makes the whole loading raise.
      usage.Asn1Type = StrToInt(ini.ReadString(section, "Asn1Type"));
      usage.LongName = ini.ReadString(section, "LN");
      usage.OID = ini.ReadString(section, "OID");
      usage.ShortName = ini.ReadString(section, "SN");
      usage.Usage = StrToInt(ini.ReadString(section, "Usage"));
      usage.Value = ini.ReadString(section, "Value");
      Add(std::move(usage));
    }
    return false;
  });
}

namespace {
bool OidLess(const std::string& a, const std::string& b) {
  return FoldCase(a) < FoldCase(b);
}
} // namespace

// Keeps the list sorted by OID, compared without case, because IndexOf relies on a binary search.
// An OID that is already there raises instead of replacing the entry.
void TValidataExtKeyUsages::Add(TValidataExtKeyUsage usage) {
  const auto at = std::lower_bound(fList.begin(), fList.end(), usage.OID,
                                   [](const TValidataExtKeyUsage& item, const std::string& oid) {
                                     return OidLess(item.OID, oid);
                                   });
  if (at != fList.end() && SameText(at->OID, usage.OID))
    throw std::runtime_error("String list does not allow duplicates");
  fList.insert(at, std::move(usage));
}

// lower_bound finds the first entry that is not less than the key, which may be a neighbour, so
// equality still has to be tested. Returns -1 when the OID is not listed.
int TValidataExtKeyUsages::IndexOf(const std::string& oid) const {
  const auto at = std::lower_bound(fList.begin(), fList.end(), oid,
                                   [](const TValidataExtKeyUsage& item, const std::string& key) {
                                     return OidLess(item.OID, key);
                                   });
  return at != fList.end() && SameText(at->OID, oid) ? static_cast<int>(at - fList.begin()) : -1;
}

const TValidataExtKeyUsage& TValidataExtKeyUsages::GetKeyUsage(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return fList[static_cast<std::size_t>(index)];
}

// ---- TValidataCertificate

double TValidataCertificate::NoExtKeyUsageCheckDate() {
  static const double kDate = EncodeDate(2020, 7, 1);
  return kDate;
}

// Takes over the contents of `cert`, whose fields are copied as they stand, pointers included. The
// caller must not free them afterwards, even when this raises.
TValidataCertificate::TValidataCertificate(TValidataCryptoProvider* cp, const TCertificate& cert) {
  try {
    // Init stores the record before it can raise, so the handler has something to free. The
    // destructor does not run for an object whose constructor failed, which is why the release is
    // done here.
    Init(cp, cert);
  } catch (...) {
    // A provider's record is taken over even when it cannot name a certificate.
    if (cp)
      cp->fApi->fFreeCert(cp->fContext, &fCertificate);
    throw;
  }
}

// Parses an encoded certificate into a record of its own, so `memBlk` stays with the caller.
TValidataCertificate::TValidataCertificate(TValidataCryptoProvider* cp, const TMemBlk& memBlk) {
  if (!cp)
    throw EAssertionFailed("TValidataCertificate.Create: no crypto provider");
  TCertificate record = Zeroed<TCertificate>();
  cp->Check(cp->fApi->fParseCert(cp->fContext, &memBlk, kAllCertFields, &record),
            "VCERT_ParseCert");
  try {
    Init(cp, record);
  } catch (...) {
    cp->fApi->fFreeCert(cp->fContext, &fCertificate);
    throw;
  }
}

TValidataCertificate::TValidataCertificate(TValidataCryptoProvider* cp,
                                           const std::string& fileName) {
  if (!cp)
    throw EAssertionFailed("TValidataCertificate.Create: no crypto provider");
  TMemBlk block{};
  LoadFromFile(block, fileName);
  TCertificate record = Zeroed<TCertificate>();
  const uint32_t status = cp->fApi->fParseCert(cp->fContext, &block, kAllCertFields, &record);
  // The file's block is released before the status is checked, because Check raises and would
  // otherwise leave it allocated.
  FreeProgramMemBlk(block);
  cp->Check(status, "VCERT_ParseCert");
  try {
    Init(cp, record);
  } catch (...) {
    cp->fApi->fFreeCert(cp->fContext, &fCertificate);
    throw;
  }
}

// Stores the record and chooses how the certificate is named to the library: by its hash, else by
// key id, else by issuer and serial number together. A record with none of these raises.
void TValidataCertificate::Init(TValidataCryptoProvider* cp, const TCertificate& cert) {
  fCP = cp;
  fCertificate = cert;
  fCertId = Zeroed<TCertId>();
  if (HasField(FIELD_CERTHASH)) {
    fCertId.ChoiceType = ID_CERTHASH;
    fCertId.CertHash = fCertificate.CertHash;
  } else if (HasField(FIELD_KEYID)) {
    fCertId.ChoiceType = ID_KEYID;
    // The id borrows the text of the record instead of copying it, so CertId stays valid just as
    // long as this object.
    fCertId.KeyId = fCertificate.KeyId;
  } else if (HasField(FIELD_SERIAL) && HasField(FIELD_ISSUER)) {
    fCertId.ChoiceType = ID_ISSUER_AND_SERIAL;
    fCertId.ias.Issuer = fCertificate.Issuer;
    fCertId.ias.SerialNumber = fCertificate.SerialNumber;
  } else {
    throw EValidataError(rsCertWOKeyId, 1, "TValidataCertificate.Create");
  }
}

// With a provider, the library frees the record, which needs the provider's context to be still
// open. Without one, the serial number and issuer are released with free, so they must have been
// allocated with malloc.
TValidataCertificate::~TValidataCertificate() {
  if (fCP) {
    fCP->fApi->fFreeCert(fCP->fContext, &fCertificate);
    return;
  }
  if (HasField(FIELD_SERIAL))
    std::free(fCertificate.SerialNumber);
  if (HasField(FIELD_ISSUER))
    std::free(fCertificate.Issuer);
}

// Makes an independent certificate by parsing the encoded form again, since copying the record
// would leave two owners of the same pointers. A certificate without its encoded form, or without
// a provider, raises.
std::unique_ptr<TValidataCertificate>
TValidataCertificate::Duplicate(const TValidataCertificate* cert) {
  if (!cert)
    throw EAssertionFailed("TValidataCertificate(nil).Duplicate");
  if (!cert->HasField(FIELD_CERTENCODED))
    throw EValidataError(rsCertWOEncoded, 3, "TValidataCertificate.Duplicate");
  return std::make_unique<TValidataCertificate>(cert->fCP, cert->fCertificate.CertEncoded);
}

// Returns false when the user cancels the dialog and raises on other failures. Outside local mode
// it does not call the library and fails as not supported.
bool TValidataCertificate::Show(const TValidataCertificate* cert) {
  if (!cert)
    throw EAssertionFailed("TValidataCertificate(nil).Show");
  if (!cert->HasField(FIELD_CERTENCODED))
    throw EValidataError(rsCertWOEncoded, 3, "TValidataCertificate.Show");
  TValidataCryptoProvider* cp = cert->fCP;
  if (!cp)
    throw EAssertionFailed("TValidataCertificate.Show: no crypto provider");
  const uint32_t status =
      cp->LocalMode() ? cp->fApi->fShowCertificate(cp->fContext, &cert->fCertificate.CertEncoded)
                      : VCERT_E_NOT_SUPPORTED;
  if (status == VCERT_E_CANCELLED)
    return false;
  cp->Check(status, "VCERT_ShowCertificate");
  return true;
}

double TValidataCertificate::NotBefore() const {
  return UnixToLocalDateTime(fCertificate.NotBefore);
}
double TValidataCertificate::NotAfter() const {
  return UnixToLocalDateTime(fCertificate.NotAfter);
}
// The private key may have a validity period of its own. A stored 0 means that it has none, and
// the certificate's period is used instead.
double TValidataCertificate::NotBeforePrivate() const {
  return fCertificate.NotBeforePrivate ? UnixToLocalDateTime(fCertificate.NotBeforePrivate)
                                       : NotBefore();
}
double TValidataCertificate::NotAfterPrivate() const {
  return fCertificate.NotAfterPrivate ? UnixToLocalDateTime(fCertificate.NotAfterPrivate)
                                      : NotAfter();
}

// Returns an entry with a null OID instead of a null pointer, so a caller can look at the first
// entry without a test. The number of real entries is still in ExtKeyUsageNum.
const TExtKeyUsage* TValidataCertificate::ExtKeyUsage() const {
  static const TExtKeyUsage kNullExtKeyUsage{nullptr};
  return fCertificate.ExtKeyUsage ? fCertificate.ExtKeyUsage : &kNullExtKeyUsage;
}

// Under pkiValidata the family does not depend on the algorithm. Under pkiMicrosoft a name
// starting with the seven characters "GOST RK" is vafTumar and any other is vafRsa; a certificate
// without a provider counts as pkiValidata.
TValidataAlgorithmFamily TValidataCertificate::AlgorithmFamily() const {
  const TPkiType pkiType = fCP ? fCP->PkiType() : pkiValidata;
  if (pkiType == pkiValidata)
    return vafValidata;
  return Algorithm().compare(0, 7, "GOST RK") == 0 ? vafTumar : vafRsa;
}

TValidataCapabilities TValidataCertificate::Capabilities() const {
  TValidataCapabilities result;
  if (fCertificate.KeyUsage & (1u << KEYUSAGE_DIGITAL_SIGNATURE))
    result.Include(vcpSigning);
  // The mask 0x1C covers bits 2, 3 and 4, any of which allows encryption. A vafTumar certificate
  // that can already sign is the exception and is reported for signing alone.
  if (fCertificate.KeyUsage & 0x1C)
    if (!(AlgorithmFamily() == vafTumar && result.Contains(vcpSigning)))
      result.Include(vcpEncryption);
  return result;
}

// Extended key usages matter for certificates whose validity starts before 1 July 2020. One that
// starts on 30 June 2020 at 23:59 local time is still checked, one that starts a minute later is
// not.
bool TValidataCertificate::ShouldCheckExtKeyUsage() const {
  return std::floor(NotBefore()) < NoExtKeyUsageCheckDate();
}

// Returns true without looking at the list when the certificate is exempt by its date. Otherwise
// the OID must match exactly, and a certificate without usages confirms nothing.
bool TValidataCertificate::ConfirmsExtKeyUsage(const std::string& extKeyUsage) const {
  if (!ShouldCheckExtKeyUsage())
    return true;
  for (uint32_t i = 0; i < fCertificate.ExtKeyUsageNum && fCertificate.ExtKeyUsage; ++i) {
    const char* oid = fCertificate.ExtKeyUsage[i].OID;
    if (oid && extKeyUsage == oid)
      return true;
  }
  return false;
}

// With `confirmAll` each listed OID must be present, without it one is enough. An empty list asks
// for nothing and is confirmed in both modes; the early return is needed because any_of gives
// false for an empty range.
bool TValidataCertificate::ConfirmsExtKeyUsages(const std::vector<std::string>& list,
                                                bool confirmAll) const {
  if (!ShouldCheckExtKeyUsage() || list.empty())
    return true;
  if (confirmAll)
    return std::all_of(list.begin(), list.end(),
                       [&](const std::string& oid) { return ConfirmsExtKeyUsage(oid); });
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& oid) { return ConfirmsExtKeyUsage(oid); });
}

// Separates at semicolons, commas and line ends. In contrast to AnsiSplit, an empty piece between
// two separators stays in the list as an item: "a;;b" gives three.
bool TValidataCertificate::ConfirmsExtKeyUsages(const std::string& oids, bool confirmAll) const {
  if (!ShouldCheckExtKeyUsage())
    return true;
  std::string text = oids;
  std::replace(text.begin(), text.end(), ';', '\n');
  std::replace(text.begin(), text.end(), ',', '\n');
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return ConfirmsExtKeyUsages(lines, confirmAll);
}

// Uses the other certificate's extended usages as the list to confirm; when that certificate has
// none, the answer is true.
bool TValidataCertificate::ConfirmsExtKeyUsages(const TValidataCertificate& target,
                                                bool confirmAll) const {
  std::vector<std::string> oids;
  for (uint32_t i = 0; i < target.fCertificate.ExtKeyUsageNum && target.fCertificate.ExtKeyUsage;
       ++i)
    oids.push_back(Text(target.fCertificate.ExtKeyUsage[i].OID));
  return ConfirmsExtKeyUsages(oids, confirmAll);
}

// Tests the private key's period, which falls back to the certificate's own. A period that has not
// begun yet counts as expired too, and both end points still belong to it.
bool TValidataCertificate::IsExpired() const {
  const double now = LocalNow();
  return now < NotBeforePrivate() || now > NotAfterPrivate();
}

// Asks the library to verify the encoded certificate and takes any status but VCERT_OK as revoked,
// so the answer true does not tell the reason. No error is raised for the status itself.
bool TValidataCertificate::IsRevoked() const {
  if (!HasField(FIELD_CERTENCODED))
    throw EValidataError(rsCertWOEncoded, 3, "TValidataCertificate.IsRevoked");
  if (!fCP)
    throw EAssertionFailed("TValidataCertificate.IsRevoked: no crypto provider");
  TVerifyParams params = Zeroed<TVerifyParams>();
  params.MyCert = const_cast<TCertId*>(fCP->GetSessionCertId("TValidataCertificate.IsRevoked"));
  params.Info = 4;
  TCertificate received = Zeroed<TCertificate>();
  const uint32_t status =
      fCP->fApi->fVerifyCert(fCP->fContext, &params, &fCertificate.CertEncoded, &received);
  if (status != VCERT_OK)
    return true;
  // The library filled `received` with a certificate that nobody here uses, so its contents are
  // released at once.
  fCP->fApi->fFreeCert(fCP->fContext, &received);
  return false;
}

std::string TValidataCertificate::OIDs(const std::string& separator) const {
  std::string result;
  const TPkiType pkiType = fCP ? fCP->PkiType() : pkiValidata;
  for (uint32_t i = 0; i < fCertificate.ExtKeyUsageNum && fCertificate.ExtKeyUsage; ++i)
    result +=
        (i ? separator : std::string()) +
        TValidataSettings::GetExtKeyUsage(pkiType, Text(fCertificate.ExtKeyUsage[i].OID), false);
  return result;
}

// Raises unless the certificate passes the library's policy check for the given time, usages and
// capabilities. A `checkTime` of 0 is handed on as 0; any other value is a local date and time and
// is converted to Unix seconds.
void TValidataCertificate::Verify(double checkTime, const std::string& extKeyUsageList,
                                  TValidataCapabilities capabilities) const {
  if (!HasField(FIELD_CERTENCODED))
    throw EValidataError(rsCertWOEncoded, 3, "TValidataCertificate.Verify");
  if (!fCP)
    throw EAssertionFailed("TValidataCertificate.Verify: no crypto provider");
  TVerifyPolicyParams params = Zeroed<TVerifyPolicyParams>();
  // A crypto server reached through a library without API version 6 gets 0 as the record size;
  // each other combination gets the real size.
  params.size = fCP->CryptoServerMode() && !fCP->Extensions().Contains(vexApiVersion6)
                    ? 0
                    : sizeof(TVerifyPolicyParams);
  params.mycert = const_cast<TCertId*>(fCP->GetSessionCertId("TValidataCertificate.Verify"));
  params.check_time = checkTime == 0 ? 0 : LocalDateTimeToUnix(checkTime);
  params.keyusage = capabilities.Contains(vcpSigning) ? 1u << KEYUSAGE_DIGITAL_SIGNATURE : 0;
  std::vector<std::string> usages;
  std::vector<char*> pointers;
  if (!extKeyUsageList.empty() && ShouldCheckExtKeyUsage()) {
    usages = AnsiSplit(extKeyUsageList);
    if (usages.size() > kMaxExtKeyUsages)
      usages.resize(kMaxExtKeyUsages);
    // The pointers lead into the strings of `usages`, so they are collected after the list has its
    // final length. Both vectors are declared outside the block because the library reads them in
    // the call below.
    for (auto& usage : usages)
      pointers.push_back(usage.data());
    params.eku_num = static_cast<uint32_t>(pointers.size());
    params.extkeyusages = pointers.data();
  }
  fCP->Check(fCP->fApi->fVerifyCertificatePolicy(fCP->fContext, &params, &fCertificate.CertEncoded),
             "VCERT_VerifyCertificatePolicy");
  if (capabilities.Contains(vcpEncryption) && !this->Capabilities().Intersects(capabilities))
    fCP->Check(VCERT_E_NO_KEY_USAGE, "TValidataCertificate.Verify");
}

// Returns the item with its id, from the first occurrence up to the next comma: "CN=Test,O=Org"
// with "O=" gives "O=Org". An empty id or one that does not occur gives an empty text.
std::string TValidataCertificate::NameSubstr(const std::string& value, const std::string& id) {
  const auto at = value.find(id);
  if (id.empty() || at == std::string::npos)
    return std::string();
  const auto end = value.find(',', at);
  return value.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The order of the result is fixed by the list of ids, not by the subject: "O=Org,CN=Test,INN=1"
// becomes "INN=1,CN=Test,O=Org". Items that the subject lacks leave no gap, and an unknown PKI
// type returns the subject unchanged.
std::string TValidataCertificate::GetShortSubject(TPkiType pkiType, const std::string& aSubject) {
  if (pkiType != pkiValidata && pkiType != pkiMicrosoft)
    return aSubject;
  std::string result;
  for (const char* id : {"INN=", "SNILS=", "CN=", "O="}) {
    const std::string item = NameSubstr(aSubject, id);
    if (item.empty())
      continue;
    result += (result.empty() ? std::string() : std::string(",")) + item;
  }
  while (!result.empty() && result.back() == ',')
    result.pop_back();
  return result;
}

std::string TValidataCertificate::ShortSubject() const {
  return fCP ? GetShortSubject(fCP->PkiType(), Subject()) : Subject();
}

// INN and SNILS must agree on both sides, and one that is absent from just one side is a mismatch.
// CN and O count only when the pattern has them. So "INN=1,CN=A" does not match the pattern "CN=A"
// but matches "INN=1".
bool TValidataCertificate::Matches(const std::string& value, const std::string& pattern) const {
  if (!fCP || (fCP->PkiType() != pkiValidata && fCP->PkiType() != pkiMicrosoft))
    return false;
  for (const char* id : {"INN=", "SNILS="})
    if (!SameText(NameSubstr(value, id), NameSubstr(pattern, id)))
      return false;
  for (const char* id : {"CN=", "O="}) {
    const std::string wanted = NameSubstr(pattern, id);
    if (!wanted.empty() && !SameText(NameSubstr(value, id), wanted))
      return false;
  }
  return true;
}

bool TValidataCertificate::MatchesAlgorithm(const std::string& value) const {
  const std::string own = Algorithm();
  if (own == value)
    return true;
  const auto gost = [](const std::string& name) {
    return name == "GOST R 34.10-2001" || name == "GOST R 34.10-2012" ||
           name == "GOST R 34.10-2012 (256 bit)";
  };
  return gost(own) == gost(value);
}

std::string TValidataCertificate::CertificateID(const std::string& separator) const {
  if (!KeyId().empty())
    return "key" + separator + "\"" + KeyId() + "\"";
  return "serial" + separator + "\"" + SerialNumber() + "\"";
}

// ---- TValidataCertificates

TValidataCertificates::~TValidataCertificates() {
  Clear();
}

// Certificates are shared between lists through fListCount, and the list that drops the last
// reference deletes the object. The slot itself is left in place, so callers must remove it
// afterwards.
void TValidataCertificates::Release(int index) {
  TValidataCertificate* certificate = fList[static_cast<std::size_t>(index)];
  if (certificate && --certificate->fListCount < 1)
    delete certificate;
}

void TValidataCertificates::Clear() {
  for (int i = 0; i < Count(); ++i)
    Release(i);
  fList.clear();
}

// Takes a share in the certificate. Once added, it lives as long as some list holds it, so the
// caller must no longer delete it. A null entry is allowed and keeps its place.
int TValidataCertificates::Add(TValidataCertificate* certificate) {
  fList.push_back(certificate);
  if (certificate)
    ++certificate->fListCount;
  return Count() - 1;
}

void TValidataCertificates::Add(const TValidataCertificates& other) {
  // Works on a copy of the pointers, because adding a list to itself would otherwise grow the
  // vector while it is being walked.
  const std::vector<TValidataCertificate*> items = other.fList;
  for (TValidataCertificate* certificate : items)
    Add(certificate);
}

void TValidataCertificates::Delete(int index) {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  Release(index);
  fList.erase(fList.begin() + index);
}

// Looks for the same object, not for an equal certificate. Afterwards the pointer may be dangling,
// since the object is deleted when no other list holds it.
int TValidataCertificates::Remove(TValidataCertificate* certificate) {
  const auto at = std::find(fList.begin(), fList.end(), certificate);
  if (at == fList.end())
    return -1;
  const int index = static_cast<int>(at - fList.begin());
  Delete(index);
  return index;
}

// Compares by serial number, so the result can be a different object from the one passed in.
// DoFind uses it to leave out certificates that a list already has.
TValidataCertificate* TValidataCertificates::Find(const TValidataCertificate* certificate) const {
  if (!certificate)
    return nullptr;
  for (TValidataCertificate* item : fList)
    if (item && item->SerialNumber() == certificate->SerialNumber())
      return item;
  return nullptr;
}

TValidataCertificate* TValidataCertificates::GetCertificate(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return fList[static_cast<std::size_t>(index)];
}

// ---- TValidataSignature

TValidataSignature::TValidataSignature(TValidataCryptoProvider* cp, const TSignStatus& status)
    : fCP(cp), fStatus(status.Status), fTime(UnixToLocalDateTime(status.Time)) {
  // The new certificate takes over the contents of the record behind status.Cert, so whoever
  // releases the verify result must not free them again.
  if (status.Cert)
    fCertificate = std::make_unique<TValidataCertificate>(cp, *status.Cert);
}

// The text is asked for on each call and needs the provider to be still alive.
std::string TValidataSignature::StatusStr() const {
  return fCP ? fCP->Api().VCERT_GetErrorText(fStatus) : std::string();
}

TValidataSignature* TValidataSignatures::GetSignature(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return fList[static_cast<std::size_t>(index)].get();
}

// ---- TValidataCryptoProvider: creation

std::unique_ptr<TValidataCryptoProvider>
TValidataCryptoProvider::DoCreate(TValidataProviderClass aClass, TPkiType aPkiType,
                                  bool aCryptoServer, TValidataCapabilities aCapabilities) {
  if (aPkiType != pkiValidata && aPkiType != pkiMicrosoft)
    throw EAssertionFailed("TValidataCryptoProvider.DoCreate: bad PKI type");
  std::string dllName;
  std::string auxDll;
  TValidataLibType libType = dllZPKI;
  bool libFound = false;
  if (aCryptoServer) {
    dllName = "libpki1.dll";
  } else {
    // Takes the first library type of the PKI type whose library is available; returning true
    // moves on to the next one.
    TValidataSettings::ForEachLibType(aPkiType, Forward, [&](TValidataLibType type) {
      if (!TVCERTApi::Available(kValidataLibParams[type].DllName))
        return true;
      dllName = kValidataLibParams[type].DllName;
      auxDll = kValidataLibParams[type].AuxDll;
      libType = type;
      libFound = true;
      return false;
    });
    if (!libFound)
      libType = aPkiType == pkiMicrosoft ? dllRPKI : dllZPKI;
  }
  auto api = std::make_unique<TVCERTApi>(aCryptoServer, dllName, auxDll);
  const bool v5 = api->Validata5Support();
  const bool v6 = api->Validata6Support();
  std::unique_ptr<TValidataCryptoProvider> provider;
  // Version 6 is used whenever the library offers it, unless version 5 is offered too and was
  // asked for. A library with version 6 alone thus ignores a request for vpcVersion5, and one with
  // neither gets the version 5 class.
  if (v6 && !(v5 && aClass == vpcVersion5))
    provider = std::make_unique<TValidataCryptoProviderV6>();
  else
    provider = std::make_unique<TValidataCryptoProviderV5>();
  // Repeats the condition above so that Duplicate can ask for the same class again; the two must
  // be changed together.
  provider->fVersion6 = v6 && !(v5 && aClass == vpcVersion5);
  provider->fApi = std::move(api);
  provider->fDllName = dllName;
  provider->fPkiType = aPkiType;
  provider->fWantedCapabilities = aCapabilities;
  // The library type of a crypto server cannot be read from a local file, so it follows from the
  // API version.
  provider->fLibType = aCryptoServer ? (v6 ? dllZPKI : dllXPKI) : libType;
  if (v5)
    provider->fExtensions.Include(vexApiVersion5);
  if (v6)
    provider->fExtensions.Include(vexApiVersion6);
  // Set for local use of a library without API version 6.
  if (!aCryptoServer && !v6)
    provider->fExtensions.Include(vexSecureChannel);
  return provider;
}

std::unique_ptr<TValidataCryptoProvider> TValidataCryptoProvider::CreateLocal(
    const std::string& profileName, uint32_t initFlags, const TValidataLoadEvent& /*aOnLoad*/,
    const TValidataLogEvent& aOnLog, TValidataCapabilities aCapabilities,
    TValidataInitOptions aOptions, TValidataProviderClass aClass) {
  std::string nameNoPrefix;
  // The prefix decides both the PKI type and whose profiles are searched. Library types other than
  // dllZPKI list no profiles, so their paths stay empty and DoCreateLocal raises
  // VCERT_E_NO_PROFILE.
  const TValidataLibType libType = TValidataSettings::GetLibType(profileName, &nameNoPrefix);
  auto provider =
      DoCreate(aClass, TValidataSettings::LibTypeToPkiType(libType), false, aCapabilities);
  provider->fProfileName = profileName;

  TValidataProfiles profiles;
  TValidataSettings::GetProfiles(libType, profiles, false);
  const std::string iniName = TValidataSettings::ZpkiIniFileName();
  if (aOnLog)
    aOnLog(EValidataError::FormatMessage("\t\t%s: %d profiles found", iniName.c_str(),
                                         static_cast<int>(profiles.size())));
  std::string psePath;
  std::string localPath;
  std::string ldapPath;
  if (!profiles.empty()) {
    const std::string lastUsed = TValidataSettings::GetCurrentProfile(libType, false);
    const TIniImage ini(iniName);
    // The directory named in the general section "store_2" is the default, which a profile's own
    // store_2 key replaces further down.
    if (!(initFlags & kInitNoDirectory))
      ldapPath = ini.ReadString("store_2", "name");
    for (std::size_t i = 0; i < profiles.size(); ++i) {
      const std::string section = "Profile_" + std::to_string(profiles[i].Number);
      if (!ini.SectionExists(section))
        continue;
      if (aOnLog)
        aOnLog(EValidataError::FormatMessage("\t\t%d. Profile=%s", static_cast<int>(i),
                                             profiles[i].Name.c_str()));
      // A profile is taken by its name without prefix or, when no name was given and
      // vioUseCurrentProfile is set, because it is the current one. The first match ends the loop.
      const bool wanted = SameText(profiles[i].Name, nameNoPrefix) ||
                          (aOptions.Contains(vioUseCurrentProfile) && nameNoPrefix.empty() &&
                           profiles[i].Name == lastUsed);
      if (!wanted)
        continue;
      // Replaces the name that was passed in by the one from the file, so the provider reports a
      // prefixed name even when the current profile was chosen for an empty one.
      provider->fProfileName = kValidataLibParams[libType].ShortPkiPrefix + profiles[i].Name;
      psePath = ini.ReadString(section, "store_0");
      localPath = ini.ReadString(section, "store_1");
      if (const std::string store2 = ini.ReadString(section, "store_2"); !store2.empty())
        ldapPath = store2;
      break;
    }
  }
  provider->DoCreateLocal(std::string(), psePath, localPath, ldapPath, initFlags, aOnLog);
  return provider;
}

// Opens a context from a folder instead of a profile; DoCreateLocal derives both store paths from
// `basePath`.
std::unique_ptr<TValidataCryptoProvider> TValidataCryptoProvider::CreateLocalEx(
    TPkiType aPkiType, const std::string& basePath, const std::string& ldapPath, uint32_t initFlags,
    const TValidataLogEvent& aOnLog, TValidataCapabilities aCapabilities,
    TValidataProviderClass aClass) {
  auto provider = DoCreate(aClass, aPkiType, false, aCapabilities);
  provider->DoCreateLocal(basePath, std::string(), std::string(), ldapPath, initFlags, aOnLog);
  return provider;
}

std::unique_ptr<TValidataCryptoProvider> TValidataCryptoProvider::CreateRemote(
    TPkiType aPkiType, const std::vector<std::string>& servers, const std::string& aAlias,
    uint32_t aRPCTimeout, TValidataCapabilities aCapabilities, const TValidataLoadEvent& aOnLoad) {
  auto provider = DoCreate(vpcDefault, aPkiType, true, aCapabilities);
  provider->DoCreateRemote(servers, aAlias, aRPCTimeout, aOnLoad);
  return provider;
}

std::unique_ptr<TValidataCryptoProvider> TValidataCryptoProvider::CreateRemote(
    TPkiType aPkiType, const std::string& serverList, const std::string& aAlias,
    uint32_t aRPCTimeout, TValidataCapabilities aCapabilities, const TValidataLoadEvent& aOnLoad) {
  // Splits the list at commas, trims blanks and drops empty items: "a, b,," gives "a" and "b".
  std::vector<std::string> servers;
  std::string item;
  std::istringstream stream(serverList);
  while (std::getline(stream, item, ','))
    if (const auto first = item.find_first_not_of(' '); first != std::string::npos)
      servers.push_back(item.substr(first, item.find_last_not_of(' ') - first + 1));
  return CreateRemote(aPkiType, servers, aAlias, aRPCTimeout, aCapabilities, aOnLoad);
}

void TValidataCryptoProvider::DoCreateLocal(const std::string& basePath, const std::string& psePath,
                                            const std::string& localPath,
                                            const std::string& ldapPath, uint32_t initFlags,
                                            const TValidataLogEvent& aOnLog) {
  fInitFlags = initFlags;
  // With this flag fLdapPath stays empty, so the directory is left out even when the profile names
  // one.
  if (!(initFlags & kInitNoDirectory))
    fLdapPath = ldapPath;
  // Without a folder or a key store path there is nothing to open. Check raises here, before the
  // library is called.
  if (basePath.empty() && psePath.empty())
    Check(VCERT_E_NO_PROFILE, "CryptoProvider.CreateLocal('" + fProfileName + "')");
  fPSEPath = !psePath.empty() ? psePath : "pse://signed/" + WithDelimiter(basePath) + "local.pse";
  fLocalPath = !localPath.empty() ? localPath : "file://" + WithDelimiter(basePath) + "local.gdbm";

  TInitLocalParams params = Zeroed<TInitLocalParams>();
  params.Size = sizeof(TInitLocalParams);
  params.Flag = initFlags;
  // These pointers lead into the provider's own strings, which stay unchanged while the library
  // reads them.
  params.Pse = fPSEPath.c_str();
  params.LocalStore = fLocalPath.c_str();
  params.Ldap = fLdapPath.c_str();
  params.PinCode = nullptr;
  if (aOnLog) {
    aOnLog(EValidataError::FormatMessage("\t\tParams.Size=%d", static_cast<int>(params.Size)));
    aOnLog(EValidataError::FormatMessage("\t\tParams.Flag=0x%x", params.Flag));
    aOnLog(EValidataError::FormatMessage("\t\tParams.pse=%s", params.Pse));
    aOnLog(EValidataError::FormatMessage("\t\tParams.LocalStore=%s", params.LocalStore));
    aOnLog(EValidataError::FormatMessage("\t\tParams.Ldap=%s", params.Ldap));
    // A PIN is never shown: a fixed mask when one is set, nothing when none is.
    aOnLog(EValidataError::FormatMessage("\t\tParams.PinCode=%s",
                                         params.PinCode && *params.PinCode ? "********" : ""));
  }
  uint32_t status;
  {
    // Opening a context is serialised with the opening and closing done by other providers, which
    // take the same lock.
    TSettingsLock lock;
    status = fApi->fInitializeEx(CRYPT_LOCAL, &params, &fContext);
    // For pkiMicrosoft a missing or failing CSP is given one more chance: the loader library is
    // brought in with its symbols visible to others, and the same call is repeated. The handle is
    // not closed, so the library stays loaded. If loading fails, the first status remains and is
    // raised below.
    if (fPkiType == pkiMicrosoft && (status == VCERT_E_NO_CSP || status == VCERT_E_CSP_INIT)) {
      if (dlopen("tumldr.dll", RTLD_NOW | RTLD_GLOBAL)) {
        if (aOnLog) {
          aOnLog(EValidataError::FormatMessage(
              "\t\tVCERT_InitializeEx(CRYPT_LOCAL, Params, fContext): 0x%x", status));
          aOnLog("\t\tInitializing TUMAR CSP and retrying...");
        }
        status = fApi->fInitializeEx(CRYPT_LOCAL, &params, &fContext);
      } else if (aOnLog) {
        const char* why = dlerror();
        aOnLog(EValidataError::FormatMessage("Trying to initialize TUMAR CSP (%s): %s",
                                             "tumldr.dll", why ? why : ""));
      }
    }
  }
  if (aOnLog)
    aOnLog(EValidataError::FormatMessage(
        "\t\tVCERT_InitializeEx(CRYPT_LOCAL, Params, fContext): 0x%x", status));
  Check(status, "VCERT_InitializeEx");
  // Must be set before the session certificate is looked up: the lookup and GetSessionCertId treat
  // a provider without this flag as a remote one. A failing certificate check raises, and the
  // half-built provider is then destroyed by its creator.
  fLocalMode = true;
  CheckSessionCertificate();
}

void TValidataCryptoProvider::DoCreateRemote(const std::vector<std::string>& servers,
                                             const std::string& aAlias, uint32_t aRPCTimeout,
                                             const TValidataLoadEvent& aOnLoad) {
  fRPCTimeout = aRPCTimeout;
  fCryptoServers = servers;
  // Checked before any array is built, so an oversized list is refused without contacting a
  // server.
  if (servers.size() > kMaxReceivers)
    throw EValidataError::CreateFmt(rsMaxCpServerNum, 5, "TValidataCryptoProvider.CreateRemote",
                                    std::string(), static_cast<int>(kMaxReceivers));
  std::vector<std::string> names;
  std::vector<char*> pointers;
  names.reserve(servers.size());
  pointers.reserve(servers.size());
  for (const auto& server : servers)
    names.push_back("ncacn_ip_tcp:" + server);
  // The addresses are taken in a second loop, when `names` no longer grows; both vectors live
  // until the library call has returned.
  for (auto& name : names)
    pointers.push_back(name.data());
  TInitRemoteParams params = Zeroed<TInitRemoteParams>();
  params.Size = sizeof(TInitRemoteParams);
  params.Flag = 0;
  params.Timeout = aRPCTimeout;
  params.ServerNum = static_cast<uint32_t>(pointers.size());
  params.Servers = pointers.data();
  // The handler is told the first server before the connection is tried, so it runs even if the
  // attempt then fails.
  if (aOnLoad && !servers.empty())
    aOnLoad(this, servers.front());
  uint32_t status;
  {
    TSettingsLock lock;
    status = fApi->fInitializeEx(CRYPT_CRSRV, &params, &fContext);
  }
  Check(status, "VCERT_InitializeEx");
  // The alias has to be in place before the check, because GetSessionCertificates uses it to
  // choose the certificate.
  fCrSrvAlias = aAlias;
  CheckSessionCertificate();
}

TValidataCryptoProvider::~TValidataCryptoProvider() {
  // Session certificates are released first: their destructor calls the library with this
  // provider's context, which is closed below. Certificates held elsewhere must be gone by now for
  // the same reason.
  fSessionCertificate = nullptr;
  fSessionCertificates.reset();
  if (fContext && fApi && fApi->fUninitialize) {
    // A destructor cannot raise: a failing release of the context is not reported.
    TSettingsLock lock;
    fApi->fUninitialize(fContext);
  }
}

// Duplicates the library context and builds a new provider around it with the same class, paths
// and mode. Session certificates are not shared: they point to the provider they came from, so the
// copy loads its own when it is asked for them.
std::unique_ptr<TValidataCryptoProvider> TValidataCryptoProvider::Duplicate() const {
  void* context = fApi->fDuplicateContext(fContext);
  if (!context)
    throw EValidataError(rsDupCtxFailed, VCERT_E_INTERNAL, "DuplicateContext");
  std::unique_ptr<TValidataCryptoProvider> copy;
  try {
    copy =
        DoCreate(fVersion6 ? vpcDefault : vpcVersion5, fPkiType, !fLocalMode, fWantedCapabilities);
  } catch (...) {
    // Until `copy` holds the context nothing else would close it, so a failure in between has to
    // do so.
    fApi->fUninitialize(context);
    throw;
  }
  copy->fContext = context;
  copy->fPSEPath = fPSEPath;
  copy->fLocalPath = fLocalPath;
  copy->fLdapPath = fLdapPath;
  copy->fLocalMode = fLocalMode;
  copy->fProfileName = fProfileName;
  copy->fInitFlags = fInitFlags;
  copy->fRPCTimeout = fRPCTimeout;
  copy->fCryptoServers = fCryptoServers;
  copy->fCrSrvAlias = fCrSrvAlias;
  return copy;
}

// ---- session certificates

TValidataCertificates& TValidataCryptoProvider::GetSessionCertificates() {
  // The list is fetched once and kept for the life of the provider. With an alias on a crypto
  // server more than one match is an error, since the alias has to single out one certificate.
  if (fSessionCertificates)
    return *fSessionCertificates;
  TFindParams params = Zeroed<TFindParams>();
  params.Flag = kFindMyCertificates;
  params.Info = kAllCertFields;
  if (!fLocalMode && !fCrSrvAlias.empty()) {
    fAliasId = Zeroed<TCertId>();
    fAliasId.ChoiceType = ID_ALIAS;
    fAliasId.alias = fCrSrvAlias.data();
    params.MyCert = &fAliasId;
  }
  std::unique_ptr<TValidataCertificates> found;
  // The algorithm check must stay off here: DoFind would ask for the session certificate, which
  // calls this method again before the list is stored. Finding nothing raises, so `found` is set
  // on the next line.
  DoFind(params, found, true, {}, false, false, {});
  if (!fLocalMode && !fCrSrvAlias.empty() && found->Count() > 1)
    throw EValidataError::CreateFmt(rsBadRemoteSession, 2, "VCERT_FindCert(FLAG_FIND_MY)",
                                    std::string(), fCrSrvAlias.c_str());
  // Stored after the checks, so a failed attempt leaves no list behind and the next call searches
  // again.
  fSessionCertificates = std::move(found);
  return *fSessionCertificates;
}

// Picks the first session certificate unless one was chosen before, and returns null when the list
// is empty.
TValidataCertificate* TValidataCryptoProvider::GetSessionCertificate() {
  if (!fSessionCertificate) {
    TValidataCertificates& certificates = GetSessionCertificates();
    if (certificates.Count() > 0) {
      fSessionCertificate = certificates[0];
      // On a crypto server the PKI type given at creation is corrected from the certificate: "RSA"
      // means pkiMicrosoft, anything else pkiValidata.
      if (!fLocalMode && fSessionCertificate)
        fPkiType = fSessionCertificate->Algorithm() == "RSA" ? pkiMicrosoft : pkiValidata;
    }
  }
  return fSessionCertificate;
}

// Null drops the choice, and the next GetSessionCertificate then takes the first one. In local
// mode any value has that effect. Otherwise the value must be an object from the provider's own
// list; an equal certificate from another search raises, with the old choice already gone.
void TValidataCryptoProvider::SetSessionCertificate(TValidataCertificate* value) {
  fSessionCertificate = nullptr;
  if (fLocalMode || !value)
    return;
  TValidataCertificates& certificates = GetSessionCertificates();
  for (int i = 0; i < certificates.Count(); ++i)
    if (certificates[i] == value) {
      fSessionCertificate = value;
      return;
    }
  throw EValidataError(rsBadSessCert, 6, "TValidataCryptoProvider.SetSessionCertificate");
}

// Run at the end of both ways of opening a provider, so one whose certificate fails the policy
// check or lacks the wanted capabilities is not handed out.
void TValidataCryptoProvider::CheckSessionCertificate() {
  if (TValidataCertificate* certificate = GetSessionCertificate())
    certificate->Verify(0, std::string(), fWantedCapabilities);
}

// Null in local mode, where the library is not told a certificate. On a crypto server a chosen
// session certificate is required, and its absence is reported under the caller's `name`. The id
// belongs to that certificate and must not be kept beyond it.
const TCertId* TValidataCryptoProvider::GetSessionCertId(const std::string& name) {
  if (fLocalMode)
    return nullptr;
  if (!fSessionCertificate)
    throw EValidataError(rsNoRemoteSession, 2, name);
  return &fSessionCertificate->CertId();
}

TValidataCapabilities TValidataCryptoProvider::Capabilities() {
  TValidataCertificate* certificate = GetSessionCertificate();
  return certificate ? certificate->Capabilities() : TValidataCapabilities();
}

// ---- errors

void TValidataCryptoProvider::Check(uint32_t status, const std::string& name) {
  if (status == VCERT_OK)
    return;
  const std::string text = fApi->VCERT_GetErrorText(status);
  throw EValidataError(text, status, name, GetErrorStack());
}

// Lets a bad signature through as a result while other failures raise, so the returned status is
// either VCERT_OK or VCERT_E_BAD_SIGNATURE.
uint32_t TValidataCryptoProvider::CheckVerify(uint32_t status, const std::string& name) {
  if (status != VCERT_E_BAD_SIGNATURE)
    Check(status, name);
  return status;
}

// Collects the library's error entries, one per call, until it returns another status than
// VCERT_OK. That status must not go through Check, which calls this method itself.
std::string TValidataCryptoProvider::GetErrorStack() {
  if (!fApi->fGetErrorLineEx)
    return std::string();
  std::string stack;
  for (int count = 0; count < kMaxErrorLines; ++count) {
    TMemBlk text{}, file{}, data{};
    uint32_t line = 0;
    uint32_t code = 0;
    if (fApi->fGetErrorLineEx(fContext, &text, &file, &data, &line, &code) != VCERT_OK)
      break;
    std::string entry = EValidataError::FormatMessage(
        "%s(%d): %s", ToString(file).c_str(), static_cast<int>(line), ToString(text).c_str());
    if (data.len)
      entry += " " + ToString(data);
    // The three texts were allocated by the library, so each is released with its own function
    // after it has been copied into `entry`.
    FreeMemBlk(text);
    FreeMemBlk(file);
    FreeMemBlk(data);
    stack += (stack.empty() ? std::string() : std::string("\r\n")) + entry;
  }
  return stack;
}

void TValidataCryptoProvider::FreeMem(void* pointer) {
  if (pointer)
    fApi->fFreeMem(pointer);
}

// For blocks that the library allocated; blocks of the program's own are released with
// FreeProgramMemBlk. The block is cleared afterwards, so a second call does nothing.
void TValidataCryptoProvider::FreeMemBlk(TMemBlk& block) {
  FreeMem(block.buf);
  Clear(block);
}

// ---- operations

void TValidataCryptoProvider::SetAuthData(const std::string& password) {
  if (!fApi->fSetAuthData)
    Check(VCERT_E_NOT_SUPPORTED, "VCERT_SetAuthData");
  TMemBlk block{};
  CreateFrom(block, password.data(), static_cast<uint32_t>(password.size()));
  Check(fApi->fSetAuthData(fContext, &block), "VCERT_SetAuthData");
}

// Authorises signing, encryption and decryption one after the other with the same password. The
// first failure raises, and functions authorised before it are not taken back.
void TValidataCryptoProvider::Authorize(const std::string& password) {
  if (!fApi->fAuthorize)
    Check(VCERT_E_NOT_SUPPORTED, "VCERT_Authorize(CRSRV_FUNC_SIGN)");
  TMemBlk block{};
  CreateFrom(block, password.data(), static_cast<uint32_t>(password.size()));
  const TCertId* id = fLocalMode ? nullptr : GetSessionCertId("TValidataCryptoProvider.Authorize");
  Check(fApi->fAuthorize(fContext, id, CRSRV_FUNC_SIGN, &block),
        "VCERT_Authorize(CRSRV_FUNC_SIGN)");
  Check(fApi->fAuthorize(fContext, id, CRSRV_FUNC_ENCRYPT, &block),
        "VCERT_Authorize(CRSRV_FUNC_ENCRYPT)");
  Check(fApi->fAuthorize(fContext, id, CRSRV_FUNC_DECRYPT, &block),
        "VCERT_Authorize(CRSRV_FUNC_DECRYPT)");
}

namespace {
void RequirePkcs7(bool pkcs7) {
  if (!pkcs7)
    throw EAssertionFailed("Modern software should use PKCS7 format instead of SIMPLE one");
}
} // namespace

// Accepts either an entirely empty block or a buffer strictly larger than the input. For 100 bytes
// of input, null with length 0 and a buffer of 101 bytes pass; a buffer of 100 bytes, or a null
// pointer with a length, raises.
void TValidataCryptoProvider::CheckOutMemBlk(const TMemBlk& block, uint32_t inputLength,
                                             const std::string& name) {
  const bool empty = block.len == 0 && block.buf == nullptr;
  if (!empty && !(block.buf != nullptr && block.len > inputLength))
    throw EValidataError(rsBadOutPtr, 7, name);
}

// The session certificate is looked up here, so on a crypto server without one the operation fails
// before the library is called.
TSignParams TValidataCryptoProvider::MakeSignParams(bool addSessionCertificate,
                                                    const std::string& name) {
  TSignParams params = Zeroed<TSignParams>();
  params.Flag = kSignCertFlags[addSessionCertificate ? 1 : 0];
  params.MyCert = const_cast<TCertId*>(GetSessionCertId(name));
  return params;
}

TVerifyParams TValidataCryptoProvider::MakeVerifyParams(bool deleteSignature) {
  TVerifyParams params = Zeroed<TVerifyParams>();
  params.Flag = kSignDelFlags[deleteSignature ? 1 : 0];
  params.Info = kAllCertFields;
  return params;
}

// Fills the receiver part of the record and leaves MyCert to the caller. At least one and at most
// 100 receivers are accepted, and a null entry raises.
void PrepareEncrypt(TPreparedEncrypt& record,
                    const std::vector<const TValidataCertificate*>& receivers) {
  const char* const name = "TValidataCryptoProvider.PrepareEncrypt";
  if (receivers.empty())
    throw EValidataError(rsNoReceivers, 4, name);
  if (receivers.size() > kMaxReceivers)
    throw EValidataError::CreateFmt(rsMaxCpServerNum, 5, name, std::string(),
                                    static_cast<int>(kMaxReceivers));
  record.Receivers.clear();
  for (const TValidataCertificate* receiver : receivers) {
    if (!receiver)
      throw EValidataError(rsNoReceiver, 4, name);
    // Copies the record but not the texts it points to, so the receivers have to live until the
    // encryption is done.
    record.Receivers.push_back(receiver->Certificate());
  }
  record.Params.ReceiverNum = static_cast<uint32_t>(record.Receivers.size());
  // Points into the vector of the same record: after this line Receivers must not be changed, or
  // the pointer goes stale.
  record.Params.Receivers = record.Receivers.data();
}

namespace {
std::vector<const TValidataCertificate*> ListOf(const TValidataCertificates& certificates) {
  std::vector<const TValidataCertificate*> list;
  list.reserve(static_cast<std::size_t>(certificates.Count()));
  for (int i = 0; i < certificates.Count(); ++i)
    list.push_back(certificates[i]);
  return list;
}
} // namespace

void TValidataCryptoProvider::SignFile(bool pkcs7, const std::string& input,
                                       const std::string& output, bool detached,
                                       const std::string& existingSignature,
                                       bool addSessionCertificate) {
  RequirePkcs7(pkcs7);
  const TSignParams params =
      MakeSignParams(addSessionCertificate, "TValidataCryptoProvider.SignFile");
  DoSignFile(params, input, output, detached, existingSignature);
}

// Signs a block in memory; `existingSignature` may be null and is handed on as it is.
void TValidataCryptoProvider::SignMem(bool pkcs7, const TMemBlk& input, TMemBlk& output,
                                      bool detached, const TMemBlk* existingSignature,
                                      bool addSessionCertificate) {
  RequirePkcs7(pkcs7);
  // A detached signature does not contain the input, so the rule that the output must be larger
  // than the input does not apply to it.
  if (!detached)
    CheckOutMemBlk(output, input.len, "TValidataCryptoProvider.SignMem");
  const TSignParams params =
      MakeSignParams(addSessionCertificate, "TValidataCryptoProvider.SignMem");
  DoSignMem(params, input, output, detached, existingSignature);
}

void TValidataCryptoProvider::EncryptFile(
    bool pkcs7, const std::string& input, const std::string& output,
    const std::vector<const TValidataCertificate*>& receivers) {
  RequirePkcs7(pkcs7);
  TPreparedEncrypt record;
  PrepareEncrypt(record, receivers);
  record.Params.MyCert =
      const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.EncryptFile"));
  DoEncryptFile(record.Params, input, output);
}

// The overload for a certificate list copies the pointers and no ownership, so the list must stay
// unchanged during the call.
void TValidataCryptoProvider::EncryptFile(bool pkcs7, const std::string& input,
                                          const std::string& output,
                                          const TValidataCertificates& receivers) {
  EncryptFile(pkcs7, input, output, ListOf(receivers));
}

void TValidataCryptoProvider::EncryptMem(
    bool pkcs7, const TMemBlk& input, TMemBlk& output,
    const std::vector<const TValidataCertificate*>& receivers) {
  RequirePkcs7(pkcs7);
  CheckOutMemBlk(output, input.len, "TValidataCryptoProvider.EncryptMem");
  TPreparedEncrypt record;
  PrepareEncrypt(record, receivers);
  record.Params.MyCert =
      const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.EncryptMem"));
  DoEncryptMem(record.Params, input, output);
}

void TValidataCryptoProvider::EncryptMem(bool pkcs7, const TMemBlk& input, TMemBlk& output,
                                         const TValidataCertificates& receivers) {
  EncryptMem(pkcs7, input, output, ListOf(receivers));
}

void TValidataCryptoProvider::SignAndEncryptFile(
    bool pkcs7, const std::string& input, const std::string& output,
    const std::vector<const TValidataCertificate*>& receivers) {
  RequirePkcs7(pkcs7);
  TPreparedEncrypt record;
  PrepareEncrypt(record, receivers);
  const char* const name = "TValidataCryptoProvider.SignAndEncryptFile";
  const TSignParams sign = MakeSignParams(true, name);
  // Both steps act for the same session certificate, so the id found for signing is reused.
  record.Params.MyCert = sign.MyCert;
  DoSignAndEncryptFile(sign, record.Params, input, output);
}

void TValidataCryptoProvider::SignAndEncryptMem(
    bool pkcs7, const TMemBlk& input, TMemBlk& output,
    const std::vector<const TValidataCertificate*>& receivers) {
  RequirePkcs7(pkcs7);
  const char* const name = "TValidataCryptoProvider.SignAndEncryptMem";
  CheckOutMemBlk(output, input.len, name);
  TPreparedEncrypt record;
  PrepareEncrypt(record, receivers);
  const TSignParams sign = MakeSignParams(true, name);
  record.Params.MyCert = sign.MyCert;
  DoSignAndEncryptMem(sign, record.Params, input, output);
}

// Decides who owns the sender's record after decryption. If the caller wants the sender and the
// library filled one, a certificate takes it over and the result is not freed here. Otherwise the
// caller's pointer is emptied, so no sender of an earlier message remains, and the library frees
// the result.
void TValidataCryptoProvider::HandleDecryptResult(TDecryptResult& result,
                                                  std::unique_ptr<TValidataCertificate>* sender) {
  if (sender && result.Sender.Fields != 0) {
    // The certificate takes over the record's contents.
    *sender = std::make_unique<TValidataCertificate>(this, result.Sender);
    return;
  }
  if (sender)
    sender->reset();
  fApi->fFreeDecryptResult(fContext, &result);
}

void TValidataCryptoProvider::DecryptFile(const std::string& input, const std::string& output,
                                          std::unique_ptr<TValidataCertificate>* sender) {
  TDecryptParams params = Zeroed<TDecryptParams>();
  params.MyCert = const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.DecryptFile"));
  // The sender's fields are asked for just when the caller wants them; with 0 the library is asked
  // for none.
  params.Info = sender ? kAllCertFields : 0;
  TDecryptResult result = Zeroed<TDecryptResult>();
  DoDecryptFile(params, input, output, result);
  HandleDecryptResult(result, sender);
}

void TValidataCryptoProvider::DecryptMem(const TMemBlk& input, TMemBlk& output,
                                         std::unique_ptr<TValidataCertificate>* sender) {
  CheckOutMemBlk(output, input.len, "TValidataCryptoProvider.DecryptMem");
  TDecryptParams params = Zeroed<TDecryptParams>();
  params.MyCert = const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.DecryptMem"));
  params.Info = sender ? kAllCertFields : 0;
  TDecryptResult result = Zeroed<TDecryptResult>();
  DoDecryptMem(params, input, output, result);
  HandleDecryptResult(result, sender);
}

// Turns a verify result into signature objects and one verdict. True needs VCERT_OK for the call,
// VCERT_OK for each signature and at least one signature. The result record is released on both
// the normal and the failing path.
bool TValidataCryptoProvider::HandleVerify(uint32_t status, TVerifyResult& result,
                                           std::unique_ptr<TValidataSignatures>* signatures) {
  auto list = std::make_unique<TValidataSignatures>();
  bool allValid = status == VCERT_OK;
  // Declared outside the try block because the handler continues from the record at which the loop
  // stopped. If the second of three fails, the first belongs to `list`, the second was released by
  // its certificate's constructor and the handler frees the third.
  uint32_t i = 0;
  try {
    for (; i < result.SignNum && result.Signs; ++i) {
      list->Append(std::make_unique<TValidataSignature>(this, result.Signs[i]));
      if (result.Signs[i].Status != VCERT_OK)
        allValid = false;
    }
  } catch (...) {
    // The failing record went with its certificate; the later ones are still ours.
    for (++i; i < result.SignNum; ++i)
      if (result.Signs[i].Cert)
        fApi->fFreeCert(fContext, result.Signs[i].Cert);
    fApi->fFreeVerifyResult(fContext, &result);
    throw;
  }
  // Data without any signature is not verified data.
  if (list->Count() == 0)
    allValid = false;
  fApi->fFreeVerifyResult(fContext, &result);
  // The caller's pointer is replaced at the very end, so it keeps its old value when an exception
  // leaves the method. The list is handed over for a false verdict too, which lets the caller
  // inspect each status.
  if (signatures)
    *signatures = std::move(list);
  return allValid;
}

bool TValidataCryptoProvider::VerifyFile(std::unique_ptr<TValidataSignatures>* signatures,
                                         const std::string& input, const std::string& output,
                                         bool deleteSignature, const std::string& detachedData) {
  TVerifyParams params = MakeVerifyParams(deleteSignature);
  params.MyCert = const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.VerifyFile"));
  TVerifyResult result = Zeroed<TVerifyResult>();
  const uint32_t status = DoVerifyFile(params, input, detachedData, output, result);
  return HandleVerify(status, result, signatures);
}

// Both `output` and `detachedData` may be null; the output block is tested just when there is one.
bool TValidataCryptoProvider::VerifyMem(std::unique_ptr<TValidataSignatures>* signatures,
                                        const TMemBlk& input, TMemBlk* output, bool deleteSignature,
                                        const TMemBlk* detachedData) {
  if (output)
    CheckOutMemBlk(*output, input.len, "TValidataCryptoProvider.VerifyMem");
  TVerifyParams params = MakeVerifyParams(deleteSignature);
  params.MyCert = const_cast<TCertId*>(GetSessionCertId("TValidataCryptoProvider.VerifyMem"));
  TVerifyResult result = Zeroed<TVerifyResult>();
  const uint32_t status = DoVerifyMem(params, input, detachedData, output, result);
  return HandleVerify(status, result, signatures);
}

// Runs both steps in one library call and returns the verdict on the signatures; a false answer
// does not mean that decryption failed.
bool TValidataCryptoProvider::DecryptAndVerifyFile(
    const std::string& input, const std::string& output,
    std::unique_ptr<TValidataCertificate>* sender,
    std::unique_ptr<TValidataSignatures>* signatures) {
  const char* const name = "TValidataCryptoProvider.DecryptAndVerifyFile";
  TDecryptParams decrypt = Zeroed<TDecryptParams>();
  decrypt.MyCert = const_cast<TCertId*>(GetSessionCertId(name));
  decrypt.Info = sender ? kAllCertFields : 0;
  TVerifyParams verify = MakeVerifyParams(false);
  verify.MyCert = decrypt.MyCert;
  TDecryptResult decrypted = Zeroed<TDecryptResult>();
  TVerifyResult result = Zeroed<TVerifyResult>();
  const uint32_t status = DoDecryptAndVerifyFile(decrypt, verify, input, output, decrypted, result);
  // Handled before the signatures, so the sender is available to the caller even when the verdict
  // is false.
  HandleDecryptResult(decrypted, sender);
  return HandleVerify(status, result, signatures);
}

bool TValidataCryptoProvider::DecryptAndVerifyMem(
    const TMemBlk& input, TMemBlk& output, std::unique_ptr<TValidataCertificate>* sender,
    std::unique_ptr<TValidataSignatures>* signatures) {
  const char* const name = "TValidataCryptoProvider.DecryptAndVerifyMem";
  CheckOutMemBlk(output, input.len, name);
  TDecryptParams decrypt = Zeroed<TDecryptParams>();
  decrypt.MyCert = const_cast<TCertId*>(GetSessionCertId(name));
  decrypt.Info = sender ? kAllCertFields : 0;
  TVerifyParams verify = MakeVerifyParams(false);
  verify.MyCert = decrypt.MyCert;
  TDecryptResult decrypted = Zeroed<TDecryptResult>();
  TVerifyResult result = Zeroed<TVerifyResult>();
  const uint32_t status = DoDecryptAndVerifyMem(decrypt, verify, input, output, decrypted, result);
  HandleDecryptResult(decrypted, sender);
  return HandleVerify(status, result, signatures);
}

// Signs in the same call that verifies, so a false result reports on the signatures already
// present and not on the new one.
bool TValidataCryptoProvider::VerifyAndSignFile(std::unique_ptr<TValidataSignatures>* signatures,
                                                bool pkcs7, const std::string& input,
                                                const std::string& output, bool detached) {
  RequirePkcs7(pkcs7);
  const char* const name = "TValidataCryptoProvider.VerifyAndSignFile";
  const TSignParams sign = MakeSignParams(true, name);
  TVerifyParams verify = MakeVerifyParams(false);
  verify.MyCert = sign.MyCert;
  TVerifyResult result = Zeroed<TVerifyResult>();
  const uint32_t status = DoVerifyAndSignFile(verify, sign, input, output, detached, result);
  return HandleVerify(status, result, signatures);
}

bool TValidataCryptoProvider::VerifyAndSignMem(std::unique_ptr<TValidataSignatures>* signatures,
                                               bool pkcs7, const TMemBlk& input, TMemBlk& output,
                                               bool detached) {
  RequirePkcs7(pkcs7);
  const char* const name = "TValidataCryptoProvider.VerifyAndSignMem";
  CheckOutMemBlk(output, input.len, name);
  const TSignParams sign = MakeSignParams(true, name);
  TVerifyParams verify = MakeVerifyParams(false);
  verify.MyCert = sign.MyCert;
  TVerifyResult result = Zeroed<TVerifyResult>();
  const uint32_t status = DoVerifyAndSignMem(verify, sign, input, output, detached, result);
  return HandleVerify(status, result, signatures);
}

// Only the encoded form is handed to the library, so a certificate without it is refused.
void TValidataCryptoProvider::AddCertificate(const TValidataCertificate& certificate) {
  if (!certificate.HasField(FIELD_CERTENCODED))
    throw EValidataError(rsCertWOEncoded, 3, "TValidataCryptoProvider.AddCertificate");
  AddCertificate(certificate.Certificate().CertEncoded);
}

void TValidataCryptoProvider::GenRandom(uint32_t length, TMemBlk& block) {
  Check(fApi->fGenRandom(fContext, length, &block), "VCERT_GenRandom");
}

void TValidataCryptoProvider::UpdateCRLs() {
  if (!fApi->fUpdateCRLs)
    Check(VCERT_E_NOT_SUPPORTED, "VCERT_UpdateCRLs");
  Check(fApi->fUpdateCRLs(fContext), "VCERT_UpdateCRLs");
}

// Compares the whole days left for the private key with the warning period from the INI file; a
// missing or unreadable setting counts as 0 days. Without a session certificate the answer is
// false and `daysLeft` is not touched.
bool TValidataCryptoProvider::PrivateKeyExpires(int* daysLeft) {
  const TIniImage ini(TValidataSettings::ZpkiIniFileName());
  long long warningDays = 0;
  if (!TryParseInt(ini.ReadString("Expirations", "MyExpirationInDays"), warningDays))
    warningDays = 0;
  TValidataCertificate* certificate = GetSessionCertificate();
  if (!certificate)
    return false;
  // Rounded down, so 2.5 days left count as 2 and a key that ran out an hour ago gives -1. A
  // warning period of 2 therefore reports the first case as expiring.
  const int left = static_cast<int>(std::floor(certificate->NotAfterPrivate() - LocalNow()));
  if (daysLeft)
    *daysLeft = left;
  return left <= warningDays;
}

// ---- search

int TValidataCryptoProvider::DoFind(
    TFindParams& findParams, std::unique_ptr<TValidataCertificates>& found, bool raiseNotFoundError,
    TValidataCapabilities neededCapabilities, bool checkAlgorithm, bool excludeExpired,
    const std::function<bool(const TValidataCertificate&)>& onAccept) {
  // Owns the text that the search template points to, so it is declared before the library call
  // and lives until the method ends. The template must not be used for another search afterwards;
  // callers build a new one each time.
  std::string algorithm;
  if (checkAlgorithm)
    if (TValidataCertificate* session = GetSessionCertificate();
        session && !session->Algorithm().empty()) {
      algorithm = session->Algorithm();
      findParams.CertTemplate.Fields |= 1u << FIELD_ALGORITHM;
      findParams.CertTemplate.Algorithm = algorithm.data();
    }
  TFindResult result = Zeroed<TFindResult>();
  const uint32_t status = fApi->fFindCert(fContext, &findParams, &result);
  // "Not found" is an ordinary outcome unless the caller asked for an error; other failures raise
  // in both cases.
  if (status != VCERT_OK && (raiseNotFoundError || !VCERT_IS_NOT_FOUND(status)))
    Check(status, "VCERT_FindCert");
  // Done before the early return, so after a search without a match the caller still gets a list,
  // an empty one. A list that exists already is extended.
  if (!found)
    found = std::make_unique<TValidataCertificates>();
  if (status != VCERT_OK)
    return 0;
  int added = 0;
  uint32_t next = 0;
  try {
    for (; next < result.Num && result.Certs; ++next) {
      // Each record is taken over by a certificate before it is filtered. One that is skipped is
      // freed with the pointer at the end of the round, so no separate release is needed.
      auto certificate = std::make_unique<TValidataCertificate>(this, result.Certs[next]);
      if (excludeExpired && certificate->IsExpired())
        continue;
      if (!neededCapabilities.Empty() &&
          !certificate->Capabilities().Intersects(neededCapabilities))
        continue;
      if (onAccept && !onAccept(*certificate))
        continue;
      if (found->Find(certificate.get()))
        continue;
      // The pointer gives up ownership after Add has succeeded; if Add raised, the certificate
      // would still be freed here.
      found->Add(certificate.get());
      (void)certificate.release(); // now shared by the list
      ++added;
    }
  } catch (...) {
    // The record at `next` already belonged to a certificate, so freeing starts with the one after
    // it. The array itself goes with the find result.
    for (++next; next < result.Num; ++next)
      fApi->fFreeCert(fContext, &result.Certs[next]);
    fApi->fFreeFindResult(fContext, &result);
    throw;
  }
  fApi->fFreeFindResult(fContext, &result);
  return added;
}

// Searches by pairs of field and value taken from the two lists by position. Expired certificates
// are left out, and the return value counts the certificates newly added to `found`.
int TValidataCryptoProvider::FindAllCertificates(std::unique_ptr<TValidataCertificates>& found,
                                                 const std::vector<TCertField>& fields,
                                                 const std::vector<std::string>& values,
                                                 bool findRemote, bool raiseNotFoundError,
                                                 bool checkAlgorithm) {
  TFindParams params = Zeroed<TFindParams>();
  params.Flag = findRemote ? kFindInDirectory : 0;
  params.Info = kAllCertFields;
  std::vector<std::string> texts(values);
  // Brings the values to the number of fields: missing ones become empty texts and surplus ones
  // are ignored. It has to happen before the pointers below are taken, since resizing may move the
  // strings.
  texts.resize(fields.size());
  TCertificate& pattern = params.CertTemplate;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    char* text = texts[i].data();
    switch (fields[i]) {
    case FIELD_SERIAL:
      pattern.SerialNumber = text;
      break;
    case FIELD_ISSUER:
      pattern.Issuer = text;
      break;
    case FIELD_SUBJECT:
      pattern.Subject = text;
      break;
    case FIELD_ISSUERUID:
      pattern.IssuerUID = text;
      break;
    case FIELD_SUBJECTUID:
      pattern.SubjectUID = text;
      break;
    case FIELD_KEYID:
      pattern.KeyId = text;
      break;
    case FIELD_ALGORITHM:
      pattern.Algorithm = text;
      break;
    default:
      // Only fields stored as a text pointer can be given; the others would need a value of
      // another type.
      throw EAssertionFailed("TValidataCryptoProvider.FindAllCertificates: not a text field");
    }
    pattern.Fields |= 1u << fields[i];
  }
  return DoFind(params, found, raiseNotFoundError, {}, checkAlgorithm, true, {});
}

// Runs one search per subject and gathers the results in `found`. With `raiseNotFoundError` the
// first subject without a match raises, and the remaining ones are not searched. A certificate
// that an earlier subject brought in is not added or counted again.
int TValidataCryptoProvider::FindAllCertificates(std::unique_ptr<TValidataCertificates>& found,
                                                 const std::string& subjects, bool allKeyUsages,
                                                 const std::string& extKeyUsages, bool findRemote,
                                                 bool raiseNotFoundError, bool checkAlgorithm) {
  std::vector<std::string> subjectList = AnsiSplit(subjects);
  const std::vector<std::string> usages = AnsiSplit(extKeyUsages);
  // An empty usage list accepts each certificate, since ConfirmsExtKeyUsages has nothing to
  // confirm then.
  const auto accept = [&](const TValidataCertificate& certificate) {
    return certificate.ConfirmsExtKeyUsages(usages, allKeyUsages);
  };
  // No subject searches once without one.
  if (subjectList.empty())
    subjectList.push_back(std::string());
  int total = 0;
  for (auto& subject : subjectList) {
    TFindParams params = Zeroed<TFindParams>();
    params.Flag = findRemote ? kFindInDirectory : 0;
    params.Info = kAllCertFields;
    if (!subject.empty()) {
      params.CertTemplate.Fields = 1u << FIELD_SUBJECT;
      params.CertTemplate.Subject = subject.data();
    }
    total += DoFind(params, found, raiseNotFoundError, {}, checkAlgorithm, true, accept);
  }
  return total;
}

// Looks up each id on its own and appends the matches to `found`. An id without a match is passed
// over silently, and expired certificates are included, unlike in the searches above.
void TValidataCryptoProvider::FindByIds(const std::vector<TCertId>& ids,
                                        TValidataCertificates& found) {
  for (const TCertId& id : ids) {
    TFindParams params = Zeroed<TFindParams>();
    params.Info = kAllCertFields;
    TCertificate& pattern = params.CertTemplate;
    if (id.ChoiceType == ID_KEYID) {
      pattern.Fields = 1u << FIELD_KEYID;
      pattern.KeyId = id.KeyId;
    } else if (id.ChoiceType == ID_ISSUER_AND_SERIAL) {
      pattern.Fields = (1u << FIELD_ISSUER) | (1u << FIELD_SERIAL);
      pattern.Issuer = id.ias.Issuer;
      pattern.SerialNumber = id.ias.SerialNumber;
    } else {
      // Ids of other kinds, such as one by hash, have no search template here and are left out.
      continue;
    }
    std::unique_ptr<TValidataCertificates> list;
    DoFind(params, list, false, {}, false, false, {});
    // The certificates gain a second owner here and survive when `list` drops its share at the end
    // of the round.
    found.Add(*list);
  }
}

// ---- TValidataConnection

TValidataConnection::TValidataConnection(TValidataCryptoProvider* cp, bool clientSide)
    : fCP(cp), fClientSide(clientSide) {
  // A failure raises from the constructor, so the destructor does not run and there is no
  // half-made connection to use.
  fCP->Check(fCP->Api().VCERT_CreateConnection(fCP->Context(), clientSide ? 1 : 0, &fHandle),
             "VCERT_CreateConnection");
}

TValidataConnection::~TValidataConnection() {
  if (fHandle) {
    // Looked up by number when needed, and the library may lack it, hence the test. The provider
    // must still be alive, because its context goes into the call.
    auto* release =
        reinterpret_cast<decltype(&::VCERT_FreeConnection)>(fCP->Api().Proc(fnFreeConnection));
    if (release)
      release(fCP->Context(), fHandle);
  }
}

// The handshake alternates: the client does steps 1, 3 and 5 and the server steps 2 and 4. Calling
// a step of the other side raises before the library sees it. The order of the steps is not
// tracked here and is up to the caller.
void TValidataConnection::CheckSide(bool clientStep, const char* name) const {
  if (clientStep && !fClientSide)
    throw EValidataError(rsClientSide, VCERT_E_NOT_SUPPORTED, name);
  if (!clientStep && fClientSide)
    throw EValidataError(rsServerSide, VCERT_E_NOT_SUPPORTED, name);
}

// Opens the handshake. Its output is the input of ServerStep2, whose output goes to ClientStep3,
// then to ServerStep4 and at last to ClientStep5, which produces nothing more.
void TValidataConnection::ClientStep1(const TValidataCertificate* serverCertificate, TMemBlk& out) {
  CheckSide(true, "VCERT_ClientStep1");
  Clear(out);
  // Without a server certificate the library gets a record of zeroes rather than a null pointer.
  const TCertificate server =
      serverCertificate ? serverCertificate->Certificate() : Zeroed<TCertificate>();
  fCP->Check(fCP->Api().fClientStep1(fCP->Context(), fHandle, &server, &out), "VCERT_ClientStep1");
}

void TValidataConnection::ServerStep2(const TMemBlk& in, TMemBlk& out) {
  CheckSide(false, "VCERT_ServerStep2");
  // The block is emptied before the call, so an old pointer in it is not taken for a result if the
  // step fails.
  Clear(out);
  fCP->Check(fCP->Api().fServerStep2(fCP->Context(), fHandle, &in, &out), "VCERT_ServerStep2");
}

void TValidataConnection::ClientStep3(const TMemBlk& in, TMemBlk& out) {
  CheckSide(true, "VCERT_ClientStep3");
  Clear(out);
  fCP->Check(fCP->Api().fClientStep3(fCP->Context(), fHandle, &in, &out), "VCERT_ClientStep3");
}

void TValidataConnection::ServerStep4(const TMemBlk& in, TMemBlk& out) {
  CheckSide(false, "VCERT_ServerStep4");
  Clear(out);
  fCP->Check(fCP->Api().fServerStep4(fCP->Context(), fHandle, &in, &out), "VCERT_ServerStep4");
}

void TValidataConnection::ClientStep5(const TMemBlk& in) {
  CheckSide(true, "VCERT_ClientStep5");
  fCP->Check(fCP->Api().fClientStep5(fCP->Context(), fHandle, &in), "VCERT_ClientStep5");
}

// Has no side check, as both ends encrypt and decrypt. The handshake is expected to be complete,
// which is not tested here.
void TValidataConnection::Encrypt(const TMemBlk& in, TMemBlk& out) {
  Clear(out);
  fCP->Check(fCP->Api().fConnectionEncrypt(fCP->Context(), fHandle, &in, &out),
             "VCERT_ConnectionEncrypt");
}

void TValidataConnection::Decrypt(const TMemBlk& in, TMemBlk& out) {
  Clear(out);
  fCP->Check(fCP->Api().fConnectionDecrypt(fCP->Context(), fHandle, &in, &out),
             "VCERT_ConnectionDecrypt");
}

// In contrast to the other calls `out` is not cleared first, so whatever the caller put there
// reaches the library.
void TValidataConnection::Ctrl(const TMemBlk& in, TMemBlk& out) {
  fCP->Check(fCP->Api().fConnectionCtrl(fCP->Context(), fHandle, &in, &out),
             "VCERT_ConnectionCtrl");
}

} // namespace Validata
