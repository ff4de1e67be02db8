/*
 * Checks the bzip2 streams in both directions against the system's bzip2 command, and their errors
 * against damaged data, a missing library and one that never progresses. The library is loaded at
 * run time, and its loaded state and BZip2Path are shared by the whole process. A test that
 * unloads the library or changes the path therefore has to leave both usable for the next one. The
 * tests need a bzip2 program and, for the mapping check, Linux's /proc.
 */
#include "jxtsrl/bzip2lib.h"

#include "jxtsrl/TarvoZLib.h"
#include "jxtsrl/jxtConnection.h"
#include "tests/jxtsrl/BZip2PathOverride.h"
#include "tests/jxtsrl/Deadline.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

using namespace jxtsrl;

namespace {

// Makes repeatable test data: the standard fixes the number sequence of mt19937, so a seed gives
// the same bytes each time. Repeated words compress well, and a random byte after roughly one word
// in eight brings in values outside the text.
std::string Sample(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const char* words[] = {"SECBOARD ", "CETS ", "USD000UTSTOM ", "0.0001 ", "\r\n"};
  std::string text;
  while (text.size() < size) {
    text += words[random() % 5];
    if (random() % 8 == 0)
      text += char(random());
  }
  // The loop stops after the word that reaches the size, so the overshoot is cut off here.
  text.resize(size);
  return text;
}

// Runs a shell command, feeding it `input`, and returns its standard output.
std::string Pipe(const std::string& command, const std::string& input, int* status) {
  const tt_test::TempFolder dir("bzip2lib");
  const std::string in = dir.File("in");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command opens it.
  std::ofstream(in, std::ios::binary).write(input.data(), std::streamsize(input.size()));
  std::string output;
  // A pipe from popen runs in one direction only, so the input comes from a file and the pipe
  // carries the output. The status is the wait status from pclose, 0 for success, or -1 if the
  // command could not be started.
  FILE* pipe = popen((command + " < " + in).c_str(), "r");
  char buffer[65536];
  std::size_t n;
  while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  *status = pipe ? pclose(pipe) : -1;
  return output;
}

// Decompresses in reads of the given size, so that callers can try different ratios of output
// piece to input buffer.
std::string Decompress(const std::string& packed, int64_t piece) {
  TMemoryStream in;
  in.Write(packed.data(), int64_t(packed.size()));
  // Writing left the position at the end, where the decompressor would find no input.
  in.SetPosition(0);
  TBzip2DecompressStream bz(in);
  bz.SetBufferSize(4096); // several refills even for small inputs
  std::string out;
  std::string buffer(std::size_t(piece), '\0');
  int64_t n;
  while ((n = bz.Read(buffer.data(), piece)) > 0)
    out.append(buffer.data(), std::size_t(n));
  // Asking for the current position is allowed on this stream and counts the decompressed bytes
  // handed out, not the packed ones consumed.
  EXPECT_EQ(bz.Seek(0, soCurrent), int64_t(out.size()));
  return out;
}

// Looks for the library in the process's own memory map, which checks the real state independently
// of IsBZip2Loaded.
bool Bzip2Mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libbz2.so") != std::string::npos)
      return true;
  return false;
}

TEST(bzip2libTest, SystemBzip2OutputDecompresses) {
  ASSERT_TRUE(LoadBZip2());
  const std::string data = Sample(400000, 3);
  // The level sets the block size in units of 100 kB, so 400000 bytes need several blocks at -1
  // but fit into one at -9.
  for (const char* level : {"-1", "-9"}) {
    SCOPED_TRACE(level);
    int status = -1;
    const std::string packed = Pipe(std::string("bzip2 -c ") + level, data, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(packed.substr(0, 3), "BZh");
    EXPECT_EQ(Decompress(packed, 100000), data);
    // 777 does not divide 400000: after 514 full pieces, 622 bytes are left, so the end of the
    // data falls inside a piece.
    EXPECT_EQ(Decompress(packed, 777), data);
    // The reply path: one buffer-to-buffer call into the announced length plus one.
    TConnectionCompression connection;
    std::vector<char> plain;
    connection.DecompressStream(packed.data(), packed.size(), TConnectionCompression::kBZip2Flag,
                                uint32_t(data.size()), plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), data);
    // An announced length above the cap is refused before anything is allocated, one
    // below the real length by bzip2 itself; neither is cut silently.
    for (uint32_t announced : {0xFFFFFFF0u, uint32_t(data.size() / 2)}) {
      try {
        connection.DecompressStream(packed.data(), packed.size(),
                                    TConnectionCompression::kBZip2Flag, announced, plain, 1 << 20);
        ADD_FAILURE() << announced;
      } catch (const EZlibError& e) {
        EXPECT_STREQ(e.what(), "bzip2 returned: out buffer is too small");
      }
    }
  }
}

