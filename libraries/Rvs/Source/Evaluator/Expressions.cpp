#include "Expressions.h"

#include "ExpressionElements.h"

#include "Platform/Rtl/DateTime.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Token kinds below zero; any other kind is the code of a single character.
enum TokenKind : int {
  tkEnd = -1,
  tkIdentifier = -2,
  tkString = -3,
  tkInteger = -4,
  tkReal = -5,
  tkOperator = -6,
};

struct Lexeme {
  const char16_t* text;
  int length;
  TOperatorType type;
  int level;
};

// Tried in this order: longer symbols before their prefixes.
constexpr Lexeme kLexemes[] = {
    {u"<<", 2, zopShl, 7},         {u"SHL", 3, zopShl, 7},        {u">>", 2, zopShr, 7},
    {u"SHR", 3, zopShr, 7},        {u"<>", 2, zopUnequal, 1},     {u"!=", 2, zopUnequal, 1},
    {u"<=", 2, zopLessOrEqual, 1}, {u"<", 1, zopLess, 1},         {u">=", 2, zopGreaterOrEqual, 1},
    {u">", 1, zopGreater, 1},      {u"==", 2, zopEqual, 1},       {u"=", 1, zopEqual, 1},
    {u"+", 1, zopAdd, 3},          {u"-", 1, zopSub, 3},          {u"OR", 2, zopLogicalOr, 2},
    {u"||", 2, zopLogicalOr, 2},   {u"AND", 3, zopLogicalAnd, 2}, {u"&&", 2, zopLogicalAnd, 2},
    {u"|", 1, zopBitwiseOr, 6},    {u"&", 1, zopBitwiseAnd, 6},   {u"XOR", 3, zopBitwiseXor, 6},
    {u"*", 1, zopMul, 4},          {u"/", 1, zopDiv, 4},          {u"%", 1, zopMod, 4},
    {u"^", 1, zopPower, 5},        {u":=", 2, zopAssign, 0},
};
constexpr int kMaxLevel = 7;
// Formulas come from files and users: a tree deeper than this, or brackets nested deeper,
// is refused, because building, evaluating and releasing such a tree recurses once per
// level and would exhaust the stack.
constexpr int kMaxNesting = 256;

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Latin letters, "_" and the Cyrillic letters of the Russian alphabet without Й and й.
bool IsIdentifierStart(char16_t c) {
  if (c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
    return true;
  if (c == u'\u0401' || c == u'\u0451')
    return true;
  return c >= u'\u0410' && c <= u'\u044F' && c != u'\u0419' && c != u'\u0439';
}

bool IsIdentifierPart(char16_t c) {
  return IsIdentifierStart(c) || IsDigit(c) || c == u'.';
}

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool SameAsciiText(const char16_t* a, const char16_t* b, int length) {
  for (int i = 0; i < length; ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
      return false;
  return true;
}

[[noreturn]] void Raise(const QString& message) {
  throw EExpressionError(message);
}
[[noreturn]] void Raise(const char* pattern, const QString& argument) {
  throw EExpressionError(QString::fromUtf8(pattern).arg(argument));
}

class Parser {
 public:
  Parser(const QString& text, const ExpressionProviderPtr& provider, const FormatSettings& fs)
      : text_(text), begin_(reinterpret_cast<const char16_t*>(text.utf16())),
        size_(int(text.size())), provider_(provider), settings_(fs) {}

  ExpressionEvaluatorPtr ParseAll() {
    ExpressionEvaluatorPtr root = ParseLevel(0, true);
    if (Next() != tkEnd)
      Raise(QStringLiteral("Invalid expression:\r%1").arg(text_));
    return root;
  }

 private:
  char16_t At(int i) const { return i < size_ ? begin_[i] : u'\0'; }

  int Next() {
    tokenStart_ = position_;
    while (position_ < size_ && begin_[position_] == u' ')
      ++position_;
    int end = position_;
    if (position_ >= size_) {
      token_.clear();
      return kind_ = tkEnd;
    }
    const char16_t c = begin_[position_];
    if (IsIdentifierStart(c)) {
      while (end < size_ && IsIdentifierPart(begin_[end]))
        ++end;
      const int length = end - position_;
      kind_ = tkIdentifier;
      for (int i = 0; i < int(std::size(kLexemes)); ++i) {
        if (kLexemes[i].length == length &&
            SameAsciiText(kLexemes[i].text, begin_ + position_, length)) {
          kind_ = tkOperator;
          lexeme_ = i;
          break;
        }
      }
      return Take(end);
    }
    for (int i = 0; i < int(std::size(kLexemes)); ++i) {
      const Lexeme& l = kLexemes[i];
      if (position_ + l.length <= size_ &&
          std::char_traits<char16_t>::compare(l.text, begin_ + position_, l.length) == 0) {
        lexeme_ = i;
        kind_ = tkOperator;
        return Take(position_ + l.length);
      }
    }
    if (c == u'#' || c == u'\'')
      return ScanString();
    if (IsDigit(c)) {
      kind_ = tkInteger;
      while (IsDigit(At(end)))
        ++end;
      if (At(end) == u'.') {
        kind_ = tkReal;
        ++end;
        while (IsDigit(At(end)))
          ++end;
      }
      if (At(end) == u'E' || At(end) == u'e') {
        kind_ = tkReal;
        ++end;
        while (IsDigit(At(end)))
          ++end;
        if (At(end) == u'.') {
          ++end;
          while (IsDigit(At(end)))
            ++end;
        }
      }
      return Take(end);
    }
    kind_ = c;
    return Take(position_ + 1);
  }

  int Take(int end) {
    token_ = text_.mid(position_, end - position_);
    position_ = end;
    return kind_;
  }

  int ScanString() {
    QString value;
    int p = position_;
    for (;;) {
      const char16_t c = At(p);
      if (p < size_ && c == u'#') {
        const int digitsStart = ++p;
        while (IsDigit(At(p)))
          ++p;
        const QString digits = text_.mid(digitsStart, p - digitsStart);
        bool ok = false;
        const int code = digits.toInt(&ok);
        if (!ok || code < 0 || code > 254)
          Raise(QStringLiteral("Invalid character code in line:\r%1").arg(digits));
        value.append(QChar(char16_t(code)));
      } else if (p < size_ && c == u'\'') {
        ++p;
        for (;;) {
          if (p >= size_)
            Raise(QStringLiteral("Unterminated string literal"));
          if (begin_[p] == u'\'')
            break;
          value.append(QChar(begin_[p++]));
        }
        ++p; // the closing quote
        // A quote right after it is a doubled quote: one quote, and it opens the next part.
        if (At(p) == u'\'' && p < size_)
          value.append(QChar(u'\''));
      } else {
        break;
      }
    }
    position_ = p;
    token_ = value;
    return kind_ = tkString;
  }

  void PushBack() { position_ = tokenStart_; }

  // Level L: operands of level L + 1 joined left to right by operators of level L.
  ExpressionEvaluatorPtr ParseLevel(int level, bool unaryAllowed) {
    if (level > kMaxLevel)
      return ParsePrimary(unaryAllowed);
    ExpressionEvaluatorPtr left = ParseLevel(level + 1, unaryAllowed);
    for (;;) {
      const int leftDepth = depth_;
      if (Next() != tkOperator || kLexemes[lexeme_].level != level) {
        PushBack();
        return left;
      }
      const TOperatorType type = kLexemes[lexeme_].type;
      const QString operatorText = token_;
      ExpressionEvaluatorPtr right = ParseLevel(level + 1, false);
      if (!right)
        Raise("Missing argument for \"%1\"", operatorText);
      SetDepth(std::max(leftDepth, depth_) + 1);
      left = MakeInterface<TExpressionOperator>(type, left, right);
    }
  }

  // Depth of the element that the last parse function returned.
  void SetDepth(int depth) {
    if (depth > kMaxNesting)
      Raise(QStringLiteral("Invalid expression:\r%1").arg(text_));
    depth_ = depth;
  }

  ExpressionEvaluatorPtr ParsePrimary(bool unaryAllowed) {
    if (++nesting_ > kMaxNesting)
      Raise(QStringLiteral("Invalid expression:\r%1").arg(text_));
    ExpressionEvaluatorPtr element = ParseOperand(unaryAllowed);
    --nesting_;
    return element;
  }

  ExpressionEvaluatorPtr ParseOperand(bool unaryAllowed) {
    depth_ = 1; // leaves; the composite cases below set their own depth
    switch (Next()) {
    case tkEnd:
      return nullptr;
    case tkOperator: {
      const TOperatorType type = kLexemes[lexeme_].type;
      if (!unaryAllowed || (type != zopAdd && type != zopSub))
        Raise("Illegal unary \"%1\" usage", token_);
      const QString sign = token_;
      // A sign covers the whole additive expression that follows it.
      ExpressionEvaluatorPtr operand = ParseLevel(3, false);
      if (!operand)
        Raise("Missing argument for \"%1\"", sign);
      if (type == zopAdd)
        return operand;
      SetDepth(depth_ + 1);
      return MakeInterface<TExpressionOperator>(
          zopSub, MakeInterface<TExpressionConstant>(Variant(0)), operand);
    }
    case tkIdentifier:
      if (token_.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0)
        return ParseNot();
      return ParseName(token_, true);
    case u'!':
      return ParseNot();
    case tkString:
      return MakeInterface<TExpressionConstant>(Variant(token_));
    case tkInteger: {
      bool ok = false;
      const int value = token_.toInt(&ok);
      if (!ok)
        Raise("Invalid number format \"%1\"", token_);
      return MakeInterface<TExpressionConstant>(Variant(value));
    }
    case tkReal: {
      // Formulas are stored in files and read on any machine: a real literal always has a
      // point as its decimal separator.
      const QByteArray latin = token_.toLatin1();
      double value = 0;
      const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(),
                                          value, std::chars_format::general);
      if (result.ec != std::errc() || result.ptr != latin.constData() + latin.size()) {
        // The message shows the literal as the user's locale would read it.
        QString shown = token_;
        shown.replace(u'.', settings_.DecimalSeparator);
        Raise("Invalid number format \"%1\"", shown);
      }
      return MakeInterface<TExpressionConstant>(Variant(value));
    }
    case u'(': {
      ExpressionEvaluatorPtr inner = ParseLevel(0, true);
      if (Next() != u')')
        Raise("Missing closing bracket \"%1\"", QStringLiteral(")"));
      return inner;
    }
    case u'[': {
      if (Next() != tkIdentifier)
        Raise("Invalid bracket \"%1\" usage", QStringLiteral("["));
      ExpressionEvaluatorPtr variable = ParseName(token_, false);
      if (Next() != u']')
        Raise("Missing closing bracket \"%1\"", QStringLiteral("]"));
      return variable;
    }
    case u'{':
      return ParseDateTime();
    default:
      Raise("Unsupported symbol \"%1\"", token_);
    }
  }

  ExpressionEvaluatorPtr ParseNot() {
    const QString written = token_;
    ExpressionEvaluatorPtr operand = ParsePrimary(false);
    if (!operand)
      Raise("Missing argument for \"%1\"", written);
    SetDepth(depth_ + 1);
    const QString name = QStringLiteral("NOT");
    for (const ExpressionLibraryPtr& library : RegisteredExpressionLibraries()) {
      int index = -1;
      if (library->Contains(name, index)) {
        auto function = MakeInterface<TExpressionFunction>(name, library, index);
        function->Arguments().Add(operand);
        return function;
      }
    }
    Raise("Unknown function or variable \"%1\"", written);
  }

  ExpressionEvaluatorPtr ParseName(const QString& written, bool functionsAllowed) {
    const QString name = written.toUpper();
    int index = -1;
    if (functionsAllowed) {
      for (const ExpressionLibraryPtr& library : RegisteredExpressionLibraries()) {
        if (library->Contains(name, index)) {
          auto function = MakeInterface<TExpressionFunction>(name, library, index);
          ParseArguments(*function);
          return function;
        }
      }
    }
    if (provider_ && provider_->Contains(name, index))
      return MakeInterface<TExpressionVariable>(name, provider_, index);
    Raise("Unknown function or variable \"%1\"", written);
  }

  // Arguments in parentheses; the comma between them may be left out.
  void ParseArguments(TExpressionFunction& function) {
    if (Next() != u'(') {
      PushBack();
      return;
    }
    int deepest = 0;
    for (;;) {
      const int kind = Next();
      if (kind == u')') {
        SetDepth(deepest + 1);
        return;
      }
      if (kind == tkEnd)
        break;
      if (kind == u',') {
        if (function.Arguments().Count() == 0)
          Raise("Missing argument for \"%1\"", function.Name());
      } else {
        PushBack();
      }
      ExpressionEvaluatorPtr argument = ParseLevel(0, true);
      if (argument) {
        deepest = std::max(deepest, depth_);
        function.Arguments().Add(argument);
      }
    }
    Raise("Missing closing bracket \"%1\"", QStringLiteral(")"));
  }

  // "{" tokens "}": the token texts joined without the spaces between them.
  ExpressionEvaluatorPtr ParseDateTime() {
    QString joined;
    for (;;) {
      const int kind = Next();
      if (kind == tkEnd)
        Raise("Missing closing bracket \"%1\"", QStringLiteral("}"));
      if (kind == u'}')
        break;
      joined += token_;
    }
    TDateTime value;
    if (!TryStrToDateTime(joined, value, settings_))
      Raise("Invalid date/time format \"%1\"", joined);
    return MakeInterface<TExpressionConstant>(Variant(value));
  }

  const QString& text_;
  const char16_t* begin_;
  int size_;
  const ExpressionProviderPtr& provider_;
  const FormatSettings& settings_;

  int position_ = 0;
  int tokenStart_ = 0;
  int kind_ = tkEnd;
  int lexeme_ = -1;
  QString token_;
  int depth_ = 0;
  int nesting_ = 0;
};

std::vector<ExpressionLibraryPtr>& Registry() {
  static std::vector<ExpressionLibraryPtr> registry;
  return registry;
}

QString TrimControls(const QString& value) {
  qsizetype begin = 0;
  qsizetype end = value.size();
  while (begin < end && value.at(begin).unicode() <= 32)
    ++begin;
  while (end > begin && value.at(end - 1).unicode() <= 32)
    --end;
  return value.mid(begin, end - begin);
}

} // namespace

