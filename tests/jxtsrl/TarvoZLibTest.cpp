/*
 * Checks gzip and zlib streams and the buffer functions in both directions: what they pack must be
 * readable by the system gzip or by zlib, and the reverse. Input comes mainly from a seeded
 * generator and passes through memory streams; the packing stream is closed before its output is
 * used, and the memory stream is rewound before it is read. Other tests damage or cut packed data
 * and compare the exact error texts, or look at how the output buffer is reused, capped and sized.
 */
#include "jxtsrl/TarvoZLib.h"
#include "tests/support/TempFolder.h"

#include "tests/jxtsrl/Deadline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

using namespace jxtsrl;

namespace {

// Text that compresses, with some bytes of every value.
std::string Sample(std::size_t size, unsigned seed = 1) {
  // The generator's sequence is fixed by the C++ standard, so equal size and seed give the same
  // text in each run.
  std::mt19937 random(seed);
  const char* words[] = {"USD000UTSTOM ", "EUR_RUB__TOM ", "12.3400 ", "BUY ", "SELL ", "\n"};
  std::string text;
  while (text.size() < size) {
    text += words[random() % 6];
    // About one word in 16 is followed by a random byte; the conversion to char keeps the low 8
    // bits.
    if (random() % 16 == 0)
      text += char(random());
  }
  // The loop stops after the word that reaches the size, so up to a word and a byte too much is
  // cut off. Size 0 skips the loop and gives an empty text.
  text.resize(size);
  return text;
}

class GzipFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return fDir.File(name); }
  static void WriteFile(const std::string& path, std::string_view bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a command reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Runs a shell command and returns its standard output.
  static std::string Run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell cannot be started, status keeps the caller's value, so callers that check it
    // can set it to a nonzero value first.
    if (!pipe)
      return output;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, n);
    // pclose waits for the command and returns its wait status, where 0 means a normal exit with
    // code 0. The output has been read to its end before this, so the command cannot hang on a
    // full pipe.
    const int rc = pclose(pipe);
    if (status)
      *status = rc;
    return output;
  }

  tt_test::TempFolder fDir{"tarvozlib"};
};

// Packs the data as one gzip member. Close finishes the member, and the inner block ends the
// packing stream before the bytes are copied out of the memory stream. An empty fileName leaves
// the name out of the header.
std::string Gzip(const std::string& data, const std::string& fileName = {}) {
  TMemoryStream out;
  {
    TgzStream gz(clDefault, out, fileName);
    gz.Write(data.data(), int64_t(data.size()));
    gz.Close();
  }
  return std::string(out.View());
}

// Unpacks in steps of piece bytes until Read returns 0 or less, so callers can vary where the
// reads split the data. Errors reach the caller as exceptions.
std::string Gunzip(const std::string& bytes, std::string* fileName = nullptr,
                   int64_t piece = 7000) {
  TMemoryStream in;
  in.Write(bytes.data(), int64_t(bytes.size()));
  // Writing left the position at the end, and the reader takes bytes from the current position.
  in.SetPosition(0);
  TungzStream gz(in);
  std::string result;
  std::string buffer(std::size_t(piece), '\0');
  for (;;) {
    const int64_t n = gz.Read(buffer.data(), piece);
    if (n <= 0)
      break;
    result.append(buffer.data(), std::size_t(n));
  }
  if (fileName)
    *fileName = gz.FileName();
  return result;
}

TEST_F(GzipFiles, OurGzipFilesReadWithTheSystemGzip) {
  const std::string data = Sample(300000);
  const std::string plain = Gzip(data);
  // Header: magic, method 8, no flags, time 0, extra flags 0, system 11.
  EXPECT_EQ(plain.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10));
  WriteFile(Path("plain.gz"), plain);
  int status = -1;
  EXPECT_EQ(Run("gzip -dc " + Path("plain.gz"), &status), data);
  EXPECT_EQ(status, 0);

  const std::string named = Gzip(data, "quotes.txt");
  // Bit 0x08 of the flags byte says that a name follows. It starts right after the 10 fixed bytes
  // and takes 11: ten characters and the closing zero.
  EXPECT_EQ(static_cast<unsigned char>(named[3]), 0x08);
  EXPECT_EQ(named.substr(10, 11), std::string("quotes.txt\0", 11));
  WriteFile(Path("named.gz"), named);
  EXPECT_EQ(Run("gzip -dc " + Path("named.gz"), &status), data);
  EXPECT_EQ(status, 0);
  // gzip -N restores the stored name.
  EXPECT_EQ(Run("cd " + fDir.Path() + " && gzip -dN named.gz && ls"), "plain.gz\nquotes.txt\n");

  // An empty input still makes a valid member.
  WriteFile(Path("empty.gz"), Gzip(""));
  EXPECT_EQ(Run("gzip -dc " + Path("empty.gz"), &status), "");
  EXPECT_EQ(status, 0);
}

