/*
 * Serializes a description of an interface, held in plain structs, into one byte string.
 * StructureWriter::Build walks the enumerations, then the tables, then the transactions, and
 * appends each part through a few helpers that end in Int and Str. The format given to the
 * constructor decides the layout at each step: its low byte is the version, and bit 0x100 turns on
 * localized strings. Nothing in the buffer marks where a part begins, so a reader depends on the
 * exact order of the writes. SampleIface supplies a ready description to build from.
 */
#pragma once
// Builds interface structure buffers in the client library's layout (version 1 or 2, with
// or without localized strings) for the session-store tests and the fuzz seeds.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tt_test {

struct StructField {
  StructField(std::string aName, int aType, int aSize, int aDecimals = 0, uint32_t aAttributes = 0,
              std::string aEnum = {}, std::string aDefault = {}, std::string aCaption = {})
      : name(std::move(aName)), type(aType), size(aSize), decimals(aDecimals),
        attributes(aAttributes), enumName(std::move(aEnum)), defaultValue(std::move(aDefault)),
        caption(std::move(aCaption)) {}
  std::string name;
  int type = 0;
  int size = 1;
  int decimals = 0;
  uint32_t attributes = 0;
  std::string enumName;
  std::string defaultValue;
  std::string caption;
};

struct StructMessage {
  StructMessage(std::string aName, uint32_t aAttributes, std::vector<StructField> aInput = {},
                std::vector<StructField> aOutput = {}, std::string aCaption = {})
      : name(std::move(aName)), attributes(aAttributes), input(std::move(aInput)),
        output(std::move(aOutput)), caption(std::move(aCaption)) {}
  std::string name;
  uint32_t attributes = 0;
  std::vector<StructField> input;
  std::vector<StructField> output;
  std::string caption;
  // Not a constructor argument: a message has 0 until the caller assigns it. Only version 2 writes
  // it.
  int systemIndex = 0;
};

struct StructConst {
  // Filled by position in brace lists, as are the enumerations, so the order of the members
  // matters.
  std::string key, text, second;
};

struct StructEnum {
  std::string name;
  int size = 1;
  int kind = 0;
  std::vector<StructConst> constants;
  std::string caption;
};

struct StructIface {
  std::string name = "IFC";
  std::string caption;
  std::vector<StructEnum> enums;
  std::vector<StructMessage> tables;
  std::vector<StructMessage> transactions;
};

class StructureWriter {
 public:
  explicit StructureWriter(uint32_t format) : fFormat(format) {}

  std::string Build(const StructIface& iface) {
    // Starts afresh, so one writer can build several interfaces in turn.
    fOut.clear();
    Str(iface.name);
    Caption(iface.caption, "");
    Int(uint32_t(iface.enums.size()));
    for (const StructEnum& e : iface.enums) {
      Str(e.name);
      Caption(e.caption, "");
      Int(uint32_t(e.size));
      Int(uint32_t(e.kind));
      Int(uint32_t(e.constants.size()));
      for (const StructConst& c : e.constants) {
        if (V2()) {
          Str(c.key);
          LStr(c.text);
          LStr(c.second);
        } else {
          // Version 1 packs a constant into one string. The key is padded with spaces or cut to
          // the size of the enumeration, which must not be negative. With size 1, B, Buy and Buy
          // order give "B=Buy", a zero byte and "Buy order", 15 bytes in all; an empty second text
          // drops the zero byte too, leaving "S=Sell".
          std::string key = c.key;
          key.resize(size_t(e.size), ' ');
          std::string s = key + '=' + c.text;
          if (!c.second.empty())
            s += std::string(1, '\0') + c.second;
          Str(s);
        }
      }
    }
    Messages(iface.tables, true);
    Messages(iface.transactions, false);
    return fOut;
  }

