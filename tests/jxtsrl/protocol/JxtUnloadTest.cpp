// The library's end code at process exit and at dlclose, run in a child process so that the
// sanitizers' verdict on it is the child's exit status: the per-thread error texts of
// JxtErrorMsg are freed once, never touched after their thread's objects are gone.

#include "tests/support/JxtLibrary.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Runs `body` in a child process; its exit status (0: all went well).
template <class F> int InChild(F&& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int code = body();
    std::exit(code); // static destructors and the library's end code run here
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(LibraryEnd, ErrorTextsAreFreedOnceAtExitAndAtUnload) {
  struct Case {
    const char* name;
    bool unloadFirst; // dlclose before exit
  };
  for (const Case c : {Case{"process exit", false}, Case{"dlclose, load again, exit", true}}) {
    SCOPED_TRACE(c.name);
    const int status = InChild([&] {
      tt_test::JxtLibrary jxt;
      try {
        jxt = tt_test::JxtLibrary::Load(JXTSRL_LIBRARY);
      } catch (const std::exception&) {
        return 2;
      }
      // The main thread's text (one too long to live inside the string object), and one of
      // a thread that ends before the library does.
      if (std::strlen(jxt.JxtErrorMsg(-17)) < 32)
        return 3;
      std::thread([&] { jxt.JxtErrorMsg(-17); }).join();
      if (c.unloadFirst) {
        jxt.Unload();
        try {
          jxt = tt_test::JxtLibrary::Load(JXTSRL_LIBRARY);
        } catch (const std::exception&) {
          return 4;
        }
        if (std::strcmp(jxt.JxtErrorMsg(-16), "Unknown error") != 0 ||
            std::strlen(jxt.JxtErrorMsg(-17)) < 32)
          return 4;
      }
      return 0;
    });
    EXPECT_EQ(status, 0);
  }
}