TEST_F(GzipFiles, SystemGzipFilesReadBack) {
  const std::string data = Sample(250000, 5);
  WriteFile(Path("ticks.csv"), data);
  for (const char* level : {"-1", "-9"}) {
    SCOPED_TRACE(level);
    // gzip stores the file name and time by default.
    const std::string packed = Run(std::string("gzip -c ") + level + " " + Path("ticks.csv"));
    ASSERT_GT(packed.size(), 10u);
    // This makes sure that gzip did store a name, without which the check of FileName would have
    // nothing to read.
    EXPECT_EQ(packed[3] & 0x08, 0x08);
    std::string fileName;
    EXPECT_EQ(Gunzip(packed, &fileName), data);
    EXPECT_EQ(fileName, "ticks.csv");
    // Read in pieces of one byte and of more than the staging block.
    EXPECT_EQ(Gunzip(packed, nullptr, 1).size(), data.size());
    EXPECT_EQ(Gunzip(packed, nullptr, 200000), data);
  }
}

TEST(TarvoZLibTest, HeaderFieldsAreSkippedOrRead) {
  const std::string data = Sample(5000);
  const std::string member = Gzip(data);
  // The plain member has no optional fields, so its header is exactly 10 bytes and can be
  // exchanged for a longer one.
  const std::string body = member.substr(10); // raw deflate, CRC and length
  // Extra field (04), name (08), comment (10) and header CRC (02).
  std::string header("\x1F\x8B\x08\x1E\x00\x00\x00\x00\x00\x03", 10);
  // The length of the extra field is stored low byte first: 03 00 announces the three bytes XYZ.
  header += std::string("\x03\x00XYZ", 5);
  header += std::string("file.bin\0", 9);
  header += std::string("a comment\0", 10);
  header += std::string("\x12\x34", 2);
  TMemoryStream in;
  const std::string file = header + body;
  in.Write(file.data(), int64_t(file.size()));
  in.SetPosition(0);
  TungzStream gz(in);
  EXPECT_FALSE(gz.Transparent());
  // Name and comment are available before the first Read, since the header comes ahead of the
  // packed data.
  EXPECT_EQ(gz.FileName(), "file.bin");
  EXPECT_EQ(gz.Comments(), "a comment");
  // Ten bytes more than needed are asked for, so Read has to stop at the end of the data and
  // return 5000.
  std::string out(data.size() + 10, '\0');
  EXPECT_EQ(gz.Read(out.data(), int64_t(out.size())), int64_t(data.size()));
  out.resize(data.size());
  EXPECT_EQ(out, data);
  EXPECT_EQ(gz.Size(), int64_t(data.size()));
}

