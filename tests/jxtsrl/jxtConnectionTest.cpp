/*
 * Parameter text goes through a parameter list into a connection's settings, and packet bodies go
 * through a compress and decompress round trip. Refused settings are compared by their message, so
 * one table can mix accepted and refused texts. The compression tests pair a sender with a
 * receiver, each set up by InitCompression first, and the receiver must take the deflate packets
 * in the order the sender made them, since both sides carry a window from packet to packet. The
 * bzip2 cases need the library loaded at run time, through a path that the tests share.
 */
#include "jxtsrl/jxtConnection.h"

#include "jxtsrl/bzip2lib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

using namespace jxtsrl;

namespace {

// Errors are not caught here: an EConfigError from Read leaves this helper, which is what
// ConfigError relies on. The list is local and gone on return, so callers see only the finished
// settings.
TConnectionParams ReadParams(const std::string& text) {
  TParamList list(text);
  TConnectionParams params;
  params.Read(list, nullptr);
  return params;
}

// Turns both outcomes into text, so a table row can expect either a message or "(accepted)". An
// exception of another type passes through and fails the calling test.
std::string ConfigError(const std::string& text) {
  try {
    ReadParams(text);
  } catch (const EConfigError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(jxtConnectionTest, Defaults) {
  const TConnectionParams p = ReadParams("HOST=10.0.0.1:15005\nSERVER=EQ\n");
  EXPECT_EQ(p.Media, mdTcpIp);
  EXPECT_EQ(p.RetryCount, 10);
  EXPECT_EQ(p.ReadTimeout, -1);
  EXPECT_EQ(p.WriteTimeout, 20000);
  EXPECT_EQ(p.MinConnectTime, 5000);
  EXPECT_EQ(p.MaxConnectTime, 60000);
  EXPECT_FALSE(p.OldInit1Version);
  EXPECT_EQ(p.FirstParam(), "10.0.0.1:15005");
  EXPECT_EQ(p.SecondParam(), "EQ"); // SERVICE falls back to SERVER
  EXPECT_EQ(p.Compression, 2);
  EXPECT_EQ(p.LogLevel, 2);
  EXPECT_EQ(p.StatsLevel, 2);
  // A direct connection's addresses stand in for HOST; HOST wins when both are given.
  EXPECT_EQ(ReadParams("Broadcast=127.0.0.1\nService=15100\n").FirstParam(), "127.0.0.1");
  EXPECT_EQ(ReadParams("Broadcast=127.0.0.2\nHOST=127.0.0.1\nService=1\n").FirstParam(),
            "127.0.0.1");
  EXPECT_EQ(p.KeepLogs, 7);
  EXPECT_FALSE(p.LogFolder.empty());
  // The folder ends in a slash even when no LOGFOLDER was given, and a given one gets it added:
  // /tmp/jxt-logs becomes /tmp/jxt-logs/ in the next test.
  EXPECT_EQ(p.LogFolder.back(), '/');
}

TEST(jxtConnectionTest, ValuesAndClamps) {
  struct Case {
    const char* extra;
    int connectTime;
    int logLevel;
    int statsLevel;
  };
  // CONNECTTIME is held within 5000 to 300000, so 1000 is raised and 999999 is cut, while text
  // that is no number gives the default 60000. The two LOGGING parts are read apart: "x,4" keeps
  // the default 2 for the log level and still sets the statistics level to 4, and "3" alone leaves
  // the statistics level at 2.
  const Case cases[] = {
      {"CONNECTTIME=1000", 5000, 2, 2}, {"CONNECTTIME=999999", 300000, 2, 2},
      {"CONNECTTIME=7000", 7000, 2, 2}, {"CONNECTTIME=abc", 60000, 2, 2},
      {"LOGGING=3", 60000, 3, 2},       {"LOGGING=1,0", 60000, 1, 0},
      {"LOGGING=x,4", 60000, 2, 4},     {"LOGGING=0", 60000, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // HOST and SERVICE must be there, or Read would refuse the text with error 903 before the
    // value under test could be looked at.
    const TConnectionParams p = ReadParams(std::string("HOST=h\nSERVICE=s\n") + c.extra + "\n");
    EXPECT_EQ(p.MaxConnectTime, c.connectTime);
    EXPECT_EQ(p.LogLevel, c.logLevel);
    EXPECT_EQ(p.StatsLevel, c.statsLevel);
  }
  const TConnectionParams p = ReadParams(
      "HOST=a,b:2\nSERVICE=svc\nSERVER=srv\nUSERID=TRADER1\nInterface=IFC\nPreferredHost=b\n"
      "INITVERSION=1\nRETRIES=3\nTIMEOUT=45000\nSYNCTIME=yes\nCOMPRESSION=0\nKeepLogs=0\n"
      "LOGFOLDER=/tmp/jxt-logs\nLogPrefix=pre_\nSigning=Validata\nEncrypt=Any\nLanguage=Russian\n");
  EXPECT_EQ(p.Media, mdTcpIpServer);
  // With both keys given each keeps its own value; the fall back from SERVICE to SERVER, seen in
  // Defaults, applies when SERVICE is absent.
  EXPECT_EQ(p.Service, "svc");
  EXPECT_EQ(p.Server, "srv");
  EXPECT_EQ(p.UserID, "TRADER1");
  EXPECT_EQ(p.InterfaceName, "IFC");
  EXPECT_EQ(p.PreferredIp, "b");
  EXPECT_TRUE(p.OldInit1Version);
  EXPECT_EQ(p.RetryCount, 3);
  EXPECT_EQ(p.ReadTimeout, 45000);
  // This value is upper-cased on reading, "yes" to "YES", whereas the provider names below keep
  // their case.
  EXPECT_EQ(p.SyncTime, "YES");
  EXPECT_EQ(p.Compression, 0);
  EXPECT_EQ(p.KeepLogs, 0);
  EXPECT_EQ(p.LogFolder, "/tmp/jxt-logs/");
  EXPECT_EQ(p.LogPrefix, "pre_");
  EXPECT_EQ(p.Signing, "Validata");
  EXPECT_EQ(p.Encrypt, "Any");
  EXPECT_EQ(p.Language, "Russian");
}

// Read changes the list it is given: the folder and prefix are taken out of it, so a later display
// of the list does not show them.
TEST(jxtConnectionTest, FolderAndPrefixLeaveTheListBeforeLogging) {
  TParamList list("HOST=h\nSERVICE=s\nLOGFOLDER=/x\nLogPrefix=p\nPASSWORD=secret\n");
  TConnectionParams params;
  params.Read(list, nullptr);
  // The password stays in the list but is masked in the displayed text.
  EXPECT_EQ(list.ToDisplayString(), "HOST=h SERVICE=s PASSWORD=****");
}

TEST(jxtConnectionTest, ConfigurationErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  // HOST or an address, together with a service, is the least that is accepted, and a key with an
  // empty value counts as missing. An extra PORT is refused as well. Limits are inclusive: a
  // USERID of 12 characters passes and one of 13 fails. The 33-character SERVER is refused when a
  // USERID is present and passes without one.
  const Case cases[] = {
      {"HOST=h\nSERVICE=s\nPORT=1\n", "[903] Unknown communication media"},
      {"SERVICE=s\n", "[903] Unknown communication media"},
      {"HOST=h\n", "[903] Unknown communication media"},
      {"HOST=\nBROADCAST=\nSERVICE=s\n", "[903] Unknown communication media"},
      {"HOST=h\nSERVICE=s\nUSERID=1234567890123\n", "[911] USERID length cannot exceed 12 chars"},
      {"HOST=h\nSERVICE=s\nUSERID=123456789012\n", "(accepted)"},
      {"HOST=h\nSERVER=123456789012345678901234567890123\nUSERID=u\n",
       "[912] SERVER length cannot exceed 32 chars"},
      {"HOST=h\nSERVER=123456789012345678901234567890123\n", "(accepted)"}, // old mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConfigError(c.text), c.error);
  }
  // In the connection's language.
  const std::string russian = ConfigError("HOST=h\nSERVICE=s\nPORT=1\nLanguage=russian\n");
  // Language stands last in the text and the message is still Russian, so the language has to be
  // known before the media check throws. The expected text is written as single-byte escapes
  // because messages are Windows-1251, not UTF-8.
  EXPECT_EQ(russian, "[903] \xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xFB\xE9 \xF1\xEF\xEE\xF1\xEE\xE1 "
                     "\xF1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xFF");
}

// Repeatable filler: mt19937 gives the same sequence for a seed on any platform, so a failure can
// be reproduced. Drawing from seven short words makes the text compress well, and one of them adds
// control bytes.
std::string Body(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  const char* words[] = {"SECCODE", "USD000UTSTOM", "12.3400", "BUY", "  ", "TRADER", "\x01\x02"};
  while (text.size() < size)
    text += words[random() % 7];
  // The last word usually runs past the wanted size; cutting it here gives exactly the asked
  // length, which the tests announce to the receiver.
  text.resize(size);
  return text;
}

TEST(jxtConnectionTest, StreamPacketsDecompressInOrderOnTheSameStream) {
  TConnectionCompression sender;
  TConnectionCompression receiver;
  // Both ends are set up before the first packet and then kept for the whole run, because each
  // packet may refer back to data of the earlier ones.
  sender.InitCompression(2);
  receiver.InitCompression(2);
  std::vector<std::vector<char>> packets;
  std::vector<std::string> bodies;
  for (unsigned i = 0; i < 6; ++i) {
    // The last body is incompressible and larger than the first output estimate.
    std::string body = i < 5 ? Body(1000 + i * 30000, i) : std::string();
    if (i == 5) {
      // A fixed seed keeps the 300000 noise bytes the same in each run. Such bytes do not shrink,
      // so the packed form is about as large as the body.
      std::mt19937 random(99);
      for (int k = 0; k < 300000; ++k)
        body += char(random());
    }
    std::vector<char> out;
    sender.CompressStream(body.data(), body.size(), out);
    // A sync flush ends every packet on an empty stored block.
    ASSERT_GE(out.size(), 4u);
    // The length 4 is needed: built from the bare literal, the string would end at its first zero
    // byte and be empty.
    EXPECT_EQ(std::string(out.end() - 4, out.end()), std::string("\x00\x00\xFF\xFF", 4));
    packets.push_back(out);
    bodies.push_back(body);
  }
  // The second body repeats the first: the shared window makes it cheaper.
  for (std::size_t i = 0; i < packets.size(); ++i) {
    std::vector<char> plain;
    // Packets go in sending order, since each call moves the receiver's window on for the next
    // one.
    receiver.DecompressStream(packets[i].data(), packets[i].size(),
                              TConnectionCompression::kDeflateFlag, uint32_t(bodies[i].size()),
                              plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), bodies[i]) << i;
  }
  // Out of order on a fresh stream: the back-references point nowhere.
  TConnectionCompression fresh;
  fresh.InitCompression(2);
  std::vector<char> plain;
  // Two outcomes are fine here, an EDecompressionError or wrong bytes, as a decoder without the
  // earlier window may notice the bad reference or not. Getting the right body back is the one
  // failing result.
  bool failedOrDiffers = false;
  try {
    fresh.DecompressStream(packets[1].data(), packets[1].size(),
                           TConnectionCompression::kDeflateFlag, uint32_t(bodies[1].size()), plain);
    failedOrDiffers = std::string(plain.begin(), plain.end()) != bodies[1];
  } catch (const EDecompressionError&) {
    failedOrDiffers = true;
  }
  EXPECT_TRUE(failedOrDiffers);
}

TEST(jxtConnectionTest, AnnouncedSizesAreChecked) {
  TConnectionCompression sender;
  TConnectionCompression receiver;
  sender.InitCompression(1);
  receiver.InitCompression(1);
  const std::string body = Body(5000, 7);
  std::vector<char> packet;
  sender.CompressStream(body.data(), body.size(), packet);
  // The cap passed below is 1 << 20, or 1048576 bytes, and 0xFFFFFFF0 lies far above it although
  // the real body has 5000 bytes. The refusal therefore rests on the announced number alone.
  std::vector<char> plain;
  // More than the cap is refused before any allocation.
  EXPECT_THROW(receiver.DecompressStream(packet.data(), packet.size(),
                                         TConnectionCompression::kDeflateFlag, 0xFFFFFFF0u, plain,
                                         1 << 20),
               EDecompressionError);
  // Less than the body holds: refused, never cut silently.
  TConnectionCompression other;
  // The packet is the first of its sender's stream, so it needs a receiver that is also at its
  // start; the one used above has already been through a failed call. Announcing 100 for 5000
  // bytes must then throw.
  other.InitCompression(1);
  EXPECT_THROW(other.DecompressStream(packet.data(), packet.size(),
                                      TConnectionCompression::kDeflateFlag, 100, plain),
               EDecompressionError);
}

TEST(jxtConnectionTest, WholeBuffersAndBzip2) {
  const std::string body = Body(20000, 3);
  std::vector<char> packed;
  // The whole-buffer pair is static and keeps no window between calls, so these bodies can be
  // unpacked in any order.
  TConnectionCompression::CompressWhole(body.data(), body.size(), packed);
  std::vector<char> plain;
  TConnectionCompression::DecompressWhole(packed.data(), packed.size(), uint32_t(body.size()),
                                          plain);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), body);
  // A body as long as announced travels uncompressed.
  TConnectionCompression::DecompressWhole(body.data(), body.size(), uint32_t(body.size()), plain);
  // Packed length and announced length are equal here, 20000 each, and that equality is what marks
  // the bytes as plain.
  EXPECT_EQ(std::string(plain.begin(), plain.end()), body);

  ASSERT_TRUE(LoadBZip2());
  TMemoryStream stream;
  {
    // The compressor lives in this inner block, so it is flushed and destroyed before the stream's
    // bytes are read below.
    TBzip2CompressStream bz(stream, 9);
    bz.Write(body.data(), int64_t(body.size()));
    bz.Flush();
  }
  // InitCompression is not called: the bzip2 flag picks a path that does not depend on the deflate
  // setup.
  TConnectionCompression connection;
  connection.DecompressStream(stream.Memory(), std::size_t(stream.Size()),
                              TConnectionCompression::kBZip2Flag, uint32_t(body.size()), plain);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), body);

  // The path is shared by the whole process, so it is saved here and put back at the end, or later
  // tests could not load the library.
  const std::string saved = BZip2Path;
  // Unloading comes before the path change so that the next call has to look for the library
  // again, this time under a name that does not exist.
  UnloadBZip2();
  BZip2Path = "libbz2-not-here.so.1";
  try {
    connection.DecompressStream(stream.Memory(), std::size_t(stream.Size()),
                                TConnectionCompression::kBZip2Flag, uint32_t(body.size()), plain);
    ADD_FAILURE() << "decompressed without the library";
  } catch (const EDecompressionError& e) {
    EXPECT_STREQ(e.what(), "BZIP2.DLL is not loaded - \"libbz2-not-here.so.1\" not found");
  }
  // Reached after ADD_FAILURE too, since that macro records the failure without leaving the test.
  BZip2Path = saved;
}

