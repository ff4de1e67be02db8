// The packet layer against the local exchange's golden byte vectors, and the bounds of the
// reply reader.

#include "jxtsrl/AcsProto.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace jxtsrl;

namespace {

// Takes int values because a list of char would not accept constants such as 0xD3 where char is
// signed. Zero bytes are kept, since each one is appended singly.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes)
    out.push_back(char(b));
  return out;
}

} // namespace

TEST(AcsProto, HeaderGoldenVectors) {
  struct Case {
    const char* name;
    bool newMode;
    std::string wire;
    uint32_t type, flags, tripMicros, msgLen, uncLen;
  };
  // The new form packs the type, trip code and flags into the first word. In 28 19 00 04 the low
  // byte is type 4, the code is 0x19 = 25, or 25 * 4 = 100 microseconds, and the bits above it are
  // the flags. The old form has no trip time and carries the encrypted flag in the top bit of the
  // length.
  const Case cases[] = {
      {"new: deflate + extensions, trip code 25", true,
       Bytes({0x28, 0x19, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00}), 4,
       kFlagDeflate | kFlagExtensions, 100, 0x100, 0x200},
      {"new: encrypted + signed + bzip2, trip code 1023", true,
       Bytes({0xD3, 0xFF, 0x00, 0xFE, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07}), 254,
       kFlagEncrypted | kFlagSigned | kFlagBZip2, 0x7F0000, 5, 7},
      {"new: plain logon", true,
       Bytes({0x00, 0x00, 0x00, 0x01, 0x7D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), 1, 0, 0,
       0x7D000000, 0},
      {"old: encrypted bit in the length", false,
       Bytes({0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20}), 0,
       kFlagEncrypted, 0, 0x10, 0x20},
      {"old: extensions flag in the type", false,
       Bytes({0x08, 0x00, 0x00, 0x06, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x03, 0x04}), 6,
       kFlagExtensions, 0, 0x0102, 0x0304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPacketHdr header = UnpackPacketHdr(c.wire.data());
    // Must come before DecodeReplyHeader, which reduces MsgType to the bare type and so removes
    // the trip code.
    const uint32_t trip = c.newMode ? DecodeTripTime(header.MsgType, true) : 0;
    uint32_t flags = 0;
    // Decoding also cleans the length in the old form: 80 00 00 10 leaves the encrypted flag and a
    // length of 0x10.
    EXPECT_TRUE(DecodeReplyHeader(header, c.newMode, flags));
    EXPECT_EQ(header.MsgType, c.type);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(header.MsgLen, c.msgLen);
    EXPECT_EQ(header.UncLen, c.uncLen);
    EXPECT_EQ(trip, c.tripMicros);

    // And the other way: the same bytes from the parts.
    uint32_t msgType = c.type, msgLen = c.msgLen;
    if (c.newMode)
      msgType |= c.flags | EncodeTripTime(c.tripMicros, true);
    else {
      // The old form spreads its flags over two words, the extensions flag in the type and the
      // encrypted flag in the length.
      msgType |= c.flags & kFlagExtensions;
      msgLen |= c.flags & kFlagEncrypted;
    }
    char wire[12];
    PackPacketHdr(TPacketHdr{msgType, msgLen, c.uncLen}, wire);
    EXPECT_EQ(std::string(wire, 12), c.wire);
  }
  TPacketHdr swapped{0x01020304, 5, 6};
  HtonPacketHdr(swapped);
  // The swapped value holds on a little-endian host, where host and network order differ.
  EXPECT_EQ(swapped.MsgType, 0x04030201u);
  NtohPacketHdr(swapped);
  EXPECT_EQ(swapped.MsgType, 0x01020304u);
}

TEST(AcsProto, HeaderLimits) {
  struct Case {
    std::string wire;
    bool valid;
  };
  // The type has to fit in one byte, and both lengths may reach 0x7D000000 but not one more. Each
  // refused row breaks one limit, and the last row shows that a full trip code and flags do not
  // count against the type.
  const Case cases[] = {
      {Bytes({0, 0, 0, 0xFF, 0x7D, 0, 0, 0, 0x7D, 0, 0, 0}), true},
      {Bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},    // type 256
      {Bytes({0, 0, 0, 0, 0x7D, 0, 0, 1, 0, 0, 0, 0}), false}, // length 0x7D000001
      {Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x7D, 0, 0, 1}), false}, // UncLen 0x7D000001
      {Bytes({0x2B, 0xFF, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 1}), true},
  };
  for (const Case& c : cases) {
    TPacketHdr header = UnpackPacketHdr(c.wire.data());
    uint32_t flags;
    EXPECT_EQ(DecodeReplyHeader(header, true, flags), c.valid);
  }
}