TEST(TarvoZLibTest, BrokenGzipHeadersAndTrailers) {
  const std::string data = Sample(20000);
  const std::string good = Gzip(data);
  struct Case {
    std::string bytes;
    const char* message;
  };
  std::string badCrc = good;
  // The last 8 bytes are the CRC and then the length, 4 bytes each. Flipping one bit at size - 8
  // therefore damages only the CRC, and at size - 4 only the length.
  badCrc[good.size() - 8] ^= 1;
  std::string badLength = good;
  badLength[good.size() - 4] ^= 1;
  std::string reserved = good;
  reserved[3] = char(0x20);
  std::string method = good;
  method[2] = 7;
  std::string unterminatedName("\x1F\x8B\x08\x08\x00\x00\x00\x00\x00\x03name", 14);
  // Each row breaks one part and expects its own message. Cutting 3 bytes leaves 5 of the 8
  // trailer bytes, and the extra field row ends after the first of the two length bytes.
  const Case cases[] = {
      {badCrc, "CRC error in .gz-file"},
      {badLength, "Data length mismatch in .gz-file"},
      {good.substr(0, good.size() - 3), "Invalid trailer in .gz-file"},
      {reserved, "Invalid encoding method of .gz-file"},
      {method, "Invalid encoding method of .gz-file"},
      {good.substr(0, 3), "Invalid format of .gz-file"},
      {good.substr(0, 8), "Invalid format of .gz-file"},
      {std::string("\x1F\x8B\x08\x04\x00\x00\x00\x00\x00\x03\x05", 11),
       "Corrupted extra data of .gz-file"},
      {unterminatedName, "Corrupted null-terminated string in .gz-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      Gunzip(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EDecompressionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TarvoZLibTest, NonGzipSourcesPassThroughUnchanged) {
  // The second source ends after the first magic byte, and the third has a wrong second one. Bytes
  // already taken from the source for the test must still be handed out.
  for (const std::string& bytes : {std::string("plain text, not gzip"), std::string("\x1F"),
                                   std::string("\x1F\x8C rest", 7), std::string()}) {
    TMemoryStream in;
    in.Write(bytes.data(), int64_t(bytes.size()));
    in.SetPosition(0);
    TungzStream gz(in);
    EXPECT_TRUE(gz.Transparent());
    std::string out(64, '\0');
    // Ask for one byte first so the kept magic bytes are handed out in two calls.
    int64_t n = gz.Read(out.data(), 1);
    n += gz.Read(out.data() + n, 63);
    out.resize(std::size_t(n));
    EXPECT_EQ(out, bytes);
  }
}

TEST(TarvoZLibTest, DecompressionStreamSeeks) {
  const std::string data = Sample(100000, 9);
  TMemoryStream packed;
  {
    TCompressionStream z(clMax, packed);
    z.Write(data.data(), int64_t(data.size()));
    // The packing stream cannot move: Seek only reports how many plain bytes were written,
    // whatever offset is given.
    EXPECT_EQ(z.Seek(123, soBeginning), int64_t(data.size()));
    EXPECT_GT(z.GetCompressionRate(), 50.0);
    z.Close();
  }
  packed.SetPosition(0);
  TDecompressionStream z(packed);
  std::string piece(1000, '\0');
  ASSERT_EQ(z.Read(piece.data(), 1000), 1000);
  EXPECT_EQ(piece, data.substr(0, 1000));
  // Backward from the current position: nothing moves.
  EXPECT_EQ(z.Seek(-500, soCurrent), 1000);
  // Forward: the distance is read and dropped.
  EXPECT_EQ(z.Seek(9000, soCurrent), 10000);
  EXPECT_EQ(z.Seek(20000, soBeginning), 20000);
  ASSERT_EQ(z.Read(piece.data(), 1000), 1000);
  EXPECT_EQ(piece, data.substr(20000, 1000));
  // Back to the start: the data comes again.
  EXPECT_EQ(z.Seek(0, soBeginning), 0);
  ASSERT_EQ(z.Read(piece.data(), 1000), 1000);
  EXPECT_EQ(piece, data.substr(0, 1000));
  EXPECT_THROW(z.Write("x", 1), EDecompressionError);
}

TEST(TarvoZLibTest, RawStreamsWithCrcAndEarlyEnd) {
  const std::string data = Sample(70000, 4);
  TMemoryStream packed;
  uint32_t crcIn;
  {
    // The reader below is opened with the same two flags, because both sides must agree on the
    // stream's format.
    TCompressionStream z(clFastest, packed, false, true);
    z.Write(data.data(), int64_t(data.size()));
    z.Close();
    crcIn = z.CRC();
  }
  // The CRC covers the plain bytes that were written, not the packed ones, so it can be compared
  // with crc32 over data.
  EXPECT_EQ(crcIn,
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))));
  // Cut in the middle: the stream just ends early.
  TMemoryStream cut;
  cut.Write(packed.Memory(), packed.Size() / 2);
  cut.SetPosition(0);
  TDecompressionStream z(cut, false, true);
  std::string out(data.size(), '\0');
  const int64_t n = z.Read(out.data(), int64_t(out.size()));
  // A cut stream is no error for this reader. It delivers a correct beginning of the data, then 0
  // bytes, and its CRC covers just the n bytes delivered.
  EXPECT_GT(n, 0);
  EXPECT_LT(n, int64_t(data.size()));
  EXPECT_EQ(out.substr(0, std::size_t(n)), data.substr(0, std::size_t(n)));
  EXPECT_EQ(z.Read(out.data(), 10), 0);
  EXPECT_EQ(z.CRC(), uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(n))));

  TCompressionStream writer(clDefault, packed);
  char byte;
  try {
    writer.Read(&byte, 1);
    ADD_FAILURE();
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "TZLibStream does not support Read method");
  }
}