// Gives one complete bzip2 stream that stands on its own. The result is built from pointer and
// size because packed data contains zero bytes.
std::string Bzip2Of(const std::string& body) {
  TMemoryStream stream;
  {
    TBzip2CompressStream bz(stream, 9);
    bz.Write(body.data(), int64_t(body.size()));
    bz.Flush();
  }
  return std::string(static_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

// A new sender for each call makes the packet the first of its stream, so a freshly set up
// receiver can read it alone.
std::string DeflateOf(const std::string& body) {
  TConnectionCompression sender;
  sender.InitCompression(2);
  std::vector<char> out;
  sender.CompressStream(body.data(), body.size(), out);
  return std::string(out.begin(), out.end());
}

// The announced size comes from the other side, so it may limit the output but must not decide how
// much memory is reserved at once.
TEST(jxtConnectionTest, AnnouncedSizeOnlySizesTheBlockTheInputCanFill) {
  ASSERT_TRUE(LoadBZip2());
  const uint32_t atCap = uint32_t(kMaxDecompressedSize);
  for (const std::string& body : {Body(300, 4), std::string(2 << 20, '\0')}) {
    SCOPED_TRACE(body.size());
    // The most a reply may announce, for a body that gives far less.
    std::vector<char> plain;
    // A new receiver for each body, because DeflateOf starts a new stream each time.
    TConnectionCompression receiver;
    receiver.InitCompression(2);
    const std::string deflated = DeflateOf(body);
    receiver.DecompressStream(deflated.data(), deflated.size(),
                              TConnectionCompression::kDeflateFlag, atCap, plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), body);
    // The bound follows the real body: 2 * 300 + 1048576 = 1049176 bytes for the short one and
    // 5242880 for the 2 MiB of zeros. Reserving the announced size up front would break it if that
    // size is larger.
    EXPECT_LE(plain.capacity(), 2 * body.size() + (std::size_t(1) << 20));

    std::vector<char> unpacked;
    const std::string bzipped = Bzip2Of(body);
    receiver.DecompressStream(bzipped.data(), bzipped.size(), TConnectionCompression::kBZip2Flag,
                              atCap, unpacked);
    EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), body);
    EXPECT_LE(unpacked.capacity(), 2 * body.size() + (std::size_t(1) << 20));

    std::vector<char> packed, whole;
    TConnectionCompression::CompressWhole(body.data(), body.size(), packed);
    TConnectionCompression::DecompressWhole(packed.data(), packed.size(), atCap, whole);
    EXPECT_EQ(std::string(whole.begin(), whole.end()), body);
    EXPECT_LE(whole.capacity(), 2 * body.size() + (std::size_t(1) << 20));
  }
  // A bzip2 body that ends before its stream does, and one that gives more than announced.
  const std::string body = Body(50000, 5);
  const std::string bzipped = Bzip2Of(body);
  TConnectionCompression receiver;
  std::vector<char> plain;
  try {
    // Half of the input with the right announced size: the decoder runs out of input and has to
    // report it, not return a shortened body.
    receiver.DecompressStream(bzipped.data(), bzipped.size() / 2,
                              TConnectionCompression::kBZip2Flag, uint32_t(body.size()), plain);
    ADD_FAILURE();
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "bzip2 returned: unexpected end of file");
  }
  try {
    // Now the input is whole but 25000 bytes are announced for 50000, so the output limit is what
    // stops it.
    receiver.DecompressStream(bzipped.data(), bzipped.size(), TConnectionCompression::kBZip2Flag,
                              uint32_t(body.size() / 2), plain);
    ADD_FAILURE();
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "bzip2 returned: out buffer is too small");
  }
}

