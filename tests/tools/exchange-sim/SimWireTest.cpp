// Golden byte vectors of the packet layer: headers in both protocol modes, trip-time
// codes, init blocks, reply extensions and server time, the structure layouts and the
// field texts of rows.

#include "tools/exchange-sim/SimWire.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace exsim;

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error; each is cut to its
// low eight bits. Zero bytes count like any others, which a plain string literal would not allow.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes)
    out.push_back(static_cast<char>(b));
  return out;
}

std::string Packed(Mode mode, const Header& h) {
  const auto bytes = EncodeHeader(mode, h);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

TEST(SimWire, HeaderGoldenVectors) {
  struct Case {
    const char* name;
    Mode mode;
    Header header;
    std::string wire;
  };
  // In the new mode the 10-bit trip code shares the first byte with the flags: its top two bits
  // are the lowest bits there and the other eight fill the second byte. So 1023 gives 0x03 and
  // 0xFF, and the first byte 0xD3 is 0xD0 for the flags plus 0x03. In the old mode the encrypted
  // flag is the top bit of the message length, so 0x10 travels as 0x80000010.
  const Case cases[] = {
      {"new: deflate + extensions, trip 25",
       Mode::New,
       {4, kFlagDeflate | kFlagExtensions, 25, 0x100, 0x200},
       Bytes({0x28, 0x19, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00})},
      {"new: encrypted + signed + bzip2, trip 1023",
       Mode::New,
       {254, kFlagEncrypted | kFlagSigned | kFlagBzip2, 1023, 5, 7},
       Bytes({0xD3, 0xFF, 0x00, 0xFE, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07})},
      {"new: plain logon",
       Mode::New,
       {1, 0, 0, 0x7D000000, 0},
       Bytes({0x00, 0x00, 0x00, 0x01, 0x7D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {"old: encrypted bit in the length",
       Mode::Old,
       {0, kFlagEncrypted, 0, 0x10, 0x20},
       Bytes({0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20})},
      {"old: extensions flag in the type",
       Mode::Old,
       {6, kFlagExtensions, 0, 0x0102, 0x0304},
       Bytes({0x08, 0x00, 0x00, 0x06, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x03, 0x04})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Packed(c.mode, c.header), c.wire);
    // Each vector is also read back, so an encoder and a decoder that agree with each other but
    // not with the wire still fail.
    const Header back = DecodeHeader(c.mode, reinterpret_cast<const uint8_t*>(c.wire.data()));
    EXPECT_EQ(back.type, c.header.type);
    EXPECT_EQ(back.flags, c.header.flags);
    EXPECT_EQ(back.tripCode, c.header.tripCode);
    EXPECT_EQ(back.msgLen, c.header.msgLen);
    EXPECT_EQ(back.uncLen, c.header.uncLen);
  }
}

TEST(SimWire, OldModeCarriesNoTripTimeAndNoNewModeFlags) {
  // The trip code 200 and the three flags must leave no bit behind: the first word is the bare
  // type 3.
  const Header h{3, kFlagDeflate | kFlagBzip2 | kFlagSigned, 200, 9, 9};
  EXPECT_EQ(Packed(Mode::Old, h), Bytes({0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 9}));
}

TEST(SimWire, HeaderLimits) {
  struct Case {
    std::string wire;
    bool valid;
  };
  // Both limits are inclusive: type 255 and lengths of 0x7D000000 pass, and one more in a single
  // field is enough to fail.
  const Case cases[] = {
      {Bytes({0, 0, 0, 0xFF, 0x7D, 0, 0, 0, 0x7D, 0, 0, 0}), true},
      {Bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},    // type 256
      {Bytes({0, 0, 0, 0, 0x7D, 0, 0, 1, 0, 0, 0, 0}), false}, // length 0x7D000001
      {Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x7D, 0, 0, 1}), false}, // UncLen 0x7D000001
      {Bytes({0x2B, 0xFF, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 1}),
       true}, // flags and trip bits are not the type
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        IsValidHeader(DecodeHeader(Mode::New, reinterpret_cast<const uint8_t*>(c.wire.data()))),
        c.valid);
}

TEST(SimWire, TripTimeCodes) {
  struct Case {
    int64_t micros;
    bool asMicro;
    uint32_t code;
    uint32_t decoded;
  };
  // A microsecond code is a 3-bit scale e and a 7-bit count m, worth m * 4^(e+1), rounded up. 511
  // needs 128 steps of 4, one too many for seven bits, so it takes 32 steps of 16: code 128 + 32 =
  // 160, decoded as 512. At the top scale 127 * 65536 is 0x7F0000; anything above gives 896, whose
  // zero count reads as 128 steps. The millisecond form counts steps of 4000, also rounded up, and
  // stops at 1023. Negative times give 0 in both.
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
    // The code sits in bits 16 to 25, where the header's first word has it, so it can be combined
    // with the type and flags.
    EXPECT_EQ(encoded, c.code << 16);
    EXPECT_EQ(encoded & ~0x03FF0000u, 0u);
    // The extra bits stand for the flags and type of a real header word; decoding has to ignore
    // them.
    EXPECT_EQ(DecodeTripTime(encoded | 0x20000004u, c.asMicro), c.decoded);
  }
}

TEST(SimWire, InitBlocks) {
  EXPECT_EQ(InitBlockSize(14), 44u);
  EXPECT_EQ(InitBlockSize(17), 128u);
  EXPECT_EQ(InitBlockSize(21), 160u);
  EXPECT_EQ(InitBlockSize(25), 352u);
  // A type without a set-up block has size 0.
  EXPECT_EQ(InitBlockSize(15), 0u);

  InitBlock b;
  b.serverId = "SRV";
  b.userId = "MU0001";
  b.protoVer = 0x10060054;
  b.feedback = "fb";
  b.language = "English";
  b.signingProvider = "SP";
  b.signingAlgorithm = "SA";
  b.encryptProvider = "EP";
  b.encryptAlgorithm = "EA";
  const std::string block = BuildInitBlock(352, b);
  // Starting from zeros also checks the gaps between the fields and the padding after each short
  // text.
  std::string expected(352, '\0');
  expected.replace(0, 3, "SRV");
  expected.replace(32, 6, "MU0001");
  expected.replace(44, 4, Bytes({0x10, 0x06, 0x00, 0x54}));
  expected.replace(48, 2, "fb");
  expected.replace(128, 7, "English");
  expected.replace(160, 2, "SP");
  expected.replace(192, 2, "SA");
  expected.replace(256, 2, "EP");
  expected.replace(288, 2, "EA");
  EXPECT_EQ(block, expected);

  // Shorter blocks are prefixes of the longer ones; a full field has no terminator.
  b.serverId = std::string(33, 'S');
  // Twelve characters fill the user field exactly, while the 33rd S of the server id is cut off.
  // The 44 bytes are then 32 + 12 with no zero between the two texts.
  b.userId = "ABCDEFGHIJKL";
  const std::string small = BuildInitBlock(44, b);
  EXPECT_EQ(small, std::string(32, 'S') + "ABCDEFGHIJKL");
  EXPECT_EQ(BuildInitBlock(160, b).substr(0, 44), small);
  const InitBlock back = ParseInitBlock(block, 352);
  EXPECT_EQ(back.userId, "MU0001");
  EXPECT_EQ(back.protoVer, 0x10060054u);
  EXPECT_EQ(back.encryptAlgorithm, "EA");
  // The data must be at least as long as the size asked for: 100 bytes cannot hold a 128-byte
  // block.
  EXPECT_THROW(ParseInitBlock(block.substr(0, 100), 128), ProtocolError);
}

TEST(SimWire, ExtensionsAndServerTime) {
  const int64_t micros = 1700000000LL * 1000000 + 123456;
  // Each extension is a big-endian word, number in the high half and length in the low, then its
  // payload. Number 1 has 16 bytes: seconds 0x6553F100 and microseconds 0x1E240, 64 bits each.
  // Number 2 has "LOKT" and the value. The closing 32 is (4 + 16) + (4 + 8) and does not count its
  // own four bytes, so a reader can start from the end of the body.
  EXPECT_EQ(BuildExtensions(micros, 0x01020304),
            Bytes({0,    1,    0, 16, 0, 0, 0,   0,   0x65, 0x53, 0xF1, 0x00, 0, 0, 0, 0, 0, 0x01,
                   0xE2, 0x40, 0, 2,  0, 8, 'L', 'O', 'K',  'T',  1,    2,    3, 4, 0, 0, 0, 32}));

  const char* oldTz = std::getenv("TZ");
  // The text is copied before setenv, which may invalidate the pointer from getenv; later oldTz
  // serves only as a test for null.
  const std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC", 1);
  // The expected hour holds only in UTC. The bytes are 16-bit little-endian numbers: year 0x07E8,
  // month, day of the week, day, hour, minute, second, and milliseconds 0x0315 = 789.
  tzset();
  // 2024-02-29 12:34:56.789, a Thursday.
  EXPECT_EQ(CalendarTime(1709210096LL * 1000000 + 789000),
            Bytes({0xE8, 0x07, 2, 0, 4, 0, 29, 0, 12, 0, 34, 0, 56, 0, 0x15, 0x03}));
  if (oldTz)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // Without this second call the C library could go on using UTC in the tests that follow.
  tzset();
}

TEST(SimWire, ReaderBounds) {
  Writer w;
  // The prefix promises three bytes but only two follow.
  w.U32(3);
  w.Bytes("ab");
  Reader r(w.Data());
  EXPECT_THROW(r.Str(), ProtocolError);
  Writer big;
  // Here all the bytes are present, so it is the length itself that is refused.
  big.U32(65536);
  big.Bytes(std::string(65536, 'x'));
  Reader r2(big.Data());
  EXPECT_THROW(r2.Str(), ProtocolError);
}

namespace {

// One entry of each kind, with some texts and options left out, so the layout tests also see how
// absent values are written.
const char* kTinyInterface = R"(
interface IF "Cap" "Desc"
enum E 1 3 "EnumCap"
  const A "Alpha" "Second"
table T attributes=1 index=2 "TCap"
  in P char 2 default=X "PCap"
  out F fixed 5 dec=3 key "FCap" "FDesc"
transaction X "XCap"
  in Q int 3 enum=E
)";

// Builds the expected bytes by hand rather than with exsim::Writer, so that a mistake in Writer
// cannot cancel itself out. Numbers go low byte first; a text is its length and then its bytes,
// with no terminator. Both methods return the object, so a line of calls reads in wire order.
struct Expect {
  std::string bytes;
  Expect& I(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  Expect& S(const std::string& s) {
    I(static_cast<uint32_t>(s.size()));
    bytes += s;
    return *this;
  }
};

} // namespace

TEST(SimInterface, StructureVersion1Layout) {
  const Interface iface = ParseInterface(kTinyInterface);
  Expect e;
  // Version 1 puts caption and description into one string with a zero byte between them, and
  // leaves the zero out when there is no description. The explicit length 8 is needed because a
  // plain literal would end at that zero.
  e.S("IF").S(std::string("Cap\0Desc", 8));
  e.I(1).S("E").S("EnumCap").I(1).I(3).I(1).S(std::string("A=Alpha\0Second", 14));
  e.I(1).S("T").S("TCap").I(1);
  e.I(1).S("P").S("PCap").I(2).I(0).I(0).S("").S("X");
  // Version 1 has no number of its own for the decimals: 0x21 stands where version 2 writes
  // decimals 3 and flags 1. Output fields end with the enum name, while input fields also carry a
  // default value.
  e.I(1).S("F").S(std::string("FCap\0FDesc", 10)).I(5).I(2).I(0x21).S("");
  e.I(1).S("X").S("XCap");
  e.I(1).S("Q").S("").I(3).I(1).I(0).S("E").S("");
  EXPECT_EQ(BuildStructure(iface, 1), e.bytes);
  // Version 0 gives the same layout as version 1.
  EXPECT_EQ(BuildStructure(iface, 0), e.bytes);
}

TEST(SimInterface, StructureVersion2Layout) {
  const Interface iface = ParseInterface(kTinyInterface);
  Expect e;
  e.S("IF").S("Cap").S("Desc");
  e.I(1).S("E").S("EnumCap").S("").I(1).I(3).I(1).S("A").S("Alpha").S("Second");
  // The index 2 comes before the attributes; version 1 does not send it at all. A transaction has
  // only one number in this place.
  e.I(1).S("T").S("TCap").S("").I(2).I(1);
  e.I(1).S("P").S("PCap").S("").I(2).I(0).I(0).I(0).S("").S("X");
  e.I(1).S("F").S("FCap").S("FDesc").I(5).I(2).I(3).I(1).S("");
  e.I(1).S("X").S("XCap").S("").I(0);
  e.I(1).S("Q").S("").S("").I(3).I(1).I(0).I(0).S("E").S("");
  EXPECT_EQ(BuildStructure(iface, 2), e.bytes);

  // Localized strings: a count, then entries beginning with the language code.
  const std::string localized = BuildStructure(iface, 0x102);
  Expect head;
  head.S("IF").I(1).S("ENGCap").I(1).S("ENGDesc");
  EXPECT_EQ(localized.substr(0, head.bytes.size()), head.bytes);
}

TEST(SimInterface, RussianSessionsReceiveTheRussianTexts) {
  // A ru line belongs to the line just before it: here the constant A, the table T and the field
  // G. Its first text replaces the caption and its second the description.
  const Interface iface = ParseInterface(R"(
interface IF "Cap"
enum E 1 3 "EnumCap"
  const A "Alpha"
  ru "Код"
table T attributes=1 "TCap"
  ru "Код" "Код"
  out F int 5 "FCap"
  out G int 5 "GCap"
  ru "Код"
)");
  // "Код" in Windows-1251.
  const std::string code = "\xCA\xEE\xE4";
  // The interface text is read as UTF-8, and the localized copy holds Windows-1251, one byte for
  // each letter.
  const Interface russian = Localized(iface, "R");
  EXPECT_EQ(russian.enums[0].caption, "EnumCap");
  EXPECT_EQ(russian.enums[0].constants[0].text, code);
  EXPECT_EQ(russian.tables[0].caption, code);
  EXPECT_EQ(russian.tables[0].description, code);
  // A line without its Russian text keeps the English one.
  EXPECT_EQ(russian.tables[0].output[0].caption, "FCap");
  EXPECT_EQ(russian.tables[0].output[1].caption, code);
  // Localized strings name the language of their entries.
  Expect head;
  // The interface has no Russian caption, so the entry is marked RUS although its text is the
  // English one.
  head.S("IF").I(1).S("RUSCap");
  EXPECT_EQ(BuildStructure(russian, 0x102).substr(0, head.bytes.size()), head.bytes);
  // Any other session gets the English texts as they stand.
  EXPECT_EQ(BuildStructure(Localized(iface, "E"), 2), BuildStructure(iface, 2));
  EXPECT_EQ(Localized(iface, "E").tables[0].output[1].caption, "GCap");
}

TEST(SimInterface, ParseErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is a fragment that the error must contain. Lines count from 1, and a ru line is
  // refused both before anything it could translate and as a second one for the same line.
  const Case cases[] = {
      {"interface I\ntable T\n  out F fixed 5\n", "line 3"},
      {"interface I\ntable T\n  out F char 5 enum=NONE\n", "enum NONE"},
      {"interface I\ntransaction X\n  out F char 5\n", "no output fields"},
      {"interface I\nbogus\n", "unknown keyword"},
      {"ru \"X\"\ninterface I\n", "line 1: ru"},
      {"interface I\ntable T\n  ru \"A\"\n  ru \"B\"\n", "line 4: ru"},
      {"table T\n", "no interface line"},
      {"interface I\nenum E -1 0\n", "line 2: enum size out of range"},
      {"interface I\nenum E 5000 0\n", "line 2: enum size out of range"},
      {"interface I\ntable T\n  out F fixed 9 dec=19\n", "line 3: decimals out of range"},
      {"interface I\ntable T\n  out F fixed 9 dec=-1\n", "line 3: decimals out of range"},
  };
  for (const Case& c : cases) {
    try {
      ParseInterface(c.text);
      // Reached only when the text was accepted without an error.
      ADD_FAILURE() << c.text;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(SimMarket, FieldTexts) {
  struct Case {
    int type, size, decimals;
    const char* value;
    const char* text;
  };
  // Fixed values lose their point and extra decimals are cut, not rounded: 92.61239 with four
  // decimals becomes 926123. The sign takes the first place and zeros fill up behind it. An
  // integer that is too long keeps its last digits, so 12345 in three places is 345. Characters
  // are padded with spaces on the right.
  const Case cases[] = {
      {ftFixed, 10, 2, "12.3", "0000001230"},
      {ftFixed, 10, 2, "-5", "-000000500"},
      {ftFixed, 9, 4, "92.61239", "000926123"},
      {ftInteger, 3, 0, "12345", "345"},
      {ftInteger, 5, 0, "-12", "-0012"},
      {ftChar, 5, 0, "AB", "AB   "},
      {ftChar, 3, 0, "", "   "},
      {ftDate, 8, 0, "20240229", "20240229"},
  };
  for (const Case& c : cases) {
    Field f;
    f.name = "F";
    f.type = c.type;
    f.size = c.size;
    f.decimals = c.decimals;
    EXPECT_EQ(FormatFieldText(f, c.value), c.text) << c.value;
  }
  Field f;
  f.name = "F";
  f.size = 5;
  // A text that is too long throws instead of being cut as an integer is.
  EXPECT_THROW(FormatFieldText(f, "ABCDEF"), std::runtime_error);
  EXPECT_EQ(ParseFieldNumber("-000123"), -123);
  // One character that is not a digit makes the whole number 0, and so does a blank field.
  EXPECT_EQ(ParseFieldNumber("12a"), 0);
  EXPECT_EQ(ParseFieldNumber("   "), 0);
}

// An order whose value 64 bits cannot hold is refused, so that no trade it could make
// computes its value past the limit.
TEST(SimMarket, OrdersWorthMoreThanAValueHoldsAreRefused) {
  Market market(LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface"));
  market.LoadFile(EXCHANGE_SIM_DATA_DIR "/currency.market");
  const Message& order = *market.Iface().FindTransaction("ORDER");
  // Walks the input fields in their declared order and pads each value to its field's width, since
  // the parameters are one string without separators. Fields not named here keep their defaults.
  const auto params = [&](const char* side, const char* price, const char* lots) {
    std::string out;
    for (const Field& f : order.input) {
      std::string value = f.defaultValue;
      if (f.name == "SECBOARD")
        value = "CETS";
      else if (f.name == "SECCODE")
        value = "USD000UTSTOM";
      else if (f.name == "BUYSELL")
        value = side;
      else if (f.name == "PRICE")
        value = price;
      else if (f.name == "QUANTITY")
        value = lots;
      out += FormatFieldText(f, value);
    }
    return out;
  };
  User user;
  user.id = "MU0001";
  user.firm = "MB0001";
  std::string language = "E";
  TransactionContext context{&user, &language};
  // In units of 0.0001 the price is 999999999; times 9999999999 lots that is about 1.0e19, already
  // past the signed 64-bit limit of about 9.22e18 before any lot size. Both sides are tried
  // because each must be refused on its own.
  for (const char* side : {"S", "B"}) {
    SCOPED_TRACE(side);
    const TransactionReply reply =
        market.Execute("ORDER", params(side, "99999.9999", "9999999999"), context);
    // A refused order answers with type 254 and the reason in the text; an accepted one has type
    // 0.
    EXPECT_EQ(reply.type, 254u);
    EXPECT_EQ(reply.text, "ERROR: The order's value is too large (306)");
  }
  // The largest price with as many lots as its value holds still trades.
  EXPECT_EQ(market.Execute("ORDER", params("S", "99999.9999", "9000"), context).type, 0u);
  // Sent after the sell and at the same price, so that the two can meet.
  EXPECT_EQ(market.Execute("ORDER", params("B", "99999.9999", "9000"), context).type, 0u);
  // Resting orders of the market file go through the same check.
  EXPECT_THROW(market.LoadText("order MU0002 MB0002 CETS USD000UTSTOM B 99999.9999 9999999999"),
               std::runtime_error);
  // A buy that rested under a smaller lot meets a sell whose own value is small: the trade's
  // value under the new lot is what 64 bits cannot hold.
  market.LoadText("row SECURITIES SECBOARD=CETS SECCODE=USD000UTSTOM LOTSIZE=1\n"
                  "order MU0002 MB0002 CETS USD000UTSTOM B 99999.9999 9000000\n"
                  "row SECURITIES SECBOARD=CETS SECCODE=USD000UTSTOM LOTSIZE=10000");
  // Under a lot of 1 the buy is worth 999999999 * 9000000, about 9.0e15 units, and may rest. The
  // new lot of 10000 makes that about 9.0e19, too much for 64 bits, while the sell at one unit is
  // worth only 9.0e10. The refusal therefore has to come from the resting order's price and not
  // from the sell's own value.
  EXPECT_EQ(market.Execute("ORDER", params("S", "0.0001", "9000000"), context).text,
            "ERROR: The order's value is too large (306)");
}