TEST(TarvoZLibTest, BufferFunctionsInteroperateWithZlib) {
  for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(513), std::size_t(200000)}) {
    SCOPED_TRACE(size);
    const std::string data = Sample(size, unsigned(size));
    std::vector<char> packed;
    CompressBuf(data.data(), data.size(), packed);
    // zlib's own one-shot inflate reads it.
    std::string check(size + 1, '\0');
    // checkLen goes in as the room available and comes back as the number of bytes written.
    uLongf checkLen = uLongf(check.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(check.data()), &checkLen,
                         reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())),
              Z_OK);
    EXPECT_EQ(check.substr(0, checkLen), data);
    // zlib's own compress at level 9 reads back, from a too small and from no estimate.
    std::string other(compressBound(uLong(size)), '\0');
    uLongf otherLen = uLongf(other.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(other.data()), &otherLen,
                        reinterpret_cast<const Bytef*>(data.data()), uLong(size), 9),
              Z_OK);
    // The estimate is only a hint: for 200000 bytes 10 is far too small, for 1 byte it is too
    // large, and the result must have the exact length either way.
    for (std::size_t estimate : {std::size_t(0), std::size_t(10), size}) {
      std::vector<char> plain;
      DecompressBuf(other.data(), otherLen, estimate, plain);
      EXPECT_EQ(std::string(plain.begin(), plain.end()), data);
    }
  }
}

// One buffer reused as a connection reuses its reply buffer: it is not cleared between
// calls, so every output must come out at exactly its own length and bytes, whatever an
// earlier, larger output left behind; a smaller output needs no new block.
TEST(TarvoZLibTest, DecompressBufReusesItsBuffer) {
  struct Case {
    std::size_t size;
    bool estimate;
  };
  // The order matters: the largest output comes first, so the smaller ones that follow find a
  // block with enough room.
  const Case cases[] = {{300000, true},  {10, true}, {0, false},    {70000, false},
                        {300000, false}, {1, true},  {250000, true}};
  TByteBuffer plain;
  const char* block = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string data = Sample(c.size, unsigned(c.size) + 7);
    std::vector<char> packed;
    CompressBuf(data.data(), data.size(), packed);
    DecompressBuf(packed.data(), packed.size(), c.estimate ? c.size : 0, plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), data);
    // The address must stay the same for smaller outputs. Size 0 is left out, and a run of 300000
    // records its block anew below because it may have moved.
    if (block && c.size > 0 && c.size < 300000) {
      EXPECT_EQ(plain.data(), block);
    }
    if (c.size == 300000)
      block = plain.data();
  }
}

TEST(TarvoZLibTest, DecompressBufRefusesMoreThanTheCapAndBrokenInput) {
  const std::string zeros(1 << 20, '\0'); // a megabyte of zeros packs into about a kilobyte
  std::vector<char> packed;
  CompressBuf(zeros.data(), zeros.size(), packed);
  std::vector<char> plain;
  try {
    // The output would need 1048576 bytes but may take only 65536, so unpacking stops with zlib's
    // code for a full buffer.
    DecompressBuf(packed.data(), packed.size(), 0, plain, 64 * 1024);
    ADD_FAILURE() << "grew beyond the cap";
  } catch (const EDecompressionError& e) {
    EXPECT_STREQ(e.what(), "ZLib error -5: 'buffer error' in inflate");
  }
  // An estimate above the cap is refused before anything is allocated.
  EXPECT_THROW(DecompressBuf(packed.data(), packed.size(), std::size_t(1) << 40, plain),
               EDecompressionError);
  // A cap equal to the true size is accepted, so the limit itself is still allowed.
  DecompressBuf(packed.data(), packed.size(), 0, plain, zeros.size());
  EXPECT_EQ(plain.size(), zeros.size());

  std::vector<char> broken = packed;
  // The low four bits of the first byte name the method; 0x12 gives 2, while deflate is 8.
  broken[0] = 0x12; // not a zlib header
  try {
    DecompressBuf(broken.data(), broken.size(), 0, plain);
    ADD_FAILURE();
  } catch (const EDecompressionError& e) {
    EXPECT_STREQ(e.what(), "ZLib error -3: 'data error' in inflate");
  }
  // Half a stream is an error here, unlike for the raw stream reader above, which just ends early.
  EXPECT_THROW(DecompressBuf(packed.data(), packed.size() / 2, 0, plain), EDecompressionError);
}

