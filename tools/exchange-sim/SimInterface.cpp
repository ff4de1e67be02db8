/*
 * Turns a line-based text description of tables, transactions and enums into an Interface, and
 * writes that as a binary structure. LoadInterface reads a file and passes it to ParseInterface,
 * which checks each line against those before it and, at the end, lays out the field offsets.
 * Localized returns a copy with the Russian texts put in place of the main ones; it has to run
 * before BuildStructure, which writes only the main texts. The low byte of the format selects the
 * version of the layout, and bit 0x100 adds language marks to texts.
 */
#include "tools/exchange-sim/SimInterface.h"

#include "Libs/Win1251.h"
#include "tools/exchange-sim/SimWire.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace exsim {

namespace {

struct TypeName {
  const char* name;
  int type;
};
// The names are matched exactly, in lower case, against the third word of an in or out line.
const TypeName kTypeNames[] = {{"char", ftChar},
                               {"int", ftInteger},
                               {"fixed", ftFixed},
                               {"float", ftFloat},
                               {"date", ftDate},
                               {"time", ftTime},
                               {"floatpoint", ftFloatPoint},
                               {"bitstr", ftBitStr},
                               {"bool", ftBoolean},
                               {"datetime", ftDateTime}};

// Base 0 lets the prefix decide: "0x10" is 16 and "010" is 8. The whole word must be used up, so
// "12a" fails, as does a value that does not fit an int.
int ParseInt(const std::string& text, int line) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used, 0);
    if (used == text.size())
      return value;
  } catch (const std::exception&) {
  }
  throw std::runtime_error("line " + std::to_string(line) + ": not a number: " + text);
}

// Texts are stored in the single-byte code page, so a character takes one byte in the fields and
// in the structure; one that has no place there stops the load.
std::string ToAnsi(const std::string& utf8, int line) {
  std::string out;
  if (!Win1251::TryFromUtf8(utf8, out))
    throw std::runtime_error("line " + std::to_string(line) +
                             ": text not representable in Windows-1251");
  return out;
}

// Never returns. The checks in ParseInterface rely on this and go on to use words or pointers they
// have just tested.
void Fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// With the language code "RUS", the text "Bid" becomes a count of 1 and the string "RUSBid";
// without the bit it is written bare.
void PutLStr(Writer& w, std::string_view text, uint32_t format, const std::string& language) {
  if (format & 0x100) {
    // One entry; its first three characters name the language.
    w.U32(1);
    w.Str(language + std::string(text));
  } else {
    w.Str(text);
  }
}

// From version 2 on, caption and description are two strings. Before that they share one, split by
// a zero byte that is left out along with an empty description, and the language bit has no
// effect.
void PutCaption(Writer& w, const std::string& caption, const std::string& description,
                uint32_t format, const std::string& language) {
  if ((format & 0xFF) >= 2) {
    PutLStr(w, caption, format, language);
    PutLStr(w, description, format, language);
  } else if (description.empty()) {
    w.Str(caption);
  } else {
    w.Str(caption + '\0' + description);
  }
}

// Only 1, 3 and 4 decimals have a code of their own; any other count, 2 among them, adds no bits.
uint32_t V1DecimalBits(int decimals) {
  switch (decimals) {
  case 1:
    return 0x10;
  case 3:
    return 0x20;
  case 4:
    return 0x30;
  default:
    return 0;
  }
}

// The order of the writes is the format. The list carries no mark telling input from output, so a
// reader has to know which it is in order to expect the default value.
void PutFields(Writer& w, const std::vector<Field>& fields, bool input, uint32_t format,
               const std::string& language) {
  const bool v2 = (format & 0xFF) >= 2;
  w.U32(static_cast<uint32_t>(fields.size()));
  for (const Field& f : fields) {
    w.Str(f.name);
    PutCaption(w, f.caption, f.description, format, language);
    w.U32(static_cast<uint32_t>(f.size));
    w.U32(static_cast<uint32_t>(f.type));
    // A copy, because in version 1 the decimals of a fixed field are merged into the attributes,
    // while version 2 writes them as a number of their own.
    uint32_t attributes = f.attributes;
    if (v2)
      w.U32(static_cast<uint32_t>(f.decimals));
    else if (f.type == ftFixed)
      attributes |= V1DecimalBits(f.decimals);
    w.U32(attributes);
    w.Str(f.enumName);
    if (input)
      w.Str(f.defaultValue);
  }
}