// The reply buffer of a connection is reused and never cleared: each packet, deflated on
// the connection stream or bzip2, must come out at its own length and bytes after a larger
// one, as must an old-mode body.
TEST(jxtConnectionTest, ReusedReplyBufferHoldsEachPacketExactly) {
  ASSERT_TRUE(LoadBZip2());
  TConnectionCompression sender, receiver;
  sender.InitCompression(2);
  receiver.InitCompression(2);
  TByteBuffer plain;
  // Large, small, medium, one byte, large: each shrinking step would show leftovers of the longer
  // body before it, and each growing step shows that the buffer can become larger again.
  for (std::size_t size : {std::size_t(400000), std::size_t(30), std::size_t(120000),
                           std::size_t(1), std::size_t(400000)}) {
    SCOPED_TRACE(size);
    // The seed follows from the size, so the first and last rounds send the same text: 400000 % 97
    // + 1 = 70.
    const std::string body = Body(size, unsigned(size % 97) + 1);
    std::vector<char> deflated;
    sender.CompressStream(body.data(), body.size(), deflated);
    receiver.DecompressStream(deflated.data(), deflated.size(),
                              TConnectionCompression::kDeflateFlag, uint32_t(size), plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), body);
    const std::string bzipped = Bzip2Of(body);
    // The bzip2 packet goes through the same receiver between two deflate packets, and must leave
    // the deflate window as it was for the next round.
    receiver.DecompressStream(bzipped.data(), bzipped.size(), TConnectionCompression::kBZip2Flag,
                              uint32_t(size), plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), body);
    // Old mode: a body as long as announced travels plain.
    std::vector<char> packed;
    TConnectionCompression::CompressWhole(body.data(), body.size(), packed);
    // The comparison is strict because a packed body of exactly the announced length would be
    // taken for plain bytes. The one-byte body does not get smaller, so it travels plain.
    const bool smaller = packed.size() < size;
    TConnectionCompression::DecompressWhole(smaller ? packed.data() : body.data(),
                                            smaller ? packed.size() : size, uint32_t(size), plain);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), body);
  }
}

