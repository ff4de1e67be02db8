// Writes the seed corpora of the fuzz targets into the folder given (fuzz/corpus): small
// valid inputs made by the project's own writers, the local exchange's for what the server
// sends and the library's and the terminal's for what they store, so that every target
// starts from real forms. Run by hand after a format changes; the output is committed.

#include "fuzz/make_seeds.h"
#include "fuzz/RvsLayouts.h"

#include "Base/zoKQSettings.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Evaluator/ExpressionLibraries.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoControls/Source/VersionInfoWriter.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tools/exchange-sim/SimCompression.h"
#include "tools/exchange-sim/SimInterface.h"
#include "tools/exchange-sim/SimMarket.h"
#include "tools/exchange-sim/SimWire.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Set once in main before the first seed maker runs, and read by Seed for each path. With it still
// empty, the paths would start at the file system's root.
QString gRoot;
// Counts the files Seed has written, for main's closing message. Two seeds with the same target
// and name count twice but leave one file, as the later one truncates the earlier.
int gCount = 0;
} // namespace

// Puts the selector byte in front of the bytes, which is the form the targets take their input in.
// The file is <root>/<target>/<name>, and missing folders are made on the way. A file that cannot
// be opened ends the whole program with status 1, leaving the seeds written so far.
void Seed(const char* target, const char* name, uint8_t selector, const QByteArray& bytes) {
  const QString folder = gRoot + u'/' + QString::fromLatin1(target);
  QDir().mkpath(folder);
  QFile file(folder + u'/' + QString::fromLatin1(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
  // The one-character array is built from a count and a value, so a selector of 0 is still written
  // as a byte.
  file.write(QByteArray(1, char(selector)) + bytes);
  ++gCount;
}

// Passes the length along with the pointer, so bodies with NUL bytes inside, as most binary seeds
// have, are written whole.
void Seed(const char* target, const char* name, uint8_t selector, const std::string& bytes) {
  Seed(target, name, selector, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

namespace {

// Big-endian form of a number, as TakeU32 in the decompression target reads it: 251 becomes 00 00
// 00 FB.
std::string BE32(uint32_t v) {
  exsim::Writer w;
  w.U32BE(v);
  return w.Data();
}

// The encoded header alone, without a body. The same field values can give other bytes in the
// other mode, so the mode must be the one the target will decode with.
std::string HeaderBytes(exsim::Mode mode, const exsim::Header& header) {
  const auto raw = exsim::EncodeHeader(mode, header);
  return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

// Counted in microseconds since 1970: the last six digits, 123456, are the fraction of the second.
// VersionSeeds uses the same moment in whole seconds.
constexpr int64_t kStamp = 1798718400123456; // 2026-12-31 12:00:00.123456 UTC

// --- Text ---------------------------------------------------------------------------------

void TextSeeds() {
  // One row of the tables below. The text is measured up to its first NUL when it becomes a
  // QByteArray, so a seed with a NUL inside cannot be listed here.
  struct Text {
    const char* name;
    uint8_t selector;
    const char* text;
  };
  // The name becomes the file's name, so it must be unique within its target. Two rows sit on the
  // limits of a signed 64-bit number: the currency text is the lowest one divided by 10000, the
  // hex text the highest one.
  const Text texts[] = {
      {"float", 0, " -1234.5678E-3 "},
      {"comma-float", 1, "1234,56"},
      {"currency", 0, "-922337203685477.5808"},
      {"hex", 0, "$7FFFFFFFFFFFFFFF"},
      {"date", 0, "12/31/2024"},
      {"date-dots", 2, "31.12.2024 10:11:12"},
      {"date-iso-form", 4, "2024-12-31"},
      {"two-digit-year", 6, "1/2/26 9:05 PM"},
      {"time-dots", 8, "23.59.59.999"},
      {"iso", 0, "2024-12-31T10:11:12.345+03:00"},
      {"iso-basic", 0, "20241231T101112Z"},
      {"format", 0, "%d items of %s at %.2f (%-8s|%5.3x) %1:s %%"},
      {"format-star", 0, "%*d|%-*.*f|%.*s"},
      {"format-money", 16, "%m %n %e %g %u %p"},
      {"date-format", 0, "dddd, mmmm d, yyyy hh:nn:ss.zzz am/pm 'at' \"c\" t tt"},
      {"number-pattern", 0, "#,##0.00;(#,##0.00);'zero'"},
      {"exponent-pattern", 0, "0.000E+00"},
  };
  for (const Text& t : texts)
    Seed("rtl_text", t.name, t.selector, QByteArray(t.text));

  // The same row type serves the formulas, but they go to the "expression" target, so a name may
  // repeat one used above.
  const Text formulas[] = {
      {"iif", 0, "IIF(A > 5, S + 'x', UPPER(S))"},
      {"format-float", 0, "FORMATFLOAT('#,##0.00', B * A)"},
      {"dates", 0, "YEAR(D) * 100 + MONTH(D) + DAY(DMY(1, 2, 2024))"},
      {"nulls", 0, "NVL(N, F) + C"},
      {"strings", 0, "COPY(S, 2, 3) + STR(T) + TRIM('  a ') + PROPER(LOWER(S))"},
      {"date-literal", 1, "{31.12.2024} + 1 > D"},
      {"bits", 0, "(A shl 2) or 1 xor 3 and not 0"},
      {"format-date", 0, "FORMATDATETIME('yyyy-mm-dd hh:nn', D) + FORMATCURR('0.00', C)"},
      {"logic", 0, "POS('b', S) = 2 and not T or (A <> 7)"},
      {"math", 0, "ROUND(B, 1) / (A mod 3) + SQRT(16) - MIN(A, W) * MAX(B, 1.5E3)"},
      {"power", 0, "2 ^ 10 - FRAC(1.25) + INT(-2.5) + ABS(-A)"},
  };
  for (const Text& f : formulas)
    Seed("expression", f.name, f.selector, QByteArray(f.text));
}

// --- XML settings and language packs -----------------------------------------------------

void XmlSeeds() {
  // One element for each kind of value the writer is given here: whole number, fraction, text with
  // markup characters, date, fixed-point number, flag and null. Bounds, a string list and a market
  // follow in the same document, so one seed reaches several readers.
  TXmlDocument values(QStringLiteral("Settings"));
  TXmlNode root = values.DocumentElement();
  XmlWriteValue(root.AppendChild(QStringLiteral("Count")), Variant(12));
  XmlWriteValue(root.AppendChild(QStringLiteral("Ratio")), Variant(0.25));
  XmlWriteValue(root.AppendChild(QStringLiteral("Title")), Variant(QStringLiteral("Orders <&>")));
  XmlWriteValue(root.AppendChild(QStringLiteral("Day")), Variant(TDateTime(46387.5)));
  XmlWriteValue(root.AppendChild(QStringLiteral("Amount")), Variant(TFixed(12345, 2)));
  XmlWriteValue(root.AppendChild(QStringLiteral("Flag")), Variant(true));
  XmlWriteValue(root.AppendChild(QStringLiteral("None")), Variant::Null());
  XmlSaveBounds(root.AppendChild(QStringLiteral("Window")), TXmlRect{10, 20, 810, 620}, true);
  TStringList recent;
  recent.Add(QStringLiteral("/home/user/orders.xml"));
  recent.Add(QStringLiteral("Заявки.xml"));
  XmlSaveStrings(root, &recent, QStringLiteral("Recent"), QStringLiteral("File"));
  XmlWriteMarket(root, TRvsMarketType(1));
  Seed("xml_settings", "values", 0, values.SaveToBytes());

  // Each reference returned by Need is filled before the next Need call, so nothing here relies on
  // a reference staying valid while params grows.
  TXmlParams params;
  TXmlParam& code = params.Need(QStringLiteral("SECCODE"));
  code.Value = Variant(QStringLiteral("USD000UTSTOM"));
  TXmlParam& price = params.Need(QStringLiteral("PRICE"));
  // This relation is given two operands, Value and Addon, where SECCODE above has only a Value.
  price.Relation = xrBW;
  price.Value = Variant(TFixed(9050, 2));
  price.Addon = Variant(TFixed(9150, 2));
  TXmlParam& side = params.Need(QStringLiteral("BUYSELL"));
  // A list of values instead of a single one, each with its own flag, one set and one clear.
  side.Values = {{Variant(QStringLiteral("B")), true}, {Variant(QStringLiteral("S")), false}};
  side.Alias = QStringLiteral("Side");
  TXmlDocument filter(QStringLiteral("View"));
  XmlSaveFilter(filter.DocumentElement(), QStringLiteral("Filter"), TXmlFilter{true, params}, true);
  XmlSaveParams(filter.DocumentElement(), QString(), params);
  // The "values" seed was saved with the default options. This one asks for UTF-8 with a byte
  // order mark, so the corpus holds both ways of saving.
  TXmlSaveOptions utf8;
  utf8.Encoding = TXmlEncoding::Utf8;
  utf8.Bom = true;
  Seed("xml_settings", "filter-utf8", 0, filter.SaveToBytes(utf8));
  Seed("xml_settings", "params-text", 1, ParamsToXml(params).toUtf8());
  Seed("xml_settings", "styles", 1,
       QByteArrayLiteral("<Style><Color>#FF102030</Color><Font/><Extent/><Items>"
                         "<Item Name=\"Buy\"><ForeColor>clRed</ForeColor></Item>"
                         "<Item Name=\"Sell\"><BackColor>#80FF0000</BackColor>"
                         "<ForeColor>SteelBlue</ForeColor></Item></Items></Style>"));
}

// The settings files as the settings manager writes them (the selector names the file).
void SettingsSeeds() {
  // The manager works in a temporary folder that is removed when this function returns, so the
  // files must be read into seeds before then.
  QTemporaryDir temp;
  const QString base = temp.path() + QStringLiteral("/settings");
  // A global switch, on while the manager lives so that the clearing engine's settings (main.Risk
  // below) belong to the configuration. It is turned off again after the block, so the later seed
  // makers run without it.
  KQClearingInUse() = true;
  {
    // The inner block ends the manager's life before its files are opened below. There is no save
    // call inside the block, so the reading must stay after its closing brace.
    TKQSettingsManager manager(true, nullptr, nullptr, temp.path(), {QStringLiteral("seeds")});
    manager.SetFolder(base);
    // This name is also the folder under Profiles from which the loop below reads six of the
    // files; the two must change together.
    manager.SetUserID(QStringLiteral("fuzz"));
    TKQGlobals& globals = *manager.Globals();
    globals.LastUser = QStringLiteral("trader1");
    globals.TurnOffReminder(17);
    // The first connection is the one the new manager already holds as current. It is renamed and
    // filled in, not added, while "Backup" below is a second entry.
    TKQConnection& main = *globals.Connections().Current();
    main.Name = QStringLiteral("Main");
    main.Ulso.LOKT.Server = QStringLiteral("srv");
    main.Ulso.LOKT.Broadcast = QStringLiteral("127.0.0.1:5001,127.0.0.1:5002");
    main.Ulso.LOKT.Crypto().CAFile = QStringLiteral("/etc/tarvo/ca.pem");
    main.Ulso.Bridge.Configured = true;
    main.Ulso.Bridge.Hosts = QStringLiteral("localhost:7000");
    main.Ulso.Bridge.ConfirmConnection = false;
    main.Risk.LOKT.Server = QStringLiteral("risk");
    main.Sessions.Get(QStringLiteral("aux"))->LOKT.Server = QStringLiteral("aux");
    main.SetUser(QStringLiteral("trader1"));
    // Add returns a more general type, hence the cast. The reference main is not used after this
    // call, which changes the list it came from.
    auto* backup = static_cast<TKQConnection*>(globals.Connections().Add());
    backup->Name = QStringLiteral("Backup");
    backup->Kind = dllBridge;

    TKQProfile& profile = *manager.Profile();
    profile.ShowLayerCaptions = false;
    profile.CheckGWSlowdown = true;
    profile.SelectedBoards.Add(QStringLiteral("CETS"));
    profile.FirmFilterList.Add(QStringLiteral("F1"));
    profile.FirmFilterList.SetEnabled(true);
    profile.Signals().SignalBCMsgs()->Remind = true;
    profile.AdditionalParams().Add(QStringLiteral("Account"), Variant(QStringLiteral("A1")));

    // From here on a little content goes into each remaining store (parameters, layouts,
    // templates, filters, data sets), so that their files have more than an empty root to parse.
    TTarvoStorageItem& order = manager.Storage()->Find(QStringLiteral("NEW_ORDER"));
    TRvsParams params;
    params.Add(QStringLiteral("PRICE"), Variant(1.5))->SetRelation(prGE);
    order.SetParams(params);
    order.Options = 1;
    manager.Layouts()
        ->Find(QStringLiteral("Day"), QStringLiteral("custom"), true)
        .AppendChild(QStringLiteral("Desktop"));
    manager.Templates()->Find(QStringLiteral("ORDERS"), QStringLiteral("o"),
                              QStringLiteral("DefaultTemplate"), true);
    manager.Filters()->Find(QStringLiteral("o"), QStringLiteral("DefaultFilters"), true);
    manager.Datasets()->ValueSets().AppendChild(QStringLiteral("ValueSet"));
  }
  KQClearingInUse() = false;
  // The position in this list is the selector that names the file to the target, so the order is
  // part of the seed format and the loop's limit of 7 must follow the list's length.
  const char* const files[] = {"config.xml",   "profile.xml", "params.xml",  "layout.xml",
                               "template.xml", "filters.xml", "datasets.xml"};
  for (uint8_t kind = 0; kind < 7; ++kind) {
    // Only config.xml, at position 0, lies in the base folder; the others belong to the user's
    // profile.
    const QString folder = kind == 0 ? base : base + QStringLiteral("/Profiles/fuzz");
    QFile file(folder + u'/' + QString::fromLatin1(files[kind]));
    file.open(QIODevice::ReadOnly);
    // The configuration with the clearing engine in use, so that "risk" is read.
    Seed("settings_files", files[kind], kind == 0 ? 8 : kind, file.readAll());
  }
}

void PackSeeds() {
  // The names fit the window that the locale_pack target localises: OrdersView is TfmOrdersView
  // without its Tfm prefix, Columns and Font are its properties, and Label1 is a named child. A
  // column is addressed once by number and once by name. The variable is defined as firm but used
  // as ${Firm} and ${FIRM}. A doubled backslash puts an escape into the pack itself, while a plain
  // \r\n ends a line.
  const QString pack =
      QStringLiteral("; a language pack\r\n"
                     "[Variables]\r\nfirm=MB0001\r\nempty=\r\n"
                     "[OrdersView]\r\n"
                     "Caption=Orders of ${Firm}\\_list\r\n"
                     "Lines=one\\ntwo\\r\\nthree\r\n"
                     "Columns.1.Title=Quantity\r\n"
                     "Columns.SumRUB.Title=Sum, ${FIRM}\r\n"
                     "Font.Family=Serif\r\n"
                     "Label1.Family=Mono\r\n"
                     "[Consts]\r\n"
                     "Rows=%d %[row;rows;rows] of %s %(he;she;it;they) sent ${empty} now\r\n"
                     "Width=%-*d|%5.2f\r\n");
  Seed("locale_pack", "utf8", 0, pack.toUtf8());
  // Selector 1 makes the target load its fixed pack first, so this pack overrides it; with
  // selector 0 above the same text loads alone.
  Seed("locale_pack", "utf8-bom-merged", 1, QByteArray("\xEF\xBB\xBF") + pack.toUtf8());
  // The encoder writes no byte order mark by default, so FF FE is put in front by hand.
  QStringEncoder utf16(QStringConverter::Utf16LE);
  Seed("locale_pack", "utf16le", 0,
       QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(QStringLiteral("[OrdersView]\r\n"
                                                                          "Caption=Заявки\r\n"))));
}

// --- Client library: replies, snapshots, compressed bodies --------------------------------

void ReplySeeds() {
  using exsim::Header;
  using exsim::Mode;
  // The data part comes first and the extensions follow it as a trailer, the order
  // ParseReplyExtensions expects when it shortens the length to the data part.
  exsim::Writer data;
  data.Str("SECURITIES rows");
  const std::string extensions = exsim::BuildExtensions(kStamp, 1500);
  // The announced length covers the data and the trailer together. The Header reader looks for
  // extensions only when that many bytes follow the header, so a length too large by one would end
  // the seed's path early.
  Header header{254, exsim::kFlagExtensions, 5, uint32_t(data.Size() + extensions.size()), 0};
  // The body is not compressed, so both lengths are the same.
  header.uncLen = header.msgLen;
  Seed("jxt_reply", "header-new", 0, HeaderBytes(Mode::New, header) + data.Data() + extensions);
  // Only a header is written, with no body after it. The target compares the announced 40 bytes
  // with what has arrived before it builds a body.
  Header old{0, exsim::kFlagEncrypted, 0, 40, 120};
  Seed("jxt_reply", "header-old", 1, HeaderBytes(Mode::Old, old));
  Seed("jxt_reply", "extensions", 2, data.Data() + extensions);
  // Each of the two time forms gets a seed of its own, but the target tries both readings on each,
  // so one form is also read as the other.
  Seed("jxt_reply", "time-calendar", 3, exsim::CalendarTime(kStamp));
  Seed("jxt_reply", "time-precise", 3, exsim::PreciseTime(kStamp));

  // Seven 32-bit numbers, then eight cipher names of 12 bytes: 28 + 96 = 124 bytes in all.
  exsim::Writer balance;
  for (const uint32_t v : {1u, 40u, 10u, 5u, 0x60054u, 0u, 250u})
    balance.U32BE(v);
  for (const char* cipher : {"OpenSSL", "Validata", "", "", "", "", "", ""}) {
    std::string name = cipher;
    // Pads the name with NULs to its fixed width. The empty names become 12 NULs and keep their
    // places in the list.
    name.resize(12, '\0');
    balance.Bytes(name);
  }
  Seed("jxt_reply", "balance", 4, balance.Data());

  // Follows LogonAndCookies step by step: the server time, three strings, the session id, the
  // count of tables, a handle and a short-string cookie for each, and last a byte with the number
  // of bytes to skip. The count of 2 must match the handle and cookie pairs after it, or the
  // reader takes the wrong bytes for the skip count.
  exsim::Writer logon;
  logon.Bytes(exsim::CalendarTime(kStamp));
  logon.Str("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
  logon.Str("EXSIM-1");
  logon.Str(std::string("User MU0001 is logged on. Firm: MB0001 (206)") + '\0' +
            "FI=MB0001;LN=E;IFC=IFCBroker_CUR");
  logon.I32(20261231);
  logon.I32(2);
  logon.I32(1);
  logon.ShortStr("EXS1;12;F;");
  logon.I32(3);
  logon.ShortStr("EXS1;4;L;CETS");
  logon.U8(0);
  Seed("jxt_reply", "logon-and-cookies", 5, logon.Data());

  // Two parts divided by a NUL, the message and then its lines. The '\0' is added as a character,
  // because a literal with a NUL inside would be cut there.
  const std::string transaction = std::string("Order 1234 placed (216)") + '\0' +
                                  "ORDERNO=1234;PRICE=90.5;BALANCE=10\r\n" +
                                  "ERROR: Insufficient funds (381)\r\n";
  // 0x26 splits into reader 6, result code index 0 (code 0) and bit 0x20 set.
  Seed("jxt_reply", "transaction-lines", 0x26, transaction);
  // 0x0E is again reader 6, now with code index 1 (code -18) and bit 0x20 clear, so the same bytes
  // take the other way through Setup.
  Seed("jxt_reply", "transaction-whole", 0x0E, transaction);
  // This text is used as the pattern itself; the target brings the arguments, a number, a string
  // and a number.
  Seed("jxt_reply", "format", 7, std::string("[%2:d] %-12s|%5.3d|%x|%u|%%"));
}

void CompressionSeeds() {
  // 51 characters of text and a run of 200 equal ones, which every packer can shrink: 251 bytes in
  // all.
  const std::string first =
      "SECURITIES:CETS:USD000UTSTOM:90.5000:91.2500:10:20;" + std::string(200, 'x');
  const std::string second = "ORDERS:1234:B:90.5000:10;ORDERS:1235:S:91.2500:20;";
  // One stream packs both bodies, so the second may refer back to text of the first. The target
  // unpacks them through one TConnectionCompression as well, so their order in the seed must stay
  // as it is.
  exsim::DeflateStream deflate;
  std::string packets;
  for (const std::string* body : {&first, &second}) {
    const std::string packed = deflate.Compress(*body);
    // The announced length, the packed length and the body, in the order in which the target's
    // Packets loop takes them.
    packets += BE32(uint32_t(body->size())) + BE32(uint32_t(packed.size())) + packed;
  }
  Seed("jxt_decompress", "deflate-stream", 0, packets);
  const std::string bz = exsim::Bzip2Compress(first);
  Seed("jxt_decompress", "bzip2", 1, BE32(uint32_t(first.size())) + BE32(uint32_t(bz.size())) + bz);
  const std::string zlib = exsim::ZlibCompress(first);
  // Two packets: the first is packed, the second carries its text as it is and gives the same
  // number for both lengths.
  Seed("jxt_decompress", "old-mode", 2,
       BE32(uint32_t(first.size())) + BE32(uint32_t(zlib.size())) + zlib +
           BE32(uint32_t(second.size())) + BE32(uint32_t(second.size())) + second);
  // The remaining seeds are for the stream readers, which take the compressed bytes alone, so no
  // lengths stand in front.
  Seed("jxt_decompress", "zlib-stream", 3, zlib);
  Seed("jxt_decompress", "raw-stream", 4, LibraryRawDeflate(first));
  Seed("jxt_decompress", "gzip", 5, exsim::GzipCompress(first));
  Seed("jxt_decompress", "bzip2-stream", 6, bz);
  Seed("jxt_decompress", "buffer", 7, zlib);
}

// --- Table streams ------------------------------------------------------------------------

void TableSeeds() {
  RegisterStandardExpressionLibraries();
  // Makes a fresh layout for each seed and stores the selector it was made from, so the target can
  // build the same table before it loads the stream. Each row must give its values in the order of
  // that layout's columns.
  const auto save = [](uint8_t selector, const char* name,
                       const std::vector<std::vector<Variant>>& rows, bool structure) {
    const std::unique_ptr<fuzz::TLayout> layout = fuzz::MakeLayout(selector);
    for (const std::vector<Variant>& row : rows)
      layout->table->Insert(row);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    SaveTableToStream(layout->table, out, structure, nullptr);
    Seed("rvs_table_stream", name, selector, out.data());
  };
  // One value for each of 20 columns, in column order. The integers are chosen for their width:
  // -300 needs more than one byte, 70000 more than two and 2^40 more than four, while 200, 60000
  // and 4000000000 fit one, two and four bytes only without a sign.
  std::vector<Variant> everything = {Variant(true),
                                     Variant(-5),
                                     Variant(-300),
                                     Variant(70000),
                                     Variant(int64_t(1) << 40),
                                     Variant(200),
                                     Variant(60000),
                                     Variant(4000000000u),
                                     Variant(int64_t(7)),
                                     Variant(QStringLiteral("CETS")),
                                     Variant(2.5),
                                     Variant(Currency::FromScaled(15000)),
                                     Variant(TDateTime(46387.5)),
                                     Variant(TDateTime(46387)),
                                     Variant(TDateTime(0.25)),
                                     Variant(QStringLiteral("ab")),
                                     Variant(QStringLiteral("Жу")),
                                     Variant(QStringLiteral("pooled")),
                                     Variant(TFixed(12345, 3)),
                                     Variant(InterfacePtr<IInterface>(new fuzz::TBox(77)))};
  // Takes its length from the row above, so a column added there gets its null here too.
  std::vector<Variant> nulls(everything.size(), Variant::Null());
  save(0, "every-type", {everything, nulls}, true);
  save(8, "every-type-stripped", {everything, nulls}, true);
  save(1, "pooled",
       {{1, QStringLiteral("alpha"), QStringLiteral("w1"), Variant(TFixed(150, 2))},
        {2, QStringLiteral("beta"), Variant(), Variant()}},
       true);
  save(0x19, "pooled-stripped-filtered",
       {{1, QStringLiteral("alpha"), Variant(), Variant()}, {2, Variant(), Variant(), Variant()}},
       false);
  save(2, "lookup",
       {{QStringLiteral("USD"), QStringLiteral("CETS")}, {QStringLiteral("EUR"), Variant()}}, true);
  save(3, "virtual-key", {{1, QStringLiteral("CETS"), 10}, {2, QStringLiteral("XXX"), 20}}, true);
  save(4, "calculated", {{3, 2.5}, {Variant(), 1.0}}, true);
}

// --- The local exchange --------------------------------------------------------------------

std::string NewLogonBody() {
  // Starts with the same 16 zero bytes and zero number as the transaction bodies below, followed
  // by a name and its parameters. Unlike those bodies it ends there, without a sequence number.
  exsim::Writer w;
  w.Bytes(std::string(16, '\0'));
  w.U32(0);
  w.Str("LOGON");
  w.Str("VERSION=$00060054\nUSERID=MU0001\nPASSWORD=demo1\nCOMPRESSION=0\n"
        "CONNECTID={00000000-0000-0000-0000-000000000001}");
  return w.Data();
}

// For bodies sent as they are: both lengths are the body's size. A compressed body has two
// different lengths, so ExchangeSeeds builds those headers itself.
std::string Request(exsim::Mode mode, uint32_t type, const std::string& body, uint32_t flags = 0) {
  exsim::Header h{type, flags, 0, uint32_t(body.size()), uint32_t(body.size())};
  return HeaderBytes(mode, h) + body;
}

// The currency market of both engines (selector bit 0; bit 1 the clearing engine): the
// transactions of the trading engine, a packet of orders as a variable block, and the
// clearing engine's tables.
std::string FxParams(const exsim::Interface& iface, const char* transaction,
                     const std::vector<std::pair<std::string, std::string>>& values) {
  // The result is used without a test, so the transaction must exist in the interface passed in.
  const exsim::Message* m = iface.FindTransaction(transaction);
  std::string out;
  // The interface's fields set the order, not the list of values: a field the list does not name
  // keeps its default, and a name the transaction does not have is ignored. Since the inner loop
  // runs to its end, the last of two equal names wins.
  for (const exsim::Field& f : m->input) {
    std::string value = f.defaultValue;
    for (const auto& [name, v] : values)
      if (name == f.name)
        value = v;
    // The texts are joined without separators, so the reader can tell the fields apart only by
    // their place.
    out += exsim::FormatFieldText(f, value);
  }
  return out;
}

// The body of a transaction request: the fixed lead, the name, the joined field texts and the
// caller's sequence number.
std::string FxTransaction(const std::string& name, const std::string& params, uint32_t sequence) {
  exsim::Writer w;
  w.Bytes(std::string(16, '\0'));
  w.U32(0);
  w.Str(name);
  w.Str(params);
  w.U32(sequence);
  return w.Data();
}

void FxSeeds() {
  using exsim::Mode;
  const exsim::Interface trade = exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/trade.iface");
  exsim::Writer open;
  open.Str("ORDERS");
  open.Str("");
  open.U8(1);
  // Refers into the interface loaded above, which lives to the end of this function. The packet is
  // this one field written twice, for order numbers 1 and 9.
  const exsim::Field& orderNo = trade.FindTransaction("WD_ORDERS_PKT")->input[0];
  const std::string packet =
      exsim::FormatFieldText(orderNo, "1") + exsim::FormatFieldText(orderNo, "9");
  // The log-on leads and the ORDERS table is opened before the first transaction, so all that
  // follows happens in a session with an open table.
  std::string session = Request(Mode::New, 1, NewLogonBody()) + Request(Mode::New, 4, open.Data());
  uint32_t sequence = 1;
  // Appends to session and advances sequence, both held by reference: the five calls below carry
  // the numbers 1 to 5 in the order written.
  auto add = [&](const char* name, const std::string& params) {
    session += Request(Mode::New, 3, FxTransaction(name, params, sequence++));
  };
  add("ORDER", FxParams(trade, "ORDER",
                        {{"SECBOARD", "CETS"},
                         {"SECCODE", "USD000UTSTOM"},
                         {"BUYSELL", "B"},
                         {"PRICE", "92.6"},
                         {"QUANTITY", "3"},
                         {"IMMCANCEL", "N"}}));
  add("WD_ORDERS_PKT", packet);
  add("NEGDEAL", FxParams(trade, "NEGDEAL",
                          {{"SECBOARD", "CNGD"},
                           {"SECCODE", "USD000UTSTOM"},
                           {"BUYSELL", "S"},
                           {"PRICE", "92.5"},
                           {"QUANTITY", "2"},
                           {"CPFIRMID", "MB0002"}}));
  add("COMPLEX_TRANSFER", FxParams(trade, "COMPLEX_TRANSFER",
                                   {{"SECBOARD", "TRAN"},
                                    {"SECCODE", "USD000UTSTOM"},
                                    {"BUYSELL", "S"},
                                    {"QUANTITY", "5"},
                                    {"ACCOUNT", "MB0001TA0001"},
                                    {"CPFIRMID", "MB0001"},
                                    {"CPACCOUNT", "MB0001TA0002"}}));
  // Names only the side; the other fields go out with their defaults.
  add("WD_ORDERS", FxParams(trade, "WD_ORDERS", {{"BUYSELL", "B"}}));
  session += Request(Mode::New, 10, "");
  // Selector 1 has only bit 0 set, the trading engine; "fx-clearing" below uses 3, which sets bit
  // 1 as well.
  Seed("exsim_session", "fx-trading", 1, session);

  exsim::Writer risk;
  risk.Str("RM_POSN");
  risk.Str("");
  risk.U8(1);
  Seed("exsim_session", "fx-clearing", 3,
       Request(Mode::New, 1, NewLogonBody()) + Request(Mode::New, 4, risk.Data()) +
           Request(Mode::New, 3, FxTransaction("USER_HEARTBEAT", "", 1)) +
           Request(Mode::New, 10, ""));
}

void ExchangeSeeds() {
  using exsim::Mode;
  exsim::Writer open;
  open.Str("SECURITIES");
  open.Str("");
  open.U8(1);
  exsim::Writer refresh;
  refresh.I32(1);
  refresh.I32(77);
  refresh.U8(0);
  refresh.ShortStr("EXS1;2;F;");
  refresh.I32(-1);
  exsim::Writer order;
  order.Bytes(std::string(16, '\0'));
  order.U32(0);
  order.Str("ORDER");
  // The fields are written out by hand here, not through FxParams. Nothing separates them, so the
  // blanks before 10 count, and the text must change when the widths in the interface do.
  order.Str("CETSUSD000UTSTOMB90.5000    10");
  order.U32(5);
  exsim::Writer close;
  close.I32(1);
  // All requests run in one session in this order: the log-on comes first, and the table is opened
  // before it is refreshed and before it is closed.
  const std::string session =
      Request(Mode::New, 1, NewLogonBody()) + Request(Mode::New, 2, "") +
      Request(Mode::New, 4, open.Data()) + Request(Mode::New, 6, refresh.Data()) +
      Request(Mode::New, 3, order.Data()) + Request(Mode::New, 16, "") + Request(Mode::New, 7, "") +
      Request(Mode::New, 5, close.Data()) + Request(Mode::New, 10, "");
  Seed("exsim_session", "new-mode", 0, session);

  // The same values go into three seeds, with blocks built for 160, 44 and 352. The names are well
  // within the 32 and 12 characters that the exsim_wire target checks for.
  exsim::InitBlock block;
  block.serverId = "EXSIM-1";
  block.userId = "MU0001";
  block.protoVer = 0x60054;
  block.language = "English";
  // The last body is given with its length of 4, since it consists mostly of NULs and would
  // otherwise end after its first byte.
  Seed("exsim_session", "setup-and-logon", 0,
       Request(Mode::New, 21, exsim::BuildInitBlock(160, block)) +
           Request(Mode::New, 1, NewLogonBody()) +
           Request(Mode::New, 23, std::string("\2\0\0\0", 4)));
  Seed("exsim_session", "balance-probe", 0,
       Request(Mode::New, 18, exsim::BuildInitBlock(44, block)));

  exsim::Writer oldLogon;
  oldLogon.U32(0x60054);
  oldLogon.Str("");
  oldLogon.Str("LANGUAGE=R");
  // The 200 blanks are packed with the log-on, so the header below has to add the same 200 to the
  // unpacked length.
  const std::string packedLogon = exsim::ZlibCompress(oldLogon.Data() + std::string(200, ' '));
  // Announces the packed size first and the unpacked size second. No flag marks the compression in
  // this old-mode header, while the new-mode one below sets kFlagDeflate.
  exsim::Header packed{1, 0, 0, uint32_t(packedLogon.size()), uint32_t(oldLogon.Size() + 200)};
  Seed("exsim_session", "old-mode", 0,
       HeaderBytes(Mode::Old, packed) + packedLogon + Request(Mode::Old, 4, open.Data()) +
           Request(Mode::Old, 10, ""));

  exsim::DeflateStream deflate;
  const std::string logon = NewLogonBody();
  const std::string deflated = deflate.Compress(logon);
  exsim::Header compressed{1, exsim::kFlagDeflate, 3, uint32_t(deflated.size()),
                           uint32_t(logon.size())};
  Seed("exsim_session", "compressed-logon", 0, HeaderBytes(Mode::New, compressed) + deflated);

  FxSeeds();

  // The header alone, without the body it announces, which is all that the Headers reader looks
  // at.
  Seed("exsim_wire", "header", 0, HeaderBytes(Mode::New, compressed));
  // Fields gets 1 >> 3 = 0 as its selector, so it starts with a byte, then a 32-bit number, then a
  // string, going round its five kinds. The order's body is only material here and is not read in
  // its own layout.
  Seed("exsim_wire", "fields", 1, order.Data());
  Seed("exsim_wire", "init-block", 2, exsim::BuildInitBlock(352, block));
  // A new stream, because deflate above has already packed this log-on and its next output could
  // refer back to it. The target starts each input with an empty InflateStream, which has no such
  // earlier text.
  exsim::DeflateStream chunk;
  const std::string logonChunk = chunk.Compress(logon);
  // The high byte of the unpacked length; the low byte is added in each seed. The target joins
  // them as high << 8 | low and expects exactly that many bytes out: a length of 300 would be
  // written as 01 2C.
  const std::string size(1, char(logon.size() >> 8));
  // The low three bits of the selector name the Decompress reader and the rest the method: 3 gives
  // 3 and 0 (inflate), 0x0B gives 3 and 1 (zlib), 0x13 gives 3 and 2 (bzip2).
  Seed("exsim_wire", "inflate", 3, size + char(logon.size() & 0xFF) + logonChunk);
  Seed("exsim_wire", "zlib", 0x0B, size + char(logon.size() & 0xFF) + exsim::ZlibCompress(logon));
  Seed("exsim_wire", "bzip2", 0x13, size + char(logon.size() & 0xFF) + exsim::Bzip2Compress(logon));
  QFile iface(QStringLiteral(EXCHANGE_SIM_DATA_DIR "/currency.iface"));
  iface.open(QIODevice::ReadOnly);
  // Only the first 2048 bytes are kept, which makes a small seed but may cut the text in the
  // middle of a line. The target accepts a refusal by ParseInterface as a normal result.
  Seed("exsim_wire", "interface", 5, iface.readAll().left(2048));
  QFile market(QStringLiteral(EXCHANGE_SIM_DATA_DIR "/currency.market"));
  market.open(QIODevice::ReadOnly);
  Seed("exsim_wire", "market", 6, market.readAll());
}

// Lowest byte first, the reverse of BE32: 28 becomes 1C 00 00 00.
std::string LE32(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i)
    out += char(value >> (8 * i) & 0xFF);
  return out;
}

// The exchange's structure in each format, and table blocks of its tables' first pages
// (selector: table index << 2 | 3), with one partial row of SECURITIES.
void SessionStoreSeeds() {
  const exsim::Interface iface = exsim::LoadInterface(EXCHANGE_SIM_DATA_DIR "/currency.iface");
  Seed("session_store", "structure-v1", 0, exsim::BuildStructure(iface, 1));
  Seed("session_store", "structure-v2", 1, exsim::BuildStructure(iface, 2));
  Seed("session_store", "structure-v2-localized", 2, exsim::BuildStructure(iface, 0x102));
  exsim::Market market(iface);
  market.LoadFile(EXCHANGE_SIM_DATA_DIR "/currency.market");
  // The loop goes by index because the index itself goes into the selector; a table's place in the
  // interface file is therefore part of its seed.
  for (size_t t = 0; t < iface.tables.size(); ++t) {
    const std::string& name = iface.tables[t].name;
    if (name != "SECURITIES" && name != "ORDERS" && name != "SYSTIME")
      continue;
    // A new cursor for each table, so CollectRows starts at the table's beginning and does not go
    // on from the one before.
    exsim::TableCursor cursor;
    std::string rows;
    const int count = market.CollectRows(int(t), "", cursor, 0, rows);
    std::string block = LE32(1) + LE32(uint32_t(count)) + rows;
    if (name == "SECURITIES") {
      // Three field texts of 4, 12 and 9 characters, 25 together.
      const std::string texts = std::string("CETS") + "USD000UTSTOM" + "000927000";
      // The three single bytes 0, 1 and 11 stand between the length and the texts and are counted
      // in it: 3 + 25 = 28. Another text needs another such byte and a higher count in both places
      // where 3 is written.
      block += LE32(1) + LE32(1) + char(3) + LE32(uint32_t(3 + texts.size())) + char(0) + char(1) +
               char(11) + texts;
    }
    // The table index takes the bits above the lowest two, so index 5 gives 5 << 2 | 3 = 23. One
    // byte leaves room for indexes up to 63.
    Seed("session_store", ("rows-" + name).c_str(), uint8_t(t << 2 | 3), block);
  }
}

// --- Version resource -------------------------------------------------------------------

void VersionSeeds() {
  namespace vw = version_info_writer;
  // One resource gives three seeds by losing a part each time: first complete, then without
  // translations, then without string tables too. The order of the steps below matters for that
  // reason.
  vw::TVersionResource r;
  r.Fixed[vw::fwSignature] = vw::kFixedSignature;
  r.Fixed[vw::fwFileFlags] = 0x03;
  r.Fixed[vw::fwFileType] = 2;
  const uint64_t fileTime = vw::FileTimeFromUnixSeconds(1798718400);
  // The 64-bit file time is stored as two 32-bit halves; the cast on the next line keeps the lower
  // one.
  r.Fixed[vw::fwFileDateMS] = uint32_t(fileTime >> 32);
  r.Fixed[vw::fwFileDateLS] = uint32_t(fileTime);
  r.Tables = {{QStringLiteral("040904b0"),
               {{QStringLiteral("ProductName"), QStringLiteral("tradeterm")},
                {QStringLiteral("Comments"), QString()},
                {QStringLiteral("Custom"), QStringLiteral("own")}}},
              {QStringLiteral("041904b0"),
               {{QStringLiteral("ProductName"), QString::fromUtf8("Терминал")}}}};
  // Points to the second table: the language 0419 is in the low half and the code page 04b0 in the
  // high half, while the table's name puts the language first.
  r.Translations = {0x04b00419};
  Seed("version_info", "full", 1, vw::Write(r));
  r.Translations.clear();
  Seed("version_info", "no-translation", 3, vw::Write(r));
  r.Tables.clear();
  Seed("version_info", "fixed-only", 0, vw::Write(r));
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  // Must come before the seed makers, since Seed builds its paths from it.
  gRoot = QString::fromLocal8Bit(argv[1]);
  // Done ahead of the seed makers because XmlSeeds and TableSeeds put TFixed values into variants.
  RegisterFixedVariantType();
  TextSeeds();
  XmlSeeds();
  SettingsSeeds();
  PackSeeds();
  ReplySeeds();
  SnapshotSeeds();
  CompressionSeeds();
  TableSeeds();
  ExchangeSeeds();
  SessionStoreSeeds();
  TableCacheSeeds();
  VersionSeeds();
  std::printf("%d seeds written to %s\n", gCount, argv[1]);
  return 0;
}
