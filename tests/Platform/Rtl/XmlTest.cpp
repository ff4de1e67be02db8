/*
 * Exercises the XML document class by writing, reading and editing trees and comparing the results
 * as bytes, as text and through xmllint, a separate program that has to be installed. Tests on
 * XmlFileTest work with files in a temporary directory; the others mostly pass bytes or strings
 * straight to the loaders. The usual path is to build or load a TXmlDocument, reach its nodes from
 * DocumentElement, save, and load the output again. Refused input is expected as EXmlError. The
 * tests share only the constant texts below, so they can run in any order.
 */
#include "Platform/Rtl/Xml.h"

#include "Platform/Rtl/Win1251Text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// "Привет, мир" and the same in windows-1251 bytes.
const QString kCyrillic = QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                                            "\xD0\xBC\xD0\xB8\xD1\x80");
// Byte offsets into this value are used further down: six letters, the comma at 6, the space at 7
// and the last word from 8.
const QByteArray kCyrillic1251("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");

// A file that does not open is recorded with EXPECT_TRUE, because the ASSERT macros return without
// a value and cannot stand in a function that returns one. The caller then gets an empty array.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// An ASSERT that fails here leaves only this helper; the calling test goes on. The data reaches
// the file when `file` goes out of scope and closes, so a reader may open the path as soon as the
// call returns.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// xmllint is an independent reader: what it accepts, other tools accept too.
void ExpectXmllintAccepts(const QString& path) {
  QProcess lint;
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
  ASSERT_TRUE(lint.waitForStarted()) << "xmllint is not installed";
  ASSERT_TRUE(lint.waitForFinished());
  EXPECT_EQ(lint.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

// What xmllint reads at `xpath` in the file, as text: the reader decodes the file's bytes
// with its own code page tables and prints UTF-8.
QString XmllintValue(const QString& path, const QString& xpath) {
  QProcess lint;
  lint.start(QStringLiteral("xmllint"),
             {QStringLiteral("--nonet"), QStringLiteral("--xpath"), xpath, path});
  if (!lint.waitForStarted() || !lint.waitForFinished() || lint.exitCode() != 0) {
    ADD_FAILURE() << "xmllint --xpath " << xpath.toStdString() << ": "
                  << lint.readAllStandardError().toStdString();
    return QString();
  }
  QByteArray out = lint.readAllStandardOutput();
  // One line break is dropped, as the tool ends its output with one; a value that itself ends in a
  // line break keeps its own.
  if (out.endsWith('\n'))
    out.chop(1);
  return QString::fromUtf8(out);
}

// Writes the byte order mark and then each 16-bit unit, so a character outside the BMP goes out as
// its two surrogates. U+041F becomes 04 1F in big-endian order and 1F 04 in little-endian.
QByteArray Utf16Bytes(const QString& text, bool bigEndian) {
  QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  for (QChar ch : text) {
    const char high = char(ch.unicode() >> 8), low = char(ch.unicode() & 0xFF);
    bytes.append(bigEndian ? high : low);
    bytes.append(bigEndian ? low : high);
  }
  return bytes;
}

// googletest makes a new fixture object for each test, so each starts with an empty directory of
// its own, deleted with the object. A directory that could not be created is caught by the isValid
// check at the start of the tests.
class XmlFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return QDir(fDir.path()).filePath(name); }
  QTemporaryDir fDir;
};

} // namespace