TEST(bzip2libTest, OurOutputReadsWithTheSystemBzip2) {
  const std::string data = Sample(300000, 8);
  TMemoryStream out;
  {
    TBzip2CompressStream bz(out, 5);
    bz.SetBufferSize(1000); // the staging block fills many times
    EXPECT_EQ(bz.Seek(0, soBeginning), 0);
    bz.Write(data.data(), 100000);
    bz.Write(data.data() + 100000, int64_t(data.size()) - 100000);
    // The position counts the uncompressed bytes taken in, 300000 here, although much of them may
    // still be waiting inside the compressor.
    EXPECT_EQ(bz.Seek(0, soCurrent), int64_t(data.size()));
    try {
      // The level can no longer change once data has been written; the attempt is a sequence error
      // and leaves the stream usable for the Flush below.
      bz.SetCompressionLevel(9);
      ADD_FAILURE();
    } catch (const ECompressionError& e) {
      EXPECT_STREQ(e.what(), "bzip2 returned: sequence error");
    }
    // Flush completes the archive and returns its packed size, which equals the size of out
    // because nothing else was written there.
    const int64_t written = bz.Flush();
    EXPECT_EQ(written, out.Size());
    EXPECT_EQ(bz.StreamName(), "BZip2 archive");
    EXPECT_EQ(bz.StreamExtensions(), "*.bz2;*.bzip2;*.tbz2;*.tbz");
  }
  int status = -1;
  EXPECT_EQ(Pipe("bzip2 -dc", std::string(out.View()), &status), data);
  EXPECT_EQ(status, 0);
}