// Tables carry attributes and an output list, transactions neither. No tag tells them apart, so
// each list must hold one kind only.
void PutMessages(Writer& w, const std::vector<Message>& messages, uint32_t format,
                 const std::string& language) {
  w.U32(static_cast<uint32_t>(messages.size()));
  for (const Message& m : messages) {
    w.Str(m.name);
    PutCaption(w, m.caption, m.description, format, language);
    if ((format & 0xFF) >= 2)
      w.U32(static_cast<uint32_t>(m.systemIndex));
    if (m.isTable)
      w.U32(m.attributes);
    PutFields(w, m.input, true, format, language);
    if (m.isTable)
      PutFields(w, m.output, false, format, language);
  }
}

// Places the fields one after another without gaps: sizes 12, 4 and 10 give the offsets 0, 12 and
// 16 and a length of 26.
void Layout(std::vector<Field>& fields, int& length) {
  length = 0;
  for (Field& f : fields) {
    f.offset = length;
    length += f.size;
  }
}

} // namespace

// Folds only the letters a to z, whatever the locale; other bytes, Cyrillic ones included, must be
// equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z')
      x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z')
      y = static_cast<char>(y - 32);
    if (x != y)
      return false;
  }
  return true;
}

std::vector<std::string> SplitWords(std::string_view line) {
  // A word ends at a blank outside quotes; quotes may open anywhere in a word, so that
  // NAME="two words" is one word NAME=two words.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    // The carriage return counts as a blank, so files with Windows line ends read the same.
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // The word is added even if it stays empty, so "" holds the place of a caption when only a
    // description follows.
    std::string word;
    bool quoted = false;
    while (i < line.size()) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t' || c == '\r'))
        break;
      // Stepping on first makes i point at the character after a backslash, which is then taken
      // literally: inside quotes, \" yields a quote. Outside quotes a backslash is an ordinary
      // character.
      ++i;
      if (c == '"')
        quoted = !quoted;
      else if (quoted && c == '\\' && i < line.size())
        word.push_back(line[i++]);
      else
        word.push_back(c);
    }
    if (quoted)
      throw std::runtime_error("unterminated quoted text");
    words.push_back(std::move(word));
  }
  return words;
}

// Gives the first match without regard to case, or -1; callers must test for that before using it
// as an index.
int Message::OutputIndex(std::string_view fieldName) const {
  for (size_t i = 0; i < output.size(); ++i)
    if (EqualsNoCase(output[i].name, fieldName))
      return static_cast<int>(i);
  return -1;
}

int Message::InputIndex(std::string_view fieldName) const {
  for (size_t i = 0; i < input.size(); ++i)
    if (EqualsNoCase(input[i].name, fieldName))
      return static_cast<int>(i);
  return -1;
}

// The pointer leads into the tables vector and is valid only while that vector is neither changed
// nor destroyed.
const Message* Interface::FindTable(std::string_view tableName) const {
  const int index = TableIndex(tableName);
  return index < 0 ? nullptr : &tables[index];
}

int Interface::TableIndex(std::string_view tableName) const {
  for (size_t i = 0; i < tables.size(); ++i)
    if (EqualsNoCase(tables[i].name, tableName))
      return static_cast<int>(i);
  return -1;
}

const Message* Interface::FindTransaction(std::string_view transName) const {
  for (const Message& m : transactions)
    if (EqualsNoCase(m.name, transName))
      return &m;
  return nullptr;
}