TEST_F(XmlFileTest, Windows1251FileRoundTripsAndIsReadByXmllint) {
  ASSERT_TRUE(fDir.isValid());
  // U+2713 (check mark) and U+1F600 (outside the BMP) are not in the code page.
  const QString check = QString(QChar(0x2713));
  const QString emoji = QString::fromUcs4(U"\U0001F600");
  TXmlDocument doc(QStringLiteral("Settings"));
  TXmlNode root = doc.DocumentElement();
  TXmlNode user = root.AppendChild(QStringLiteral("User"));
  user.SetAttribute(QStringLiteral("Name"), kCyrillic);
  user.SetAttribute(QStringLiteral("Mark"), check + emoji);
  user.SetText(kCyrillic + u' ' + check);
  root.AppendChild(QStringLiteral("Empty"));

  const QString path = Path(QStringLiteral("config.xml"));
  doc.SaveToFile(path);
  const QByteArray bytes = ReadAll(path);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"))
      << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("Name=\"" + kCyrillic1251 + "\"")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains(">" + kCyrillic1251 + " &#10003;</User>")) << bytes.toStdString();
  // The references are decimal: 0x2713 is 10003 and 0x1F600 is 128512. The emoji's two UTF-16
  // units must come out as one reference, since XML does not allow a reference to a surrogate.
  EXPECT_TRUE(bytes.contains("Mark=\"&#10003;&#128512;\"")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("\n  <User ")) << "indented two spaces: " << bytes.toStdString();
  ExpectXmllintAccepts(path);
  // The independent reader sees the same characters, references resolved.
  EXPECT_EQ(XmllintValue(path, QStringLiteral("string(/Settings/User/@Name)")), kCyrillic);
  EXPECT_EQ(XmllintValue(path, QStringLiteral("string(/Settings/User/@Mark)")), check + emoji);
  EXPECT_EQ(XmllintValue(path, QStringLiteral("string(/Settings/User)")), kCyrillic + u' ' + check);
  EXPECT_EQ(XmllintValue(path, QStringLiteral("count(/Settings/*)")), QStringLiteral("2"));

  const TXmlDocument back = TXmlDocument::LoadFromFile(path);
  const TXmlNode backUser = back.DocumentElement().Child(QStringLiteral("User"));
  ASSERT_TRUE(backUser);
  EXPECT_EQ(back.DocumentElement().Name(), QStringLiteral("Settings"));
  EXPECT_EQ(backUser.Attribute(QStringLiteral("Name")), kCyrillic);
  EXPECT_EQ(backUser.Attribute(QStringLiteral("Mark")), check + emoji);
  EXPECT_EQ(backUser.Text(), kCyrillic + u' ' + check);
  EXPECT_TRUE(back.DocumentElement().Child(QStringLiteral("Empty")));
}

// Every character of the code page, written by us and read by xmllint with its own tables.
TEST_F(XmlFileTest, EveryCharacterOfTheCodePageReadsBackInXmllint) {
  ASSERT_TRUE(fDir.isValid());
  QByteArray all;
  // Starts at 0x20 because XML 1.0 allows only tab, line feed and carriage return below it. The
  // quotes, '<' and '&' are included, so escaping is tested too, in both the attribute and the
  // text.
  for (int byte = 0x20; byte < 0x100; ++byte)
    all.append(char(byte));
  const QString text = Win1251ToString(all);
  TXmlDocument doc(QStringLiteral("Codes"));
  doc.DocumentElement().SetAttribute(QStringLiteral("all"), text);
  doc.DocumentElement().SetText(text);
  const QString path = Path(QStringLiteral("codes.xml"));
  doc.SaveToFile(path);
  ExpectXmllintAccepts(path);
  EXPECT_EQ(XmllintValue(path, QStringLiteral("string(/Codes/@all)")), text);
  EXPECT_EQ(XmllintValue(path, QStringLiteral("string(/Codes)")), text);
  const TXmlDocument back = TXmlDocument::LoadFromFile(path);
  EXPECT_EQ(back.DocumentElement().Attribute(QStringLiteral("all")), text);
  EXPECT_EQ(back.DocumentElement().Text(), text);
}

TEST_F(XmlFileTest, Utf8WithAndWithoutBom) {
  ASSERT_TRUE(fDir.isValid());
  TXmlDocument doc(QStringLiteral("Catalogue"));
  doc.DocumentElement().SetAttribute(QStringLiteral("Title"), kCyrillic);
  for (const bool bom : {true, false}) {
    SCOPED_TRACE(bom ? "with BOM" : "without BOM");
    const QString path = Path(bom ? QStringLiteral("bom.xml") : QStringLiteral("plain.xml"));
    doc.SaveToFile(path, {TXmlEncoding::Utf8, bom, 2});
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), bom);
    EXPECT_TRUE(bytes.contains("encoding=\"UTF-8\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(kCyrillic.toUtf8())) << "no character references in UTF-8";
    ExpectXmllintAccepts(path);
    EXPECT_EQ(XmllintValue(path, QStringLiteral("string(/Catalogue/@Title)")), kCyrillic);
    EXPECT_EQ(TXmlDocument::LoadFromFile(path).DocumentElement().Attribute(QStringLiteral("Title")),
              kCyrillic);
  }
}

