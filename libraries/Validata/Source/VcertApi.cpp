/*
 * Loads the provider library, resolves the whole entry point list into a table and then copies the
 * called ones into typed pointers. Names, enumeration values and table slots come from one macro
 * list, so an entry's position is its identity throughout. An absent entry point is accepted,
 * fetched from an auxiliary library or raised as EOSError, depending on which groups the main
 * library has. The rest creates, copies, loads, saves and frees TMemBlk blocks on the malloc heap.
 */
#include "libraries/Validata/Source/VcertApi.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <istream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <sys/stat.h>
#include <vector>

namespace Validata {

namespace {

const char* const kInstallFolder = "/opt/Validata/VDCSP";

#ifdef TT_VALIDATA_TESTING
// Guards g_testFolder, which is read and written only under this lock.
std::mutex g_folderGuard;
std::string g_testFolder;
#endif

// Built from the same list as TDLLProcs, so the enumeration value is the index: AllocMem gives
// "VCERT_AllocMem" at fnAllocMem, which is 0.
const char* const kProcNames[fnCount] = {
#define VCERT_NAME(name) "VCERT_" #name,
    VCERT_ENTRY_POINTS(VCERT_NAME)
#undef VCERT_NAME
};

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: first to measure, then into a string of that size. The measuring pass uses up its
// argument list, hence the copy. The size() + 1 lets vsnprintf write its terminator over the
// string's own. A formatting error gives an empty string.
std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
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

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The "С" of "СSP" is the Cyrillic capital Es and stays so.
[[noreturn]] void RaiseMissingDll(const std::string& dllName, int code, const std::string& why) {
  throw EOSError(FormatText("Failed to load \xD0\xA1SP Validata library \"%s\" (%s) or one of its "
                            "components. Error %d: %s",
                            BaseName(dllName).c_str(), "x64", code, why.c_str()),
                 code);
}

[[noreturn]] void RaiseMissingProc(const char* procName, const std::string& dllName) {
  throw EOSError(FormatText("Entry point \"%s\" is not found in CSP Validata library \"%s\".",
                            procName, dllName.c_str()),
                 0);
}

// The folder of the module that holds this code (the executable or a shared library).
std::string ModuleFolder() {
  // Looks up the address of this very function, so the answer is the module this code was linked
  // into, even when that is a shared library inside another program.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  char buffer[4097] = {};
  std::strncpy(buffer, info.dli_fname, sizeof(buffer) - 1);
  std::string name(buffer);
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// dlerror clears the pending message when read, so it is called once and its result tested for
// null.
std::string LastLoadError() {
  const char* text = dlerror();
  return text ? text : std::string();
}

} // namespace

// ---- TMemBlk helpers

void CreateFrom(TMemBlk& block, const void* data, uint32_t length) {
  block.len = length;
  block.buf = static_cast<unsigned char*>(const_cast<void*>(data));
}

// Loads from the current position, not from the beginning: at offset 10 of a 100-byte stream, len
// becomes 90. Any buffer the block already had is overwritten without being freed.
void LoadFromStream(TMemBlk& block, std::istream& stream) {
  const auto start = stream.tellg();
  stream.seekg(0, std::ios::end);
  const auto end = stream.tellg();
  stream.seekg(start);
  if (start < 0 || end < start)
    throw std::runtime_error("Stream read error");
  const auto size = static_cast<uint64_t>(end - start);
  // len has 32 bits, so a larger size would be cut short by the cast below.
  if (size > UINT32_MAX)
    throw std::runtime_error("Stream read error");
  block.len = static_cast<uint32_t>(size);
  // At least one byte is requested, so an empty stream still yields a non-null buffer and null can
  // only mean a failed allocation.
  block.buf = static_cast<unsigned char*>(std::malloc(block.len ? block.len : 1));
  if (!block.buf)
    throw std::bad_alloc();
  if (!stream.read(reinterpret_cast<char*>(block.buf), block.len)) {
    FreeProgramMemBlk(block);
    throw std::runtime_error("Stream read error");
  }
}

void LoadFromFile(TMemBlk& block, const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file)
    throw std::runtime_error(
        FormatText("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
  LoadFromStream(block, file);
}

// The copy is complete before block is touched, so a failed allocation leaves it unchanged. The
// old buffer is not freed; that is the caller's task.
void AllocFrom(TMemBlk& block, const TMemBlk& source) {
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(source.len ? source.len : 1));
  if (!bytes)
    throw std::bad_alloc();
  if (source.len)
    std::memcpy(bytes, source.buf, source.len);
  block.len = source.len;
  block.buf = bytes;
}

// Only forgets the buffer. Use FreeProgramMemBlk when the block owns its memory.
void Clear(TMemBlk& block) {
  block.len = 0;
  block.buf = nullptr;
}

void SaveToStream(const TMemBlk& block, std::ostream& stream) {
  if (block.len && !stream.write(reinterpret_cast<const char*>(block.buf), block.len))
    throw std::runtime_error("Stream write error");
}

void SaveToFile(const TMemBlk& block, const std::string& fileName) {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  if (!file)
    throw std::runtime_error(
        FormatText("Cannot create file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
  SaveToStream(block, file);
}

// Trims from the end only: the bytes 41 0A 42 0D 00 give "A\nB". Spaces, being 32, are kept, and a
// null buffer counts as length 0 whatever len says.
std::string ToString(const TMemBlk& block) {
  uint32_t length = block.buf ? block.len : 0;
  while (length > 0 && block.buf[length - 1] < 32)
    --length;
  return std::string(reinterpret_cast<const char*>(block.buf), length);
}

// Only for blocks obtained from malloc. The block is cleared afterwards, so a second call frees
// null and does nothing.
void FreeProgramMemBlk(TMemBlk& block) {
  std::free(block.buf);
  Clear(block);
}

// ---- installation folder

std::string VcertInstallFolder() {
#ifdef TT_VALIDATA_TESTING
  std::lock_guard<std::mutex> lock(g_folderGuard);
  if (!g_testFolder.empty())
    return g_testFolder;
#endif
  return kInstallFolder;
}

#ifdef TT_VALIDATA_TESTING
void SetVcertInstallFolderForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderGuard);
  g_testFolder = folder;
}
#endif

// ---- TVCERTApi

const char* TVCERTApi::ProcName(TDLLProcs proc) {
  return kProcNames[proc];
}

bool TVCERTApi::Available(const std::string& aDllName) {
  // Without this test an empty name would check the folder itself and report it as an available
  // library.
  if (aDllName.empty())
    return false;
  struct stat info {};
  return ::stat((VcertInstallFolder() + "/" + aDllName).c_str(), &info) == 0;
}

// The group tests are ranges over the enumeration, so moving an entry in the macro list changes
// which group it belongs to. The range from fnAddCRL runs to the end of the list and so includes
// the channel entries.
bool TVCERTApi::KnownMissingProcs(bool validata5, bool validata6, bool cryptoServer,
                                  TDLLProcs proc) {
  if (proc == fnSetAuthData || proc == fnAuthorize)
    return true;
  if (proc >= fnAddCRL && proc <= fnConnectionCtrl && !validata5)
    return true;
  if (proc >= fnShowCertificateEx && proc <= fnCmsFreeMsgInf && !validata6)
    return true;
  if (cryptoServer) {
    switch (proc) {
    case fnShowCertificate:
    case fnUpdateCRLs:
    case fnEncodeMem:
    case fnDecodeMem:
    case fnShowCrl:
    case fnGetErrorLineEx:
    case fnGetErrorLine:
    case fnCheckExpiringCertKey:
    case fnGetPkcs7InfoMem:
    case fnGetPkcs7InfoFile:
    case fnFreePkcs7Info:
      return true;
    default:
      return ChannelCipherProcs(proc);
    }
  }
  return false;
}

TVCERTApi::TVCERTApi(bool aCryptoServer, const std::string& aDllName,
                     const std::string& aAuxilaryDll) {
  const std::string fullName = VcertInstallFolder() + "/" + aDllName;
  // Both error sources are reset so that what is reported below comes from this load.
  dlerror();
  errno = 0;
  // RTLD_NOW resolves the library's symbols at once, so an unresolved function fails here and not
  // at its first call.
  fDllHandle = dlopen(fullName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!fDllHandle) {
    // Saved before dlerror runs, since that call might alter errno.
    const int code = errno;
    RaiseMissingDll(aDllName, code, LastLoadError());
  }
  try {
    fValidata5Support = dlsym(fDllHandle, "VCERT_EncryptMem") != nullptr;
    // A library without VCERT_EncryptMem is taken to be of the version-6 kind without testing, so
    // its missing Cms entries are raised as errors. With VCERT_EncryptMem present, version-6
    // support depends on the second lookup.
    fValidata6Support =
        fValidata5Support ? dlsym(fDllHandle, "VCERT_CmsBlkEncryptMem") != nullptr : true;

    bool channelInMain = false;
    int position = 0;
    for (int value = 0; value < fnCount; ++value) {
      const auto proc = static_cast<TDLLProcs>(value);
      void* address = dlsym(fDllHandle, kProcNames[proc]);
      fProcs[position++] = address;
      if (address || KnownMissingProcs(fValidata5Support, fValidata6Support, aCryptoServer, proc)) {
        // Once one channel entry is found or excused in the main library, the auxiliary one is no
        // longer consulted; a later channel entry that is missing and not excused is then an
        // error.
        if (ChannelCipherProcs(proc))
          channelInMain = true;
        continue;
      }
      if (!channelInMain && ChannelCipherProcs(proc) && !aAuxilaryDll.empty()) {
        // The auxiliary library is opened at most once. A failed load leaves fAuxError non-zero,
        // with ENOENT standing in when errno is 0, so later channel entries skip the retry. Their
        // slots stay null and construction still succeeds.
        if (!fAuxHandle && fAuxError == 0) {
          fAuxDllName = aAuxilaryDll;
          const std::string auxName = ModuleFolder() + "/" + aAuxilaryDll;
          errno = 0;
          fAuxHandle = dlopen(auxName.c_str(), RTLD_NOW | RTLD_LOCAL);
          fAuxError = fAuxHandle ? 0 : (errno ? errno : ENOENT);
        }
        if (fAuxHandle) {
          fProcs[position - 1] = dlsym(fAuxHandle, kProcNames[proc]);
          if (!fProcs[position - 1])
            RaiseMissingProc(kProcNames[proc], aAuxilaryDll);
        }
        continue;
      }
      RaiseMissingProc(kProcNames[proc], aDllName);
    }
    if (position != fnCount)
      throw EAssertionFailed("TVCERTApi class layout doesn't match function list.");

#define VCERT_BIND_TYPED(name) f##name = reinterpret_cast<decltype(f##name)>(fProcs[fn##name]);
    VCERT_CALLED_ENTRY_POINTS(VCERT_BIND_TYPED)
#undef VCERT_BIND_TYPED
  } catch (...) {
    // The destructor does not run when a constructor throws, so both handles are closed here.
    if (fAuxHandle)
      dlclose(fAuxHandle);
    dlclose(fDllHandle);
    throw;
  }
}

TVCERTApi::~TVCERTApi() {
  if (fAuxHandle)
    dlclose(fAuxHandle);
  if (fDllHandle)
    dlclose(fDllHandle);
}

std::string TVCERTApi::VCERT_GetErrorText(uint32_t status) const {
  char buffer[1024] = {};
  if (fGetErrorText)
    fGetErrorText(status, buffer, sizeof(buffer));
  // strnlen bounds the text by the buffer even if no terminator was written. Trimming turns " Bad
  // key\r\n" into "Bad key", and all-blank text into an empty string.
  std::string text(buffer, strnlen(buffer, sizeof(buffer)));
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

uint32_t TVCERTApi::VCERT_CreateConnection(void* ctx, uint32_t clientSide,
                                           void** connection) const {
  // This entry is not among the typed pointers, so it is cast from the table at each call. A null
  // slot raises the auxiliary library's saved name and error code, which is how a load failure put
  // off by the constructor reaches the caller.
  auto* create = reinterpret_cast<decltype(&::VCERT_CreateConnection)>(fProcs[fnCreateConnection]);
  if (!create)
    RaiseMissingDll(fAuxDllName, fAuxError, std::strerror(fAuxError));
  return create(ctx, clientSide, connection);
}

} // namespace Validata