TExpressionParser::TExpressionParser(const FormatSettings& settings) : settings_(settings) {}

void TExpressionParser::SetExpression(const QString& value) {
  const QString trimmed = TrimControls(value);
  if (trimmed == expression_)
    return;
  expression_ = trimmed;
  root_ = nullptr;
  status_ = expression_.isEmpty() ? psEmpty : psParse;
}

void TExpressionParser::SetProvider(const ExpressionProviderPtr& value) {
  if (!(value == provider_))
    provider_ = value;
}

ExpressionEvaluatorPtr TExpressionParser::Parse() {
  if (status_ == psParse) {
    Parser parser(expression_, provider_, settings_);
    root_ = parser.ParseAll();
    status_ = psReady;
  }
  return root_;
}

ExpressionParserPtr CoExpressionParser::Create(const FormatSettings& settings) {
  return ExpressionParserPtr(MakeInterface<TExpressionParser>(settings));
}

void RegisterExpressionLibrary(const ExpressionLibraryPtr& library) {
  Registry().push_back(library);
}

const std::vector<ExpressionLibraryPtr>& RegisteredExpressionLibraries() {
  return Registry();
}

QString ExpressionStringLiteral(const QString& text) {
  QString literal;
  literal.reserve(text.size() + 2);
  bool quoted = false;
  for (const QChar c : text) {
    if (c.unicode() < 32) {
      if (quoted)
        literal += u'\'';
      quoted = false;
      literal += u'#';
      literal += QString::number(c.unicode());
      continue;
    }
    if (!quoted)
      literal += u'\'';
    quoted = true;
    literal += c;
    if (c == u'\'')
      literal += u'\'';
  }
  if (quoted)
    literal += u'\'';
  if (literal.isEmpty())
    literal = QStringLiteral("''");
  return literal;
}