// Works line by line and remembers the open enum or message, to which const, in and out lines
// attach. The pointers lead into vectors that grow; they stay valid because each push_back is
// followed at once by setting them to the new last element.
Interface ParseInterface(std::string_view text) {
  Interface iface;
  EnumType* currentEnum = nullptr;
  Message* currentMessage = nullptr;
  // Where a "ru" line puts its texts: the element of the line before it.
  std::string* lastRu = nullptr;
  std::string* lastRuSecond = nullptr;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::vector<std::string> w;
    try {
      w = SplitWords(raw);
    } catch (const std::exception& e) {
      Fail(lineNo, e.what());
    }
    if (w.empty() || w[0][0] == '#')
      continue;
    // Captions and descriptions are the quoted words at the end of a line.
    auto textAt = [&](size_t index) {
      return index < w.size() ? ToAnsi(w[index], lineNo) : std::string();
    };
    const std::string& kw = w[0];
    if (kw == "interface") {
      if (w.size() < 2)
        Fail(lineNo, "interface needs a name");
      iface.name = w[1];
      iface.caption = textAt(2);
      iface.description = textAt(3);
      lastRu = &iface.captionRu;
      lastRuSecond = &iface.descriptionRu;
    } else if (kw == "enum") {
      if (w.size() < 4)
        Fail(lineNo, "enum NAME SIZE KIND [caption [description]]");
      const int size = ParseInt(w[2], lineNo);
      // The size later sets the width to which version 1 pads the keys, so it must be positive and
      // is kept within bounds.
      if (size < 1 || size > 4096)
        Fail(lineNo, "enum size out of range");
      iface.enums.push_back(
          EnumType{w[1], textAt(4), textAt(5), {}, {}, size, ParseInt(w[3], lineNo), {}});
      currentEnum = &iface.enums.back();
      // Opening an enum closes the current table or transaction, and the other way round, so a
      // stray line cannot attach to an older element.
      currentMessage = nullptr;
      lastRu = &currentEnum->captionRu;
      lastRuSecond = &currentEnum->descriptionRu;
    } else if (kw == "const") {
      if (!currentEnum || w.size() < 2)
        Fail(lineNo, "const KEY [text [second text]] belongs to an enum");
      currentEnum->constants.push_back(
          EnumConst{ToAnsi(w[1], lineNo), textAt(2), textAt(3), {}, {}});
      lastRu = &currentEnum->constants.back().textRu;
      lastRuSecond = &currentEnum->constants.back().secondTextRu;
    } else if (kw == "table" || kw == "transaction") {
      Message m;
      m.isTable = kw == "table";
      if (w.size() < 2)
        Fail(lineNo, kw + " needs a name");
      m.name = w[1];
      size_t next = 2;
      // Options may come in any order but must precede the caption: the first word that is not an
      // option ends the loop and is taken as the caption.
      while (next < w.size()) {
        const std::string& opt = w[next];
        if (opt.rfind("attributes=", 0) == 0)
          m.attributes = static_cast<uint32_t>(ParseInt(opt.substr(11), lineNo));
        else if (opt.rfind("index=", 0) == 0)
          m.systemIndex = ParseInt(opt.substr(6), lineNo);
        else
          break;
        ++next;
      }
      m.caption = textAt(next);
      m.description = textAt(next + 1);
      // Noted before m is moved into its list, since it is needed once more to find that list
      // again.
      const bool isTable = m.isTable;
      (isTable ? iface.tables : iface.transactions).push_back(std::move(m));
      currentMessage = isTable ? &iface.tables.back() : &iface.transactions.back();
      currentEnum = nullptr;
      lastRu = &currentMessage->captionRu;
      lastRuSecond = &currentMessage->descriptionRu;
    } else if (kw == "in" || kw == "out") {
      if (!currentMessage || w.size() < 4)
        Fail(lineNo, "in|out NAME TYPE SIZE [options] [caption [description]] belongs to a table "
                     "or transaction");
      if (kw == "out" && !currentMessage->isTable)
        Fail(lineNo, "a transaction has no output fields");
      Field f;
      f.name = w[1];
      bool known = false;
      for (const TypeName& t : kTypeNames)
        if (w[2] == t.name) {
          f.type = t.type;
          known = true;
        }
      if (!known)
        Fail(lineNo, "unknown field type " + w[2]);
      f.size = ParseInt(w[3], lineNo);
      if (f.size < 1 || f.size > 4096)
        Fail(lineNo, "field size out of range");
      size_t next = 4;
      for (; next < w.size(); ++next) {
        const std::string& opt = w[next];
        if (opt == "key")
          f.attributes |= kFieldKey;
        else if (opt == "seccode")
          f.attributes |= kFieldSecCode;
        else if (opt == "varblock")
          f.attributes |= kFieldVarBlock;
        else if (opt == "sharp")
          f.attributes |= kFieldSharp;
        else if (opt.rfind("dec=", 0) == 0) {
          // Values are scaled by 10^decimals in 64 bits.
          f.decimals = ParseInt(opt.substr(4), lineNo);
          // 10^18 still fits a signed 64-bit number, 10^19 does not.
          if (f.decimals < 0 || f.decimals > 18)
            Fail(lineNo, "decimals out of range");
        } else if (opt.rfind("enum=", 0) == 0)
          f.enumName = opt.substr(5);
        else if (opt.rfind("default=", 0) == 0)
          f.defaultValue = ToAnsi(opt.substr(8), lineNo);
        else
          break;
      }
      // Leaves room for at least one digit before the decimals: size 4 allows dec=3 but not dec=4.
      // Other types are not held to this.
      if (f.type == ftFixed && (f.decimals < 1 || f.decimals >= f.size))
        Fail(lineNo, "a fixed field needs dec=N with 0 < N < size");
      if (!f.enumName.empty()) {
        bool found = false;
        // Only enums read so far are searched, so an enum must stand above the fields that use it.
        for (const EnumType& e : iface.enums)
          found = found || EqualsNoCase(e.name, f.enumName);
        if (!found)
          Fail(lineNo, "enum " + f.enumName + " is not defined above");
      }
      f.caption = textAt(next);
      f.description = textAt(next + 1);
      std::vector<Field>& fields = kw == "in" ? currentMessage->input : currentMessage->output;
      fields.push_back(std::move(f));
      lastRu = &fields.back().captionRu;
      lastRuSecond = &fields.back().descriptionRu;
    } else if (kw == "ru") {
      if (!lastRu || w.size() < 2)
        Fail(lineNo, "ru \"caption\" [\"description\"] follows the line it translates");
      *lastRu = textAt(1);
      *lastRuSecond = textAt(2);
      // One translation per element: a second ru line in a row fails. Blank lines and comments in
      // between do no harm, as they leave the pointers alone.
      lastRu = lastRuSecond = nullptr;
    } else {
      Fail(lineNo, "unknown keyword " + kw);
    }
  }
  // Can only be tested at the end, since the interface line may stand anywhere in the text.
  if (iface.name.empty())
    throw std::runtime_error("the interface file has no interface line");
  // Offsets depend on the sizes of all fields before, so they are computed once the lists are
  // complete. Transactions have no output to lay out.
  for (Message& m : iface.tables) {
    Layout(m.input, m.inputLength);
    Layout(m.output, m.outputLength);
  }
  for (Message& m : iface.transactions)
    Layout(m.input, m.inputLength);
  return iface;
}