TEST(XmlReadTest, ByteOrderMarkAndDeclaredEncodingDecideTheText) {
  const QString body = QStringLiteral("<a t=\"%1\">%1</a>").arg(kCyrillic);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // The last case cuts the encoded words at byte 6, leaves out the comma and space, and puts
  // "&#44; " in their place; 44 is the comma, so the result must again equal kCyrillic. Its single
  // quotes and capital letters in the declaration must make no difference.
  const Case cases[] = {
      {"UTF-8, no declaration", body.toUtf8()},
      {"UTF-8 BOM", "\xEF\xBB\xBF" + body.toUtf8()},
      // The mark wins over a declaration that contradicts it.
      {"UTF-8 BOM, declared windows-1251",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + body.toUtf8()},
      {"UTF-16 LE BOM", Utf16Bytes(body, false)},
      {"UTF-16 BE BOM", Utf16Bytes(body, true)},
      {"UTF-16 LE BOM, declared UTF-16",
       Utf16Bytes(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + body, false)},
      {"declared windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a t=\"" +
                                    kCyrillic1251 + "\">" + kCyrillic1251 + "</a>"},
      {"declared WINDOWS-1251 with a reference",
       "<?xml version='1.0' encoding='WINDOWS-1251'?><a t='" + kCyrillic1251 + "'>" +
           kCyrillic1251.left(6) + "&#44; " + kCyrillic1251.mid(8) + "</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TXmlDocument doc = TXmlDocument::LoadFromBytes(c.bytes);
    EXPECT_EQ(doc.DocumentElement().Attribute(QStringLiteral("t")), kCyrillic);
    EXPECT_EQ(doc.DocumentElement().Text(), kCyrillic);
  }
}

// Every byte the code page defines (0x98 included), in documents large enough to cross the
// parser's and the writer's buffer boundaries, with unrepresentable characters among them.
// Long names of characters that take two and three bytes in UTF-8, as a saved settings
// file holds them, read back in any spelling of the declaration.
TEST(XmlReadTest, LongNamesInADeclaredCodePageReadBack) {
  // In UTF-8 the first name takes 1 + 30 * 2 = 61 bytes and the second 1 + 120 * 3 = 361, against
  // 31 and 121 in the file, so a length taken from the file's bytes does not fit the decoded name.
  const QByteArray first = "b" + QByteArray(30, '\xFF');   // "b" and 30 times U+044F
  const QByteArray second = "c" + QByteArray(120, '\x88'); // "c" and 120 times U+20AC
  for (const char* declaration : {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
                                  "<?xml version='1.0' encoding = 'WINDOWS-1251' ?>"}) {
    SCOPED_TRACE(declaration);
    const QByteArray bytes = declaration + QByteArray("\n<a><") + first + "/><" + second + "/></a>";
    const TXmlDocument doc = TXmlDocument::LoadFromBytes(bytes);
    const std::vector<TXmlNode> children = doc.DocumentElement().Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].Name(), Win1251ToString(first));
    EXPECT_EQ(children[1].Name(), Win1251ToString(second));
    // Saving without options writes the code page again, so the long names also pass through the
    // encoder and back.
    EXPECT_EQ(TXmlDocument::LoadFromBytes(doc.SaveToBytes()).DocumentElement().ChildCount(), 2);
  }
  // Names of three-byte characters (U+2122) wherever they fall in the parser's chunks.
  for (int pad = 0; pad < 48; ++pad) {
    SCOPED_TRACE(pad);
    // Each added blank shifts the name by one byte, so it starts at 48 different offsets and a
    // chunk boundary can fall on any byte of a character. The attribute's name is 91 bytes here
    // and 1 + 90 * 3 = 271 in UTF-8.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>" +
                             QByteArray(pad, ' ') + "<b v" + QByteArray(90, '\x99') +
                             "=\"1\"/></a>";
    EXPECT_NO_THROW(TXmlDocument::LoadFromBytes(bytes));
  }
  // Another code page a file may declare: "c" and 120 times U+20AC in windows-1250.
  const QByteArray euros = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<a><b" +
                           QByteArray(30, '\xFF') + "/><c" + QByteArray(120, '\x80') + "/></a>";
  const TXmlDocument other = TXmlDocument::LoadFromBytes(euros);
  // The euro sign is byte 0x80 in windows-1250 but 0x88 in windows-1251, so a reader that took one
  // table for the other would give a different name.
  EXPECT_EQ(other.DocumentElement().Children().at(1).Name(), u'c' + QString(120, QChar(0x20AC)));
}