// Zeros whose packed form makes the output fill one of the growing blocks to the byte: the
// call after the block grew finds nothing left, which is the packet's end, not an error.
TEST(jxtConnectionTest, OutputThatFillsABlockExactly) {
  ASSERT_TRUE(LoadBZip2());
  // The search below counts on the block doubling when it grows, which makes 1, 2 and 4 first
  // blocks the fill points to aim for. SIZE_MAX as the limit keeps the announced size out of the
  // calculation.
  ASSERT_EQ(NextOutputBlock(FirstOutputBlock(SIZE_MAX, 100), SIZE_MAX),
            2 * FirstOutputBlock(SIZE_MAX, 100));
  struct Kind {
    const char* name;
    uint32_t flag;
    std::string (*pack)(const std::string&);
  };
  const Kind kinds[] = {{"deflate stream", TConnectionCompression::kDeflateFlag, DeflateOf},
                        {"bzip2", TConnectionCompression::kBZip2Flag, Bzip2Of}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    int found = 0;
    for (std::size_t blocks : {1, 2, 4}) {
      // The packed length grows far slower than the block it sizes: the fixed point lies
      // a little above the packed length of the smallest candidate.
      const std::size_t start =
          kind.pack(std::string(blocks * FirstOutputBlock(SIZE_MAX, 0), '\0')).size();
      // The first block depends on the packed length, and the packed length depends on how many
      // zeros fill the block, so a matching pair has to be searched for. A guess of packedLen
      // gives the zeros for that block size; if they pack to exactly packedLen, the receiver will
      // pick the same block and fill it to the last byte.
      for (std::size_t packedLen = start; packedLen < start + 200; ++packedLen) {
        const std::string zeros(blocks * FirstOutputBlock(SIZE_MAX, packedLen), '\0');
        const std::string packed = kind.pack(zeros);
        if (packed.size() != packedLen)
          continue;
        ++found;
        TConnectionCompression receiver;
        receiver.InitCompression(2);
        std::vector<char> plain;
        // Twice the real size is announced, so the limit leaves room to grow past the full block
        // and the end of the packet has to be recognised there.
        receiver.DecompressStream(packed.data(), packed.size(), kind.flag,
                                  uint32_t(2 * zeros.size()), plain);
        EXPECT_EQ(plain.size(), zeros.size()) << blocks;
        EXPECT_EQ(std::string(plain.begin(), plain.end()), zeros) << blocks;
        break;
      }
    }
    // A block count without a matching length is passed over, but each format must hit at least
    // one, or the test would pass without checking anything.
    EXPECT_GT(found, 0) << "no length fills a block exactly";
  }
}

} // namespace