Interface LoadInterface(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot open interface file " + path);
  std::stringstream text;
  text << file.rdbuf();
  try {
    return ParseInterface(text.str());
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

namespace {

// An untranslated text keeps its main form, so a partly translated interface shows a mixture
// instead of gaps.
void UseRussian(std::string& text, const std::string& russian) {
  if (!russian.empty())
    text = russian;
}

void UseRussian(std::vector<Field>& fields) {
  for (Field& f : fields) {
    UseRussian(f.caption, f.captionRu);
    UseRussian(f.description, f.descriptionRu);
  }
}

} // namespace

// Only "R" selects Russian; any other language returns the copy unchanged. The source stays
// untouched and can serve several languages.
Interface Localized(const Interface& iface, const std::string& language) {
  Interface result = iface;
  if (language != "R")
    return result;
  // This code is what PutLStr puts before each text, so it has to change together with the texts.
  result.languageCode = "RUS";
  UseRussian(result.caption, result.captionRu);
  UseRussian(result.description, result.descriptionRu);
  for (EnumType& e : result.enums) {
    UseRussian(e.caption, e.captionRu);
    UseRussian(e.description, e.descriptionRu);
    for (EnumConst& c : e.constants) {
      UseRussian(c.text, c.textRu);
      UseRussian(c.secondText, c.secondTextRu);
    }
  }
  for (std::vector<Message>* messages : {&result.tables, &result.transactions})
    for (Message& m : *messages) {
      UseRussian(m.caption, m.captionRu);
      UseRussian(m.description, m.descriptionRu);
      UseRussian(m.input);
      UseRussian(m.output);
    }
  return result;
}

// Writes name, captions, enums, tables and transactions in that fixed order, each list preceded by
// its count. A reader finds its way only by this order and the format value, so both sides must
// agree on them.
std::string BuildStructure(const Interface& iface, uint32_t format) {
  Writer w;
  const bool v2 = (format & 0xFF) >= 2;
  w.Str(iface.name);
  PutCaption(w, iface.caption, iface.description, format, iface.languageCode);
  w.U32(static_cast<uint32_t>(iface.enums.size()));
  for (const EnumType& e : iface.enums) {
    w.Str(e.name);
    PutCaption(w, e.caption, e.description, format, iface.languageCode);
    w.U32(static_cast<uint32_t>(e.size));
    w.U32(static_cast<uint32_t>(e.kind));
    w.U32(static_cast<uint32_t>(e.constants.size()));
    for (const EnumConst& c : e.constants) {
      if (v2) {
        w.Str(c.key);
        PutLStr(w, c.text, format, iface.languageCode);
        PutLStr(w, c.secondText, format, iface.languageCode);
      } else {
        // The key in the first Size characters, one separator, then the texts.
        std::string key = c.key;
        // Pads or cuts the key to exactly the enum's size, so the separator sits at a known
        // position: with size 3, key "A" and text "Buy" give "A  =Buy". Version 2 writes the key
        // as it is.
        key.resize(static_cast<size_t>(e.size), ' ');
        std::string s = key + '=' + c.text;
        if (!c.secondText.empty())
          s += '\0' + c.secondText;
        w.Str(s);
      }
    }
  }
  PutMessages(w, iface.tables, format, iface.languageCode);
  PutMessages(w, iface.transactions, format, iface.languageCode);
  return w.Data();
}

} // namespace exsim