TEST(XmlReadTest, Windows1251AgreesWithTheTerminalsCodecOnEveryByte) {
  QByteArray all;
  // The three markup characters are left out so that the bytes can stand in the document as they
  // are, and 224 - 3 = 221 remain.
  for (int byte = 0x20; byte < 0x100; ++byte)
    if (byte != '<' && byte != '&' && byte != '>')
      all.append(char(byte));
  const QString allText = Win1251ToString(all);
  QByteArray body;
  QString expected;
  // Each round adds 221 bytes and two references of 7 and 8, so the body is 200 * 236 = 47200
  // bytes long.
  for (int i = 0; i < 200; ++i) {
    body += all + "&#8364;&#10003;";
    expected += allText + QChar(0x20AC) + QChar(0x2713);
  }
  const TXmlDocument doc = TXmlDocument::LoadFromBytes(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>" + body + "</a>\n");
  ASSERT_EQ(doc.DocumentElement().Text(), expected);

  // U+20AC is byte 0x88; U+2713 stays a reference, and so does U+0098, which byte 0x98
  // reads as but which other readers refuse as a byte.
  QByteArray allWritten = all;
  allWritten.replace("\x98", "&#152;");
  QByteArray written;
  // The euro sign came in as a reference but goes out as its byte: the tree keeps characters, not
  // the way they were spelled.
  for (int i = 0; i < 200; ++i)
    written += allWritten + "\x88&#10003;";
  EXPECT_EQ(doc.SaveToBytes({TXmlEncoding::Windows1251, false, 0}),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>" + written + "</a>\n");
}

// A QString is already decoded, so applying the declared code page to it would decode the text
// twice and garble the Cyrillic letters.
TEST(XmlReadTest, StringInputIgnoresTheDeclaredEncoding) {
  const QString text =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a>%1</a>").arg(kCyrillic);
  EXPECT_EQ(TXmlDocument::LoadFromString(text).DocumentElement().Text(), kCyrillic);
}

TEST(XmlReadTest, MalformedInputRaisesWithTheParserMessageAndLine) {
  struct Case {
    const char* text;
    int line; // 0: any
  };
  const Case cases[] = {
      {"", 0},
      {"just text", 1},
      {"<a>", 1},
      {"<a>\n<b>\n</a>", 3},
      {"<a x='1' x='2'/>", 1},
      {"<a>&undefined;</a>", 1},
      {"<a/><b/>", 1},
      {"<?xml version='1.0' encoding='no-such-encoding'?><a/>", 1},
      {"<a>\xCF\xF0</a>", 1}, // windows-1251 bytes without the declaration: not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      TXmlDocument::LoadFromBytes(QByteArray(c.text));
      ADD_FAILURE() << "no error";
    } catch (const EXmlError& e) {
      EXPECT_FALSE(e.Message().isEmpty());
      if (c.line > 0) {
        EXPECT_EQ(e.Line(), c.line) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("(line %1)").arg(c.line))) << e.what();
      }
    }
  }
  EXPECT_THROW(TXmlDocument::LoadFromFile(QStringLiteral("/nonexistent/settings.xml")), EXmlError);
  // EXmlError is one of the terminal's exceptions.
  EXPECT_THROW(TXmlDocument::LoadFromString(QStringLiteral("<a>")), Exception);
}