 private:
  // Looks at the low byte only, so 0x102 is version 2 and 0x101 is version 1.
  bool V2() const { return (fFormat & 0xFF) >= 2; }
  void Int(uint32_t v) {
    // Lowest byte first, whatever the byte order of the machine: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
      fOut += char(v >> (8 * i) & 0xFF);
  }
  void Str(const std::string& s) {
    // The length stands in front and no terminator follows, so the text may hold zero bytes, as
    // the joined strings of version 1 do.
    Int(uint32_t(s.size()));
    fOut += s;
  }
  void LStr(const std::string& s) {
    // Reached from version 2 branches only, so the bit changes nothing in version 1. With it,
    // "Buy" becomes the count 1 and the string "ENGBuy" of length 6; an empty text still writes
    // "ENG".
    if (fFormat & 0x100) {
      Int(1);
      Str("ENG" + s);
    } else {
      Str(s);
    }
  }
  void Caption(const std::string& caption, const std::string& description) {
    if (V2()) {
      LStr(caption);
      LStr(description);
    } else {
      // A zero byte separates the two texts, and is left out when there is no description. Version
      // 2 writes the second string even when it is empty.
      Str(description.empty() ? caption : caption + std::string(1, '\0') + description);
    }
  }
  void Fields(const std::vector<StructField>& fields, bool input) {
    Int(uint32_t(fields.size()));
    for (const StructField& f : fields) {
      Str(f.name);
      Caption(f.caption, "");
      // Size goes before type, the reverse of the StructField constructor.
      Int(uint32_t(f.size));
      Int(uint32_t(f.type));
      // Version 1 has no place for decimals, so a field with 4 decimals loses them there.
      if (V2())
        Int(uint32_t(f.decimals));
      Int(f.attributes);
      Str(f.enumName);
      if (input)
        Str(f.defaultValue);
    }
  }
  void Messages(const std::vector<StructMessage>& messages, bool tables) {
    Int(uint32_t(messages.size()));
    for (const StructMessage& m : messages) {
      Str(m.name);
      Caption(m.caption, "");
      if (V2())
        Int(uint32_t(m.systemIndex));
      // For a transaction the attributes and the output fields are not written, even when the
      // caller has set them.
      if (tables)
        Int(m.attributes);
      Fields(m.input, true);
      if (tables)
        Fields(m.output, false);
    }
  }

  uint32_t fFormat;
  std::string fOut;
};

// Types as the server numbers them.
enum : int {
  // These numbers go into the buffer unchanged as field types, so they cannot be renumbered
  // freely; 6 is not used here.
  kChar = 0,
  kInt = 1,
  kFixed = 2,
  kFloat = 3,
  kDate = 4,
  kTime = 5,
  kBits = 7,
  kBool = 8
};

// A small interface: two enumerations, SECURITIES, ORDERS, an order book and ORDER.
inline StructIface SampleIface() {
  StructIface iface;
  iface.name = "IFC_TEST";
  iface.caption = "Test market";
  iface.enums = {{"BUYSELL", 1, 0, {{"B", "Buy", "Buy order"}, {"S", "Sell", ""}}, "Direction"},
                 {"TSTATUS", 1, 3, {{" ", "Blank", ""}}, "Status"}};
  StructMessage secs{"SECURITIES", 1, {}, {}, "Securities"};
  // By position: type, size, decimals, attributes, enumeration, default, caption. LAST is thus a
  // kFixed of size 9 with 4 decimals and attributes 0x30.
  secs.output = {{"SECBOARD", kChar, 4, 0, 1, "", "", "Board"},
                 {"SECCODE", kChar, 12, 0, 1 | 2, "", "", "Code"},
                 {"DECIMALS", kInt, 1, 0, 0, "", "", "Decimals"},
                 {"LAST", kFixed, 9, 4, 0x30, "", "", "Last"}};
  StructMessage orders{"ORDERS", 1, {}, {}, "Orders"};
  orders.output = {{"ORDERNO", kInt, 10, 0, 1, "", "", "Order"},
                   {"ORDERTIME", kTime, 6},
                   {"BUYSELL", kChar, 1, 0, 0, "BUYSELL"},
                   {"SECCODE", kChar, 12, 0, 2},
                   {"PRICE", kFixed, 9, 4, 0x30},
                   {"QUANTITY", kInt, 10},
                   {"SETTLEDATE", kDate, 8},
                   {"FLAGS", kBits, 4},
                   {"ACTIVE", kBool, 1},
                   {"STATUS", kChar, 1, 0, 0, "TSTATUS"}};
  StructMessage book{"EXT_ORDERBOOK", 4, {}, {}, "Order book"};
  book.input = {{"SECCODE", kChar, 12}};
  book.output = {{"PRICE", kFixed, 9, 4, 1 | 0x30}, {"QUANTITY", kInt, 10}};
  StructMessage order{"ORDER", 0, {}, {}, "Order"};
  // The empty string holds the place of the enumeration, so that "CETS" lands in the default
  // value, which is written for input fields only.
  order.input = {{"SECBOARD", kChar, 4, 0, 0, "", "CETS"},
                 {"SECCODE", kChar, 12, 0, 2},
                 {"BUYSELL", kChar, 1, 0, 0, "BUYSELL"},
                 {"PRICE", kFixed, 9, 4, 0x30},
                 {"QUANTITY", kInt, 10},
                 {"CLIENTCODE", kChar, 12}};
  iface.tables = {secs, orders, book};
  iface.transactions = {order};
  return iface;
}

} // namespace tt_test