TEST(AcsProto, TripTimeCodes) {
  struct Case {
    int64_t micros;
    bool asMicro;
    uint32_t code;
    uint32_t decoded;
  };
  // Encoding rounds up, so a decoded time is not shorter than the real one until the cap. In
  // microseconds the table fits a 7-bit count under a 3-bit scale: 511 needs 128 units of 4, too
  // many for the count, so it becomes 32 units of 16, code 128 + 32 = 160, and decodes to 512. In
  // milliseconds form a unit is 4000 microseconds, so 4001 gives code 2, and larger times stay at
  // 1023. Negative times become 0.
  const Case cases[] = {
      {-5, true, 0, 0},
      {0, true, 0, 0},
      {1, true, 1, 4},
      {100, true, 25, 100},
      {511, true, 160, 512},
      {512, true, 160, 512},
      {0x7F0000, true, 1023, 0x7F0000},
      {0x7F0001, true, 896, 0x800000},
      {-1, false, 0, 0},
      {1, false, 1, 4000},
      {4000, false, 1, 4000},
      {4001, false, 2, 8000},
      {4092000, false, 1023, 4092000},
      {4092001, false, 1023, 4092000},
      {1000000000, false, 1023, 4092000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.micros) + (c.asMicro ? " us" : " ms"));
    const uint32_t encoded = EncodeTripTime(c.micros, c.asMicro);
    EXPECT_EQ(encoded, c.code << 16);
    // Flag and type bits are added around the code to show that decoding looks at its own ten bits
    // alone.
    EXPECT_EQ(DecodeTripTime(encoded | 0x20000004u, c.asMicro), c.decoded);
  }
}

TEST(AcsProto, InitBlocksMatchTheExchangeLayout) {
  // Each longer block starts with the layout of the shorter one: 32 bytes of server and 12 of user
  // make 44, the 128-byte block ends where the language begins, and the 160-byte one ends where
  // the signing provider begins. An unknown argument such as 15 gives 0.
  EXPECT_EQ(InitBlockSize(14), 44u);
  EXPECT_EQ(InitBlockSize(17), 128u);
  EXPECT_EQ(InitBlockSize(21), 160u);
  EXPECT_EQ(InitBlockSize(25), 352u);
  EXPECT_EQ(InitBlockSize(15), 0u);
  TInitFields f;
  f.ServerId = "SRV";
  f.UserId = "MU0001";
  f.ProtoVer = 0x10060054;
  f.Feedback = "fb";
  f.Language = "English";
  f.SigningProvider = "SP";
  f.SigningAlgorithm = "SA";
  f.EncryptProvider = "EP";
  f.EncryptAlgorithm = "EA";
  // Starting from zeros covers the padding as well: bytes between a short text and the next field
  // must be zero.
  std::string expected(352, '\0');
  expected.replace(0, 3, "SRV");
  expected.replace(32, 6, "MU0001");
  // The version goes out with its high byte first, while the texts around it are plain bytes at
  // fixed offsets.
  expected.replace(44, 4, Bytes({0x10, 0x06, 0x00, 0x54}));
  expected.replace(48, 2, "fb");
  expected.replace(128, 7, "English");
  expected.replace(160, 2, "SP");
  expected.replace(192, 2, "SA");
  expected.replace(256, 2, "EP");
  expected.replace(288, 2, "EA");
  EXPECT_EQ(BuildInitBlock(352, f), expected);
  // One character more than the field holds: it is cut at 32 so that the user still starts at
  // offset 32, and a full field has no closing zero.
  f.ServerId = std::string(33, 'S');
  f.UserId = "ABCDEFGHIJKL";
  EXPECT_EQ(BuildInitBlock(44, f), std::string(32, 'S') + "ABCDEFGHIJKL");
  // Blocks shorter than the first structure are cut, never written past their end.
  EXPECT_EQ(BuildInitBlock(0, f), "");
  EXPECT_EQ(BuildInitBlock(40, f), std::string(32, 'S') + "ABCDEFGH");

  const std::string balance = BuildBalanceRequest("EXSIM", "MU0001");
  ASSERT_EQ(balance.size(), kBalanceRequestSize);
  // The request opens with three big-endian words, a type of 18 and the length 44 twice.
  EXPECT_EQ(balance.substr(0, 12), Bytes({0, 0, 0, 18, 0, 0, 0, 44, 0, 0, 0, 44}));
}