TEST_F(XmlFileTest, EntitiesAndExternalDefinitionsAreNeverExpanded) {
  ASSERT_TRUE(fDir.isValid());
  const QString secretPath = Path(QStringLiteral("secret.txt"));
  WriteAll(secretPath, "TOPSECRET");
  const QString secretUrl = QUrl::fromLocalFile(secretPath).toString();
  const QString dtdPath = Path(QStringLiteral("outside.dtd"));
  // Both ways of defining an entity, by a file and by a literal, lead to the same word, so one
  // search for it finds a leak through either.
  WriteAll(dtdPath, ("<!ENTITY secret SYSTEM \"" + secretUrl +
                     "\">\n"
                     "<!ENTITY word \"TOPSECRET\">\n")
                        .toUtf8());
  const QString dtdUrl = QUrl::fromLocalFile(dtdPath).toString();

  // The cases are an internal entity, one read from a file, a parameter entity that pulls in the
  // DTD, nested entities that would grow to 5 * 5 = 25 copies, and an unparsed entity. The last is
  // never referenced, so the declaration alone must be enough for refusal. QString::arg fills only
  // %1; "% p" and "%p;" are XML syntax and stay.
  const QString refused[] = {
      QStringLiteral("<!DOCTYPE a [<!ENTITY e \"text\">]><a>&e;</a>"),
      QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"%1\">]><a>&e;</a>").arg(secretUrl),
      QStringLiteral("<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]><a>&secret;</a>").arg(dtdUrl),
      QStringLiteral("<!DOCTYPE a [<!ENTITY e0 \"lol\"><!ENTITY e1 \"&e0;&e0;&e0;&e0;&e0;\">"
                     "<!ENTITY e2 \"&e1;&e1;&e1;&e1;&e1;\">]><a>&e2;</a>"),
      QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"x\" NDATA gif>]><a/>"),
  };
  for (const QString& text : refused) {
    SCOPED_TRACE(text.toStdString());
    try {
      TXmlDocument::LoadFromString(text);
      ADD_FAILURE() << "no error";
    } catch (const EXmlError& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Entity declarations are not allowed")))
          << e.what();
    }
  }

  // An external DTD is not loaded, so the entities it declares stay unknown: either the
  // document is refused or the reference stays empty, but the file's text never appears.
  const QString external =
      QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a t=\"x\">[&secret;][&word;]</a>").arg(dtdUrl);
  try {
    const TXmlDocument doc = TXmlDocument::LoadFromString(external);
    EXPECT_FALSE(doc.DocumentElement().Text().contains(QStringLiteral("TOPSECRET")));
    // The saved form is searched as well, because the DOCTYPE and unresolved references may be
    // kept in the tree where Text does not show them.
    EXPECT_FALSE(doc.SaveToString().contains(QStringLiteral("TOPSECRET")));
  } catch (const EXmlError&) {
  }
  // An internal subset without entities is harmless and accepted.
  EXPECT_EQ(TXmlDocument::LoadFromString(QStringLiteral("<!DOCTYPE a [<!ELEMENT a ANY>]><a>ok</a>"))
                .DocumentElement()
                .Text(),
            QStringLiteral("ok"));
}