TEST(bzip2libTest, CorruptDataAndRefusedOperations) {
  TMemoryStream out;
  const std::string data = Sample(50000, 2);
  {
    TBzip2CompressStream bz(out);
    bz.Write(data.data(), int64_t(data.size()));
    bz.Flush();
  }
  std::string packed(out.View());
  // Flipping bits in the middle leaves the header intact, so the damage is found while unpacking a
  // block and reported as a data error, not a header error.
  packed[packed.size() / 2] ^= 0x55;
  try {
    Decompress(packed, 4096);
    ADD_FAILURE() << "corrupt data accepted";
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "bzip2 returned: data error");
  }
  try {
    // The text lacks the "BZh" signature and is rejected at the header.
    Decompress("not bzip2 at all", 4096);
    ADD_FAILURE();
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "bzip2 returned: header error");
  }

  TMemoryStream source;
  TBzip2DecompressStream reader(source);
  TBzip2CompressStream writer(source);
  char byte = 0;
  // Holding the calls as functions lets one try block check them all. The lambdas capture by
  // reference, so reader, writer and byte must outlive the table.
  const std::pair<std::function<void()>, const char*> refused[] = {
      {[&] { reader.Write(&byte, 1); }, "write is not an supported operation."},
      {[&] { writer.Read(&byte, 1); }, "read is not an supported operation."},
      {[&] { reader.Seek(5, soBeginning); }, "seek is not an supported operation."},
      {[&] { writer.Seek(-1, soEnd); }, "seek is not an supported operation."},
      {[&] { reader.Reset(); }, "reset is not an supported operation."},
  };
  for (const auto& [call, text] : refused) {
    try {
      call();
      ADD_FAILURE() << text;
    } catch (const ECompressionError& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
}

TEST(bzip2libTest, CheckTexts) {
  // Codes with a text of their own end at -9. From -10 on the number itself is put into the
  // message, so an unfamiliar code can still be identified.
  const std::pair<int, const char*> cases[] = {
      {-1, "bzip2 returned: sequence error"},
      {-2, "bzip2 returned: parameter error"},
      {-3, "bzip2 returned: memory error"},
      {-4, "bzip2 returned: data error"},
      {-5, "bzip2 returned: header error"},
      {-6, "bzip2 returned: IO error"},
      {-7, "bzip2 returned: unexpected end of file"},
      {-8, "bzip2 returned: out buffer is too small"},
      {-9, "bzip2 returned: configuration error"},
      {-10, "bzip2 returned: unknown error (-10)"},
      {-1000, "bzip2 returned: unknown error (-1000)"},
  };
  for (const auto& [code, text] : cases) {
    try {
      BZIP2LibCheck(code);
      ADD_FAILURE() << code;
    } catch (const ECompressionError& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
  // The end of the stream is a positive status and no error, so it is handed back to the caller
  // unchanged.
  EXPECT_EQ(BZIP2LibCheck(BZ_STREAM_END), BZ_STREAM_END);
}

TEST(bzip2libTest, LoadedOnceAndAgainAfterUnload) {
  // Earlier tests in the same process may have left the library loaded, so the test first brings
  // it to a known state.
  UnloadBZip2();
  EXPECT_FALSE(IsBZip2Loaded());
  EXPECT_FALSE(Bzip2Mapped());
  TMemoryStream stream;
  {
    // Creating a stream loads the library on demand; no explicit LoadBZip2 is needed.
    TBzip2CompressStream first(stream);
    TBzip2DecompressStream second(stream);
    EXPECT_TRUE(IsBZip2Loaded());
    EXPECT_TRUE(Bzip2Mapped());
  }
  // One load, so one unload takes the library out of the process.
  UnloadBZip2();
  EXPECT_FALSE(IsBZip2Loaded());
  EXPECT_FALSE(Bzip2Mapped());
  { TBzip2DecompressStream again(stream); }
  EXPECT_TRUE(IsBZip2Loaded());
  // The function table must be filled again after the unload, not just the loaded flag.
  EXPECT_NE(BZip2Api().LibVersion, nullptr);
}

TEST(bzip2libTest, MissingLibraryIsReportedByTheCaller) {
  const std::string saved = BZip2Path;
  EXPECT_EQ(saved, "libbz2.so.1");
  // Unloading first makes the next LoadBZip2 go by the new path instead of finding the library
  // already there.
  UnloadBZip2();
  BZip2Path = "/nonexistent/libbz2.so.1";
  EXPECT_FALSE(LoadBZip2());
  EXPECT_FALSE(IsBZip2Loaded());
  TMemoryStream stream;
  TBzip2CompressStream bz(stream); // creating the stream is no error
  try {
    // The missing library shows only at the first real operation, as a configuration error.
    bz.Write("abc", 3);
    ADD_FAILURE();
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "bzip2 returned: configuration error");
  }
  // The path is global, so it is put back and the library loaded again for the tests that follow.
  BZip2Path = saved;
  EXPECT_TRUE(LoadBZip2());
}

TEST(bzip2libTest, DecompressionThatMakesNoProgressEnds) {
  // The override is tied to this object's scope, so it has to live until the end of the test.
  const jxt_test::BZip2PathOverride stalling(STALLING_BZIP2);
  ASSERT_TRUE(LoadBZip2());
  // Makes sure that the stalling library is really the one in use. The damaged input below could
  // produce a data error from the ordinary library too, and the test would then prove nothing.
  ASSERT_STREQ(BZip2Api().LibVersion(), "stalling stand-in");
  // A valid-looking start followed by junk, so the input begins like a real archive.
  const std::string packed = "BZh91AY&SY" + Sample(200, 3);
  // A loop that waits for progress would hang the whole test run, so the work is done under a
  // limit of 20 seconds.
  jxt_test::WithinDeadline(
      "bzip2 over a library that makes no progress", std::chrono::seconds(20), [&] {
        TMemoryStream in;
        in.Write(packed.data(), int64_t(packed.size()));
        in.SetPosition(0);
        TBzip2DecompressStream bz(in);
        char out[100];
        try {
          bz.Read(out, sizeof out);
          ADD_FAILURE();
        } catch (const ECompressionError& e) {
          EXPECT_STREQ(e.what(), "bzip2 returned: data error");
        }
        TConnectionCompression connection;
        std::vector<char> plain;
        // The buffer-to-buffer path is separate from the stream and must give up as well; here
        // only the exception type is checked.
        EXPECT_THROW(connection.DecompressStream(packed.data(), packed.size(),
                                                 TConnectionCompression::kBZip2Flag, 1000, plain),
                     ECompressionError);
      });
}

} // namespace