TEST(AcsProto, ExtensionsAndServerTime) {
  // The exchange's trailer for 1700000000.123456 s and a router time of 0x01020304 us.
  const std::string trailer =
      Bytes({0,    1,    0, 16, 0, 0, 0,   0,   0x65, 0x53, 0xF1, 0x00, 0, 0, 0, 0, 0, 0x01,
             0xE2, 0x40, 0, 2,  0, 8, 'L', 'O', 'K',  'T',  1,    2,    3, 4, 0, 0, 0, 32});
  // The last word counts the record bytes before it: 4 + 16 for the time and 4 + 8 for the router
  // record make 32. With the word itself that is 36, so the 40 bytes here leave 4 of real data.
  std::string body = "DATA" + trailer;
  uint32_t len = uint32_t(body.size());
  const TReplyExtensions ext = ParseReplyExtensions(body.data(), len);
  // The length is changed by the call, so code that goes on to read the body does not see the
  // trailer.
  EXPECT_EQ(len, 4u);
  ASSERT_TRUE(ext.HasServerTime);
  EXPECT_EQ(ext.ServerTime.Precise.tv_sec, 1700000000);
  EXPECT_EQ(ext.ServerTime.Precise.tv_usec, 123456);
  ASSERT_TRUE(ext.HasLoktTime);
  EXPECT_EQ(ext.LoktTime, 0x01020304);

  struct Bad {
    const char* name;
    std::string body;
  };
  // The count and record sizes come from the wire, so each is held against what is really there: a
  // count of 100 in an 8-byte body, or a 16-byte record with 4 bytes left, is refused with the
  // same message.
  const Bad bad[] = {
      {"count beyond the body", "DATA" + Bytes({0, 0, 0, 100})},
      {"record larger than what is left", Bytes({0, 1, 0, 16, 0, 0, 0, 0, 0, 0, 0, 8})},
      {"bytes that are no record word", Bytes({'x', 1, 2, 0, 0, 0, 2})},
      {"too short", Bytes({0, 0, 0, 0})},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    std::string copy = b.body;
    uint32_t n = uint32_t(copy.size());
    try {
      ParseReplyExtensions(copy.data(), n);
      ADD_FAILURE() << "accepted";
    } catch (const EInputError& e) {
      EXPECT_STREQ(e.what(), "Bad server extensions in reply packet");
    }
  }

  // Compatibility form: local calendar time; 2024-02-29 12:34:56.789 UTC, a Thursday.
  const char* oldTz = std::getenv("TZ");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // run.
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // Eight little-endian 16-bit words: year 0x07E8 = 2024, month, weekday, day, hour, minute,
  // second and 0x0315 = 789 milliseconds. The time is local, so the test fixes the zone to get a
  // known number of seconds.
  const std::string calendar =
      Bytes({0xE8, 0x07, 2, 0, 4, 0, 29, 0, 12, 0, 34, 0, 56, 0, 0x15, 0x03});
  TServerTime time;
  ASSERT_TRUE(ReadServerTime(calendar.data(), true, time));
  EXPECT_EQ(time.Precise.tv_sec, 1709210096);
  EXPECT_EQ(time.Precise.tv_usec, 789000);
  EXPECT_EQ(time.Calendar.wDay, 29);
  // Puts the zone back for the tests that follow. An unset variable is removed again and not set
  // to empty text, as the two can mean different zones.
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(AcsProto, ReaderBoundsAndTexts) {
  TOutStream out;
  out.WriteInt(0x01020304);
  out.WriteStr("abc");
  out.WriteShortStr("xy");
  out.WriteByte(7);
  // Integers are little-endian, a long string has a four-byte length and a short one a single
  // byte, so "xy" takes three bytes.
  EXPECT_EQ(out.Written(), Bytes({4, 3, 2, 1, 3, 0, 0, 0, 'a', 'b', 'c', 2, 'x', 'y', 7}));
  out.Truncate(4);
  // The second argument switches the length to big-endian, which shows as 0, 0, 0, 1 for the one
  // letter.
  out.WriteStr("z", true);
  EXPECT_EQ(out.Written(), Bytes({4, 3, 2, 1, 0, 0, 0, 1, 'z'}));

  const std::string body = Bytes({4, 3, 2, 1, 3, 0, 0, 0, 'a', 'b', 'c', 2, 'x', 'y', 7});
  const char* p = body.data();
  int64_t left = int64_t(body.size());
  // Each read moves the pointer on and takes the same number off left, so the calls must follow
  // the order of writing. A left of 0 at the end means that nothing was skipped or read twice.
  EXPECT_EQ(TUlsoBuffer::ReadInt(p, left), 0x01020304);
  EXPECT_EQ(TUlsoBuffer::ReadStr(p, left), "abc");
  EXPECT_EQ(TUlsoBuffer::ReadShortStr(p, left), "xy");
  EXPECT_EQ(TUlsoBuffer::ReadByte(p, left), 7);
  EXPECT_EQ(left, 0);

  auto message = [](auto&& read) -> std::string {
    try {
      read();
    } catch (const EInputError& e) {
      return e.what();
    }
    return "no error";
  };
  // The length bytes 0, 0, 1, 0 give 65536, one over the limit, and the message shows that the
  // limit is checked before the bytes that remain.
  const std::string tooLong = Bytes({0, 0, 1, 0, 'a'});
  const std::string shortStr = Bytes({5, 0, 0, 0, 'a'});
  const std::string shortShort = Bytes({3, 'a'});
  struct Case {
    const char* expected;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"Cannot read INTEGER value from input arguments: only 3 bytes left",
       [&] {
         // The buffer really holds 15 bytes, but the count says 3: the reader must go by the
         // count, since that is where the caller's data ends.
         const char* q = body.data();
         int64_t n = 3;
         TUlsoBuffer::ReadInt(q, n);
       }},
      {"Too long STRING parameter: 65536 bytes, max allowed 65535 bytes",
       [&] {
         const char* q = tooLong.data();
         int64_t n = int64_t(tooLong.size());
         TUlsoBuffer::ReadStr(q, n);
       }},
      {"Cannot read STRING value of length 5 from input arguments: only 1 bytes left",
       [&] {
         const char* q = shortStr.data();
         int64_t n = int64_t(shortStr.size());
         TUlsoBuffer::ReadStr(q, n);
       }},
      {"Cannot read SHORTSTRING value of length 3 from input arguments: only 1 bytes left",
       [&] {
         const char* q = shortShort.data();
         int64_t n = int64_t(shortShort.size());
         TUlsoBuffer::ReadShortStr(q, n);
       }},
      {"Cannot skip 9 bytes from input arguments: only 2 bytes left",
       [&] {
         const char* q = body.data();
         int64_t n = 2;
         TUlsoBuffer::SkipBytes(q, n, 9);
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(message(c.read), c.expected);

  // Without raising: a marker text, and the cursor stays.
  const char* q = shortStr.data();
  int64_t n = int64_t(shortStr.size());
  EXPECT_EQ(TUlsoBuffer::ReadStr(q, n, false), "<invalid string>");
  // A failed read leaves both the pointer and the count as they were, so the length is not half
  // consumed.
  EXPECT_EQ(q, shortStr.data());
  EXPECT_EQ(n, int64_t(shortStr.size()));

  EXPECT_TRUE(IsErrorText("ERROR: x", 8));
  EXPECT_TRUE(IsErrorText("\xCE\xD8\xC8\xC1\xCA\xC0 1", 8));
  EXPECT_TRUE(IsErrorText("\xCF\xCE\xCC\xC8\xCB\xCA\xC0", 7));
  // The match minds case and needs the full word: "error" in small letters and the four bytes of
  // "ERRO" are both ordinary text.
  EXPECT_FALSE(IsErrorText("error", 5));
  EXPECT_FALSE(IsErrorText("ERRO", 4));
}

TEST(AcsProto, BalanceInfoForms) {
  std::string reply = Bytes(
      {0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 10, 0, 0, 0, 2, 0, 6, 0, 0x54, 0, 0, 0, 1, 0, 0, 0, 2});
  std::string names(96, '\0');
  // Names sit in fixed 12-byte slots padded with zeros, so the second one starts at offset 12 and
  // the empty slots give no name.
  names.replace(0, 4, "GOST");
  names.replace(12, 3, "TLS");
  TBalanceInfo info;
  ASSERT_TRUE(ParseBalanceInfo(reply.data(), 16, info));
  EXPECT_EQ(info.ClientNum, 5u);
  // The 16-byte form ends before the version, so the field reads 0 and not some stray value.
  EXPECT_EQ(info.ServerVer, 0u);
  ASSERT_TRUE(ParseBalanceInfo((reply + names).data(), 124, info));
  EXPECT_EQ(info.ServerVer, 0x60054u);
  // Two big-endian words are joined with the high one first: 1 and 2 make 0x100000002.
  EXPECT_EQ(info.KQAccessTime, 0x100000002ull);
  EXPECT_TRUE(info.HasCipherList);
  EXPECT_EQ(info.CipherList.ToString(), "GOST,TLS");
  EXPECT_TRUE(info.CipherList.Supports("tls"));
  EXPECT_FALSE(info.CipherList.Supports("RSA"));
  // One byte less than the shortest form is refused outright.
  EXPECT_FALSE(ParseBalanceInfo(reply.data(), 15, info));
}
