#pragma once
// The client library's C interface bound from the shared library, loaded the way the
// terminal loads it: dlopen by absolute path, then one dlsym for every function of the list
// in jxtsrl/jxtsrlExports.h.
//
//   tt_test::JxtLibrary& jxt = tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
//   const int32_t idx = jxt.JxtConnect(params.c_str(), error);

#include "jxtsrl/jxtsrl.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace tt_test {

struct JxtLibrary {
  void* handle = nullptr;
  // `result` and `parameters` are a type and a parameter list: they cannot be parenthesised.
  // NOLINTBEGIN(bugprone-macro-parentheses)
#define JXT_LIBRARY_POINTER(name, result, parameters) result(*name) parameters = nullptr;
  // NOLINTEND(bugprone-macro-parentheses)
  JXT_EXPORTS(JXT_LIBRARY_POINTER)
#undef JXT_LIBRARY_POINTER

  // Loads the library at `path` (absolute, so no search path can put another file in its
  // place) and binds all 28 functions. Throws std::runtime_error with the loader's message,
  // or naming the first function the file lacks; the library is then unloaded again.
  static JxtLibrary Load(const std::string& path) {
    if (path.empty() || path[0] != '/')
      throw std::runtime_error("client library path is not absolute: \"" + path + "\"");
    JxtLibrary library;
    library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
      const char* error = dlerror();
      throw std::runtime_error("cannot load " + path + ": " + (error ? error : "?"));
    }
    // NOLINTBEGIN(bugprone-macro-parentheses): as above
#define JXT_LIBRARY_BIND(name, result, parameters)                                                 \
  library.name = reinterpret_cast<result(*) parameters>(dlsym(library.handle, #name));             \
  if (!library.name) {                                                                             \
    library.Unload();                                                                              \
    throw std::runtime_error(path + " does not export " #name);                                    \
  }
    // NOLINTEND(bugprone-macro-parentheses)
    JXT_EXPORTS(JXT_LIBRARY_BIND)
#undef JXT_LIBRARY_BIND
    return library;
  }

  // The process's one binding of the library at `path`, loaded on first use and never
  // unloaded (its end code then runs at process exit).
  static JxtLibrary& Shared(const std::string& path) {
    static JxtLibrary library = Load(path);
    return library;
  }

  // dlclose: the library's end code runs when this was its last reference. Every pointer
  // is cleared.
  void Unload() {
    if (handle)
      dlclose(handle);
    *this = JxtLibrary{};
  }
};

} // namespace tt_test