// Nothing outside the given bytes is read: an external DTD that would break the parse if
// it were loaded, and one on a local listener that would see a connection.
TEST_F(XmlFileTest, ExternalDefinitionsAreNeitherLoadedNorFetched) {
  ASSERT_TRUE(fDir.isValid());
  // A local listener that answers every connection by closing it, so that a parser that
  // did go to the network fails fast instead of waiting for a reply, and counts them.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  // The socket is non-blocking so that accept returns at once if a connection seen by poll is gone
  // again by then; a blocked thread would not see `stop`.
  ASSERT_GE(listener, 0);
  // The port is left at 0, which lets the system choose a free one; getsockname below reads it
  // back into `address` for the URL.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> connections{0};
  // The poll waits at most 10 ms, so the thread notices `stop` soon after it is set. The flag and
  // the counter are atomic because both threads use them.
  std::thread server([&] {
    while (!stop) {
      pollfd waiting{listener, POLLIN, 0};
      if (::poll(&waiting, 1, 10) > 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0) {
          ++connections;
          ::close(connection);
        }
      }
    }
  });
  const QString url =
      QStringLiteral("http://127.0.0.1:%1/settings.dtd").arg(ntohs(address.sin_port));
  for (const QString& text :
       {QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a>ok</a>").arg(url),
        QStringLiteral("<!DOCTYPE a PUBLIC \"-//x//y//EN\" \"%1\"><a>ok</a>").arg(url)}) {
    SCOPED_TRACE(text.toStdString());
    // An exception that left the loop would destroy `server` while it is still joinable, and
    // std::thread then ends the whole program; catching it here turns it into an ordinary failure.
    try {
      EXPECT_EQ(TXmlDocument::LoadFromString(text).DocumentElement().Text(), QStringLiteral("ok"));
      EXPECT_EQ(TXmlDocument::LoadFromBytes(text.toUtf8()).DocumentElement().Text(),
                QStringLiteral("ok"));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // The thread has to be joined before the listener is closed and the count is read, because until
  // then it still uses both.
  stop = true;
  server.join();
  ::close(listener);
  EXPECT_EQ(connections, 0) << "the parser connected to " << url.toStdString();

  const QString brokenPath = Path(QStringLiteral("broken.dtd"));
  // The DTD gives two signs of having been loaded: its last declaration is cut off, which would
  // break the parse, and the ATTLIST before it would add t="from-dtd" to the element.
  WriteAll(brokenPath, "<!ELEMENT a (#PCDATA)>\n<!ATTLIST a t CDATA \"from-dtd\">\n<!BROKEN\n");
  const QString local = QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a>ok</a>")
                            .arg(QUrl::fromLocalFile(brokenPath).toString());
  const TXmlDocument fromFile = TXmlDocument::LoadFromString(local);
  EXPECT_EQ(fromFile.DocumentElement().Text(), QStringLiteral("ok"));
  EXPECT_FALSE(fromFile.DocumentElement().HasAttribute(QStringLiteral("t")));
}

TEST(XmlTreeTest, AttributesWithDefaultsAndSpecialCharacters) {
  TXmlDocument doc(QStringLiteral("r"));
  TXmlNode root = doc.DocumentElement();
  EXPECT_FALSE(root.HasAttribute(QStringLiteral("x")));
  EXPECT_EQ(root.Attribute(QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
  EXPECT_EQ(root.IntAttribute(QStringLiteral("x"), -32768), -32768);

  // Text given through the interface is never read as markup or entity references.
  const QString tricky = QStringLiteral("a&amp;b <c> \"d\" 'e' &#65;\t\r\n x\r");
  root.SetAttribute(QStringLiteral("x"), tricky);
  root.SetText(tricky);
  EXPECT_TRUE(root.HasAttribute(QStringLiteral("x")));
  root.SetAttribute(QStringLiteral("x"), tricky); // replaces, never duplicates
  EXPECT_EQ(root.AttributeNames(), QStringList{QStringLiteral("x")});
  // An XML reader turns a raw tab or line break in an attribute into a space and a raw carriage
  // return in text into a line feed, so these characters survive the trip only if the writer puts
  // them out as references.
  const TXmlDocument back = TXmlDocument::LoadFromBytes(doc.SaveToBytes());
  EXPECT_EQ(back.DocumentElement().Attribute(QStringLiteral("x")), tricky);
  EXPECT_EQ(back.DocumentElement().Text(), tricky);

  root.SetIntAttribute(QStringLiteral("w"), -400);
  root.SetBoolAttribute(QStringLiteral("on"), true);
  root.SetBoolAttribute(QStringLiteral("off"), false);
  EXPECT_EQ(root.Attribute(QStringLiteral("w")), QStringLiteral("-400"));
  EXPECT_EQ(root.Attribute(QStringLiteral("on")), QStringLiteral("1"));
  EXPECT_EQ(root.Attribute(QStringLiteral("off")), QStringLiteral("0"));

  struct Case {
    const char* text;
    int asInt;   // with default 7
    bool asBool; // with default true
  };
  // An integer decides the flag by being nonzero, and a text that is neither an integer nor true
  // or false leaves both defaults. 99999999999 is too large for int, so it reads as 7, yet it is a
  // nonzero number and gives true.
  const Case cases[] = {{"12", 12, true},    {" -3 ", -3, true}, {"0", 0, false},
                        {"abc", 7, true},    {"", 7, true},      {"true", 7, true},
                        {"FALSE", 7, false}, {"1.5", 7, true},   {"99999999999", 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    root.SetAttribute(QStringLiteral("v"), QString::fromUtf8(c.text));
    EXPECT_EQ(root.IntAttribute(QStringLiteral("v"), 7), c.asInt);
    EXPECT_EQ(root.BoolAttribute(QStringLiteral("v"), true), c.asBool);
  }

  root.RemoveAttribute(QStringLiteral("v"));
  root.RemoveAttribute(QStringLiteral("never-there"));
  EXPECT_FALSE(root.HasAttribute(QStringLiteral("v")));
  root.RemoveAttributes();
  EXPECT_TRUE(root.AttributeNames().isEmpty());

  // XML names cannot be empty, hold a blank or '<', or start with a digit; such a name is refused
  // for attributes and elements alike.
  for (const QString& bad :
       {QString(), QStringLiteral("two words"), QStringLiteral("1st"), QStringLiteral("a<b")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_THROW(root.SetAttribute(bad, QStringLiteral("v")), EXmlError);
    EXPECT_THROW(root.AppendChild(bad), EXmlError);
  }
}

// Characters XML cannot carry at all are refused when set, not found missing when read.
TEST(XmlTreeTest, TextAndNamesTheOutputCannotHoldAreRefused) {
  TXmlDocument doc(QStringLiteral("r"));
  TXmlNode root = doc.DocumentElement();
  const QString refused[] = {QStringLiteral("a\x01"), QStringLiteral("\x0B"),
                             QString(QChar(0xFFFF)), QString(QChar(0xD83D)) + u'x',
                             QString(QChar(0xDE00))};
  for (const QString& text : refused) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_THROW(root.SetText(text), EXmlError);
    EXPECT_THROW(root.SetAttribute(QStringLiteral("a"), text), EXmlError);
  }
  // The attribute must not be left behind, empty or half set, by the calls that threw.
  EXPECT_FALSE(root.HasAttribute(QStringLiteral("a")));
  // U+FEFF at the start of a text is content, not a byte order mark, and has to come back with it.
  const QString mark = QString(QChar(0xFEFF)) + u'x';
  root.SetText(mark);
  EXPECT_EQ(TXmlDocument::LoadFromString(doc.SaveToString()).DocumentElement().Text(), mark);
  const QString pair = QString::fromUcs4(U"\U0001F600");
  root.SetText(pair);
  EXPECT_EQ(TXmlDocument::LoadFromBytes(doc.SaveToBytes()).DocumentElement().Text(), pair);

  // Names are not escaped: one outside the code page can only be written in UTF-8.
  const QString hanName = QString(QChar(0x4E2D));
  // The attribute's name, U+0416, is in the code page, so the element's name alone makes the save
  // below throw.
  root.AppendChild(hanName).SetAttribute(QString(QChar(0x0416)), QStringLiteral("v"));
  EXPECT_THROW(doc.SaveToBytes(), EXmlError);
  const QByteArray utf8 = doc.SaveToBytes({TXmlEncoding::Utf8, false, 2});
  EXPECT_TRUE(TXmlDocument::LoadFromBytes(utf8).DocumentElement().Child(hanName));
  root.RemoveChild(hanName);
  root.AppendChild(QString(QChar(0x0416)));
  EXPECT_NO_THROW(doc.SaveToBytes()) << "Cyrillic names are in the code page";

  // The target of a processing instruction is a name too, inside the root or beside it; a
  // name that starts with U+FEFF is no more in the code page than any other.
  for (const char* text : {"<r><?p\xE4\xB8\xAD data?></r>", "<?p\xE4\xB8\xAD data?><r/>",
                           "<?\xEF\xBB\xBF data?><r/>", "<r \xEF\xBB\xBF=\"1\"/>"}) {
    SCOPED_TRACE(text);
    // Loading succeeds, as input without a declaration is read as UTF-8; the name is refused only
    // when it has to be written in the code page.
    const TXmlDocument loaded = TXmlDocument::LoadFromBytes(QByteArray(text));
    EXPECT_THROW(loaded.SaveToBytes(), EXmlError);
    EXPECT_NO_THROW(
        TXmlDocument::LoadFromBytes(loaded.SaveToBytes({TXmlEncoding::Utf8, false, 2})));
  }
}

TEST(XmlTreeTest, ChildrenByNameInsertRemoveReplaceAndCopy) {
  TXmlDocument doc = TXmlDocument::LoadFromString(QStringLiteral(
      "<Desktop>\n  <!-- note -->\n  <Board Name=\"A\"/>\n  <Bars/>\n  <Board Name=\"B\">"
      "<Sheet>s</Sheet></Board>\n</Desktop>"));
  TXmlNode root = doc.DocumentElement();
  EXPECT_EQ(root.ChildCount(), 3) << "comments and blanks are not element children";
  EXPECT_EQ(root.Child(QStringLiteral("Board")).Attribute(QStringLiteral("Name")),
            QStringLiteral("A"));
  EXPECT_FALSE(root.Child(QStringLiteral("board"))) << "names are case-sensitive";
  const std::vector<TXmlNode> boards = root.Children(QStringLiteral("Board"));
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[1].Attribute(QStringLiteral("Name")), QStringLiteral("B"));
  EXPECT_EQ(boards[1].Parent(), root);
  EXPECT_EQ(
      root.ChildByAttribute(QStringLiteral("Board"), QStringLiteral("Name"), QStringLiteral("B")),
      boards[1]);
  EXPECT_FALSE(
      root.ChildByAttribute(QStringLiteral("Board"), QStringLiteral("Name"), QStringLiteral("C")));
  // A missing node reads as empty, so lookups chain.
  EXPECT_EQ(root.Child(QStringLiteral("No"))
                .Child(QStringLiteral("Such"))
                .Attribute(QStringLiteral("x"), QStringLiteral("d")),
            QStringLiteral("d"));
  // Reading from a null node gives defaults, but adding to one throws, so a lost write does not go
  // unnoticed.
  EXPECT_THROW(TXmlNode().AppendChild(QStringLiteral("x")), EXmlError);

  // The index counts elements and not the comment: after First goes in at 0, index 2 is the place
  // before Bars, since First and Board come ahead of it. An index beyond the end, such as 99,
  // appends.
  root.InsertChild(0, QStringLiteral("First"));
  root.InsertChild(2, QStringLiteral("Third"));
  root.InsertChild(99, QStringLiteral("Last"));
  EXPECT_EQ(root.NeedChild(QStringLiteral("Bars")), root.Child(QStringLiteral("Bars")));
  QStringList names;
  for (TXmlNode child = root.FirstChild(); child; child = child.NextSibling())
    names.append(child.Name());
  EXPECT_EQ(names.join(u','), QStringLiteral("First,Board,Third,Bars,Board,Last"));

  // A copy into another document is deep and independent of its source.
  TXmlDocument other(QStringLiteral("Layout"));
  TXmlNode copy = other.DocumentElement().AppendCopy(boards[1]);
  EXPECT_EQ(copy.Child(QStringLiteral("Sheet")).Text(), QStringLiteral("s"));
  boards[1].Child(QStringLiteral("Sheet")).SetText(QStringLiteral("changed"));
  EXPECT_EQ(copy.Child(QStringLiteral("Sheet")).Text(), QStringLiteral("s"));

  // The replacement belongs to another document, so a copy of it goes into the tree and is
  // returned; `copy` itself stays in `other`, which is why removing it from `root` throws.
  TXmlNode replaced = root.ReplaceChild(root.Child(QStringLiteral("Bars")), copy);
  EXPECT_EQ(replaced.Name(), QStringLiteral("Board"));
  EXPECT_FALSE(root.Child(QStringLiteral("Bars")));
  EXPECT_THROW(root.RemoveChild(copy), EXmlError) << "not a child of this element";

  EXPECT_TRUE(root.RemoveChild(QStringLiteral("Third")));
  EXPECT_FALSE(root.RemoveChild(QStringLiteral("Third")));
  root.RemoveChild(root.Child(QStringLiteral("First")));
  names.clear();
  for (const TXmlNode& child : root.Children())
    names.append(child.Name() + child.Attribute(QStringLiteral("Name")));
  EXPECT_EQ(names.join(u','), QStringLiteral("BoardA,BoardB,BoardB,Last"));

  root.RemoveChildren();
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(root.Text(), QString()) << "the comment went too";

  TXmlNode fresh = doc.SetDocumentElement(QStringLiteral("Layout"));
  EXPECT_EQ(doc.DocumentElement(), fresh);
  EXPECT_EQ(fresh.ChildCount(), 0);
}

TEST(XmlWriteTest, IndentationIsChosenAndReappliedToLoadedDocuments) {
  const TXmlDocument doc =
      TXmlDocument::LoadFromString(QStringLiteral("<a>\n        <b>\n   <c>t</c></b> </a>"));
  struct Case {
    int indent;
    const char* expected;
  };
  // The same const document is saved three times, so the indentation is laid out on output and
  // must not be left in the tree. The irregular blanks between its elements disappear, while <c>
  // keeps its text on one line with its tags.
  const Case cases[] = {
      {0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><b><c>t</c></b></a>\n"},
      {2, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b>\n    <c>t</c>\n  </b>\n</a>\n"},
      {4, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n    <b>\n        <c>t</c>\n    "
          "</b>\n</a>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.indent);
    EXPECT_EQ(doc.SaveToBytes({TXmlEncoding::Utf8, false, c.indent}).toStdString(), c.expected);
  }
  // Text of a leaf that is only blanks is content, not indentation.
  EXPECT_EQ(TXmlDocument::LoadFromString(QStringLiteral("<a><b>  </b></a>"))
                .DocumentElement()
                .Child(QStringLiteral("b"))
                .Text(),
            QStringLiteral("  "));
  // The string form keeps the declared encoding's rules: references outside the code page.
  TXmlDocument params(QStringLiteral("Params"));
  // A QString could hold U+2713 as it is; written as &#10003; it leaves a string that can still be
  // encoded in the code page its declaration names.
  params.DocumentElement().SetText(kCyrillic + QChar(0x2713));
  EXPECT_EQ(params.SaveToString({TXmlEncoding::Windows1251, false, 0}),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<Params>%1&#10003;"
                           "</Params>\n")
                .arg(kCyrillic));
}