TEST(TarvoZLibTest, ErrorTexts) {
  struct Case {
    int code;
    const char* function;
    std::string text;
  };
  errno = ENOENT;
  const std::string system = std::string("Zlib: WinApi error ") + std::to_string(ENOENT) + ": '" +
                             std::strerror(ENOENT) + "' in deflate";
  // Z_ERRNO takes its text from errno, the other known codes from zlib. -7 lies outside zlib's
  // codes, so the message has no quoted text.
  const Case cases[] = {
      {Z_ERRNO, "deflate", system},
      {Z_STREAM_ERROR, "deflateEnd", "ZLib error -2: 'stream error' in deflateEnd"},
      {Z_MEM_ERROR, "inflateInit_", "ZLib error -4: 'insufficient memory' in inflateInit_"},
      {Z_VERSION_ERROR, "inflateReset", "ZLib error -6: 'incompatible version' in inflateReset"},
      {-7, "inflate", "ZLib error -7 in inflate"},
  };
  for (const Case& c : cases) {
    // Calls made between the checks may change errno, so it is set again right before each one.
    errno = ENOENT;
    try {
      ZCompressCheck(c.code, c.function);
      ADD_FAILURE() << c.code;
    } catch (const ECompressionError& e) {
      EXPECT_EQ(e.what(), c.text);
    }
    errno = ENOENT;
    EXPECT_THROW(ZDecompressCheck(c.code, c.function), EDecompressionError);
  }
  // Z_STREAM_END is 1 and comes back unchanged. Z_NEED_DICT is positive as well, so a test for
  // negative codes alone would let it through.
  EXPECT_EQ(ZCompressCheck(Z_STREAM_END, "deflate"), Z_STREAM_END);
  EXPECT_EQ(ZDecompressCheck(Z_STREAM_END, "inflate"), Z_STREAM_END);
  // No reader holds a preset dictionary: a stream that asks for one is an error.
  try {
    ZDecompressCheck(Z_NEED_DICT, "inflate");
    ADD_FAILURE();
  } catch (const EDecompressionError& e) {
    EXPECT_STREQ(e.what(), "ZLib error 2: 'need dictionary' in inflate");
  }
}

// A zlib stream packed against a preset dictionary: its header asks the reader for it.
std::string WithDictionary(const std::string& data, const std::string& dictionary) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
  // The dictionary has to be set after the init call and before the first deflate, so that the
  // header can carry its checksum.
  EXPECT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 uInt(dictionary.size())),
            Z_OK);
  // With room for the bound, a single deflate call with Z_FINISH can complete the stream and
  // return Z_STREAM_END.
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(TarvoZLibTest, StreamThatAsksForADictionaryIsAnError) {
  const std::string data = Sample(5000, 6);
  const std::string packed = WithDictionary(data, "USD000UTSTOM EUR_RUB__TOM ");
  ASSERT_GE(packed.size(), 6u);
  // In the second byte bit 0x20 announces a dictionary, and 0xBB has it set. The 4 bytes after
  // these two identify the dictionary.
  EXPECT_EQ(packed.substr(0, 2), "\x78\xBB");
  // Inflate makes no progress until it gets the dictionary, so a reader that simply called it
  // again would loop forever. The deadline guards against that.
  jxt_test::WithinDeadline(
      "inflating a stream that needs a dictionary", std::chrono::seconds(20), [&] {
        for (std::size_t estimate : {std::size_t(0), data.size()}) {
          SCOPED_TRACE(estimate);
          std::vector<char> plain;
          try {
            DecompressBuf(packed.data(), packed.size(), estimate, plain);
            ADD_FAILURE() << "read without the dictionary";
          } catch (const EDecompressionError& e) {
            EXPECT_STREQ(e.what(), "ZLib error 2: 'need dictionary' in inflate");
          }
        }
        TMemoryStream source;
        source.Write(packed.data(), int64_t(packed.size()));
        source.SetPosition(0);
        TDecompressionStream z(source);
        std::string out(data.size(), '\0');
        EXPECT_THROW(z.Read(out.data(), int64_t(out.size())), EDecompressionError);
      });
}

TEST(TarvoZLibTest, AnnouncedSizeOnlySizesTheBlockTheInputCanFill) {
  struct Case {
    const char* name;
    std::string data;
    std::size_t estimate;
  };
  const Case cases[] = {
      // A short body that promises the most a reply may have.
      {"short body, size at the cap", Sample(100, 8), kMaxDecompressedSize},
      {"4 MiB of zeros, size at the cap", std::string(4 << 20, '\0'), kMaxDecompressedSize},
      // The block grows from what the input fills up to a true estimate.
      {"4 MiB of zeros, true size", std::string(4 << 20, '\0'), std::size_t(4) << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> packed;
    CompressBuf(c.data.data(), c.data.size(), packed);
    // A new vector for each case keeps the capacity of an earlier, larger output from counting
    // below.
    std::vector<char> plain;
    DecompressBuf(packed.data(), packed.size(), c.estimate, plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), c.data);
    // The room taken must follow the real data and not the announced size: 100 bytes may take at
    // most 200 bytes plus 1 MiB, and 4 MiB at most 9 MiB.
    EXPECT_LE(plain.capacity(), 2 * c.data.size() + (std::size_t(1) << 20));
  }
}

} // namespace
