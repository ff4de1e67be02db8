/*
 * Turns formula text into a tree of evaluator elements by recursive descent, reading one token at
 * a time with a single step of push-back. SetExpression stores the trimmed text and drops the old
 * tree; Parse then builds the new one on demand and keeps it. Names are resolved while the tree is
 * built, against a process-wide list of libraries first and the parser's provider second, so
 * libraries have to be registered before Parse runs. Errors the parser detects are thrown as
 * EExpressionError. ExpressionStringLiteral goes the other way and writes a string as a literal
 * that the scanner reads back.
 */
#include "Expressions.h"

#include "ExpressionElements.h"

#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/SameText.h"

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

// A higher level binds tighter. Comparisons (1) are looser than AND and OR (2), so "a = 1 AND b =
// 2" groups as "(a = (1 AND b)) = 2" unless brackets say otherwise.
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
// Has to equal the highest level in kLexemes: ParseLevel goes no deeper, so an operator with a
// greater level would never be accepted between operands.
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
  // These two letters lie outside the contiguous Cyrillic range tested below.
  if (c == u'\u0401' || c == u'\u0451')
    return true;
  return c >= u'\u0410' && c <= u'\u044F' && c != u'\u0419' && c != u'\u0439';
}

// The point counts as part of a name, so "Orders.Total" is one identifier, looked up as a whole.
bool IsIdentifierPart(char16_t c) {
  return IsIdentifierStart(c) || IsDigit(c) || c == u'.';
}

// The noreturn mark lets the parse functions end in a Raise without returning a value.
[[noreturn]] void Raise(const QString& message) {
  throw EExpressionError(message);
}
[[noreturn]] void Raise(const char* pattern, const QString& argument) {
  throw EExpressionError(QString::fromUtf8(pattern).arg(argument));
}

// Good for one ParseAll call: the position and counters are not reset, and a throw leaves fNesting
// raised.
class Parser {
 public:
  Parser(const QString& text, const ExpressionProviderPtr& provider, const FormatSettings& fs)
      : fText(text), fBegin(reinterpret_cast<const char16_t*>(text.utf16())),
        fSize(int(text.size())), fProvider(provider), fSettings(fs) {}

  ExpressionEvaluatorPtr ParseAll() {
    ExpressionEvaluatorPtr root = ParseLevel(0, true);
    // Text left over after a complete expression is an error: "1 2" parses as 1 and then fails
    // here.
    if (Next() != tkEnd)
      Raise(QStringLiteral("Invalid expression:\r%1").arg(fText));
    return root;
  }

 private:
  // Reading past the end gives a zero character, which is no digit, point or quote, so the
  // look-ahead loops stop without their own bounds test.
  char16_t At(int i) const { return i < fSize ? fBegin[i] : u'\0'; }

  // Reads the next token into fKind and fToken, and for an operator its kLexemes index into
  // fLexeme. Only the plain space separates tokens; a tab or line break inside the text becomes a
  // one-character token of its own.
  int Next() {
    fTokenStart = fPosition;
    while (fPosition < fSize && fBegin[fPosition] == u' ')
      ++fPosition;
    int end = fPosition;
    if (fPosition >= fSize) {
      fToken.clear();
      return fKind = tkEnd;
    }
    const char16_t c = fBegin[fPosition];
    if (IsIdentifierStart(c)) {
      while (end < fSize && IsIdentifierPart(fBegin[end]))
        ++end;
      const int length = end - fPosition;
      fKind = tkIdentifier;
      for (int i = 0; i < int(std::size(kLexemes)); ++i) {
        // Comparing the length first makes word operators match whole words only: "ORDER" stays an
        // identifier although it starts with "OR".
        if (kLexemes[i].length == length &&
            SameIdentifier(QStringView(kLexemes[i].text, length),
                           QStringView(fBegin + fPosition, length))) {
          fKind = tkOperator;
          fLexeme = i;
          break;
        }
      }
      return Take(end);
    }
    for (int i = 0; i < int(std::size(kLexemes)); ++i) {
      const Lexeme& l = kLexemes[i];
      if (fPosition + l.length <= fSize &&
          std::char_traits<char16_t>::compare(l.text, fBegin + fPosition, l.length) == 0) {
        fLexeme = i;
        fKind = tkOperator;
        return Take(fPosition + l.length);
      }
    }
    if (c == u'#' || c == u'\'')
      return ScanString();
    if (IsDigit(c)) {
      fKind = tkInteger;
      while (IsDigit(At(end)))
        ++end;
      if (At(end) == u'.') {
        fKind = tkReal;
        ++end;
        while (IsDigit(At(end)))
          ++end;
      }
      if (At(end) == u'E' || At(end) == u'e') {
        fKind = tkReal;
        ++end;
        while (IsDigit(At(end)))
          ++end;
        // A fraction after the exponent is taken into the token so that the literal is refused as
        // a whole: for "2E3.5" the conversion in ParseOperand stops before ".5" and raises.
        if (At(end) == u'.') {
          ++end;
          while (IsDigit(At(end)))
            ++end;
        }
      }
      return Take(end);
    }
    fKind = c;
    return Take(fPosition + 1);
  }

  int Take(int end) {
    fToken = fText.mid(fPosition, end - fPosition);
    fPosition = end;
    return fKind;
  }

  // Joins adjacent quoted parts and #codes into one string token, so 'a'#10'b' is three
  // characters. In 'it''s' the first part gives "it", the doubled quote adds one quote and opens
  // the second part, which adds "s". A space outside the quotes ends the literal.
  int ScanString() {
    QString value;
    int p = fPosition;
    for (;;) {
      const char16_t c = At(p);
      if (p < fSize && c == u'#') {
        const int digitsStart = ++p;
        while (IsDigit(At(p)))
          ++p;
        const QString digits = fText.mid(digitsStart, p - digitsStart);
        bool ok = false;
        const int code = digits.toInt(&ok);
        // A "#" without digits, or with a number too large for int, also ends up here, because
        // toInt reports failure.
        if (!ok || code < 0 || code > 254)
          Raise(QStringLiteral("Invalid character code in line:\r%1").arg(digits));
        value.append(QChar(char16_t(code)));
      } else if (p < fSize && c == u'\'') {
        ++p;
        for (;;) {
          if (p >= fSize)
            Raise(QStringLiteral("Unterminated string literal"));
          if (fBegin[p] == u'\'')
            break;
          value.append(QChar(fBegin[p++]));
        }
        ++p; // the closing quote
        // A quote right after it is a doubled quote: one quote, and it opens the next part.
        if (At(p) == u'\'' && p < fSize)
          value.append(QChar(u'\''));
      } else {
        break;
      }
    }
    fPosition = p;
    fToken = value;
    return fKind = tkString;
  }

  // Rewinds the position only; fKind, fToken and fLexeme keep the values of the token pushed back.
  // Works for the latest token alone, since Next overwrites fTokenStart.
  void PushBack() { fPosition = fTokenStart; }

  // Level L: operands of level L + 1 joined left to right by operators of level L.
  ExpressionEvaluatorPtr ParseLevel(int level, bool unaryAllowed) {
    if (level > kMaxLevel)
      return ParsePrimary(unaryAllowed);
    ExpressionEvaluatorPtr left = ParseLevel(level + 1, unaryAllowed);
    for (;;) {
      // Saved now because parsing the right operand overwrites fDepth.
      const int leftDepth = fDepth;
      // An operator of another level is left for an enclosing ParseLevel call; this is also how
      // the end of the text or a closing bracket ends the chain.
      if (Next() != tkOperator || kLexemes[fLexeme].level != level) {
        PushBack();
        return left;
      }
      const TOperatorType type = kLexemes[fLexeme].type;
      const QString operatorText = fToken;
      // Taking the right operand one level up makes operators of equal level group to the left: "8
      // - 3 - 2" is "(8 - 3) - 2". Passing false refuses a sign here, so "2 * -3" has to be
      // written "2 * (-3)".
      ExpressionEvaluatorPtr right = ParseLevel(level + 1, false);
      if (!right)
        Raise("Missing argument for \"%1\"", operatorText);
      // A left-grouped chain grows by one level per operator, so a plain sum of 256 literals just
      // fits and one of 257 is refused.
      SetDepth(std::max(leftDepth, fDepth) + 1);
      left = MakeInterface<TExpressionOperator>(type, left, right);
    }
  }

  // Depth of the element that the last parse function returned.
  void SetDepth(int depth) {
    if (depth > kMaxNesting)
      Raise(QStringLiteral("Invalid expression:\r%1").arg(fText));
    fDepth = depth;
  }

  ExpressionEvaluatorPtr ParsePrimary(bool unaryAllowed) {
    // Counts the operands still being parsed, which fDepth can't show: "((1))" builds a tree of
    // depth 1 but reaches a nesting of 3. The check comes before the recursion, so the stack stays
    // bounded while reading.
    if (++fNesting > kMaxNesting)
      Raise(QStringLiteral("Invalid expression:\r%1").arg(fText));
    ExpressionEvaluatorPtr element = ParseOperand(unaryAllowed);
    --fNesting;
    return element;
  }

  ExpressionEvaluatorPtr ParseOperand(bool unaryAllowed) {
    fDepth = 1; // leaves; the composite cases below set their own depth
    switch (Next()) {
    case tkEnd:
      // Null means that the text ended where an operand was expected; callers turn it into an
      // error that fits their construct.
      return nullptr;
    case tkOperator: {
      const TOperatorType type = kLexemes[fLexeme].type;
      if (!unaryAllowed || (type != zopAdd && type != zopSub))
        Raise("Illegal unary \"%1\" usage", fToken);
      const QString sign = fToken;
      // A sign covers the whole additive expression that follows it.
      ExpressionEvaluatorPtr operand = ParseLevel(3, false);
      if (!operand)
        Raise("Missing argument for \"%1\"", sign);
      if (type == zopAdd)
        return operand;
      // Negation is stored as a subtraction from zero, which adds one level. With the rule above,
      // "-2 + 5" becomes "0 - (2 + 5)", that is -7.
      SetDepth(fDepth + 1);
      return MakeInterface<TExpressionOperator>(
          zopSub, MakeInterface<TExpressionConstant>(Variant(0)), operand);
    }
    case tkIdentifier:
      if (fToken.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0)
        return ParseNot();
      return ParseName(fToken, true);
    case u'!':
      return ParseNot();
    case tkString:
      return MakeInterface<TExpressionConstant>(Variant(fToken));
    case tkInteger: {
      bool ok = false;
      // A whole number beyond the int range is refused, not widened to a real. The sign is a
      // separate token, so "-2147483648" fails as well.
      const int value = fToken.toInt(&ok);
      if (!ok)
        Raise("Invalid number format \"%1\"", fToken);
      return MakeInterface<TExpressionConstant>(Variant(value));
    }
    case tkReal: {
      // Formulas are stored in files and read on any machine: a real literal always has a
      // point as its decimal separator.
      const QByteArray latin = fToken.toLatin1();
      double value = 0;
      const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(),
                                          value, std::chars_format::general);
      // Both tests are needed: from_chars succeeds on a valid beginning, and only the end pointer
      // shows that the whole token was used.
      if (result.ec != std::errc() || result.ptr != latin.constData() + latin.size()) {
        // The message shows the literal as the user's locale would read it.
        QString shown = fToken;
        shown.replace(u'.', fSettings.DecimalSeparator);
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
      // Skipping the libraries here lets "[Name]" reach a variable whose name is also that of a
      // function.
      ExpressionEvaluatorPtr variable = ParseName(fToken, false);
      if (Next() != u']')
        Raise("Missing closing bracket \"%1\"", QStringLiteral("]"));
      return variable;
    }
    case u'{':
      return ParseDateTime();
    default:
      Raise("Unsupported symbol \"%1\"", fToken);
    }
  }

  // Serves both "NOT" and "!". It takes a single operand, so "NOT a = b" groups as "(NOT a) = b".
  // The result is an ordinary call of the first registered function named NOT; without one, the
  // operator is reported as unknown.
  ExpressionEvaluatorPtr ParseNot() {
    const QString written = fToken;
    ExpressionEvaluatorPtr operand = ParsePrimary(false);
    if (!operand)
      Raise("Missing argument for \"%1\"", written);
    SetDepth(fDepth + 1);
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

  // The argument may be a reference to fToken, which changes with the next token read, so the
  // upper-case copy is made first and used for the elements.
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
    if (fProvider && fProvider->Contains(name, index))
      return MakeInterface<TExpressionVariable>(name, fProvider, index);
    Raise("Unknown function or variable \"%1\"", written);
  }

  // Arguments in parentheses; the comma between them may be left out.
  void ParseArguments(TExpressionFunction& function) {
    // No bracket means a call without arguments, as for a constant; fDepth is then still the 1 set
    // by ParseOperand.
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
      // Without a comma, an argument runs as far as it can: "f(1 2)" has two arguments, but "f(1
      // -2)" has one, the difference. The number of arguments is not checked here.
      ExpressionEvaluatorPtr argument = ParseLevel(0, true);
      if (argument) {
        deepest = std::max(deepest, fDepth);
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
      joined += fToken;
    }
    TDateTime value;
    // Unlike real literals, dates are read with the caller's settings, so the accepted form
    // depends on them.
    if (!TryStrToDateTime(joined, value, fSettings))
      Raise("Invalid date/time format \"%1\"", joined);
    return MakeInterface<TExpressionConstant>(Variant(value));
  }

  // The references and fBegin point into the caller's objects, which have to outlive the parser
  // and stay unchanged while it runs.
  const QString& fText;
  const char16_t* fBegin;
  int fSize;
  const ExpressionProviderPtr& fProvider;
  const FormatSettings& fSettings;

  int fPosition = 0;
  int fTokenStart = 0;
  int fKind = tkEnd;
  int fLexeme = -1;
  QString fToken;
  int fDepth = 0;
  int fNesting = 0;
};

std::vector<ExpressionLibraryPtr>& Registry() {
  // Created on first use, so a library can be registered even from another file's static
  // initialiser.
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

TExpressionParser::TExpressionParser(const FormatSettings& settings) : fSettings(settings) {}

void TExpressionParser::SetExpression(const QString& value) {
  const QString trimmed = TrimControls(value);
  // Setting the same text again keeps the tree already built.
  if (trimmed == fExpression)
    return;
  fExpression = trimmed;
  fRoot = nullptr;
  fStatus = fExpression.isEmpty() ? psEmpty : psParse;
}

void TExpressionParser::SetProvider(const ExpressionProviderPtr& value) {
  // Leaves fRoot and fStatus alone: a tree already built stays as it is, and the new provider is
  // used at the next actual parse.
  if (!(value == fProvider))
    fProvider = value;
}

// If parsing throws, fStatus stays psParse, so the next call parses again and raises the same kind
// of error instead of returning a stale tree. After a blank expression the result is null.
ExpressionEvaluatorPtr TExpressionParser::Parse() {
  if (fStatus == psParse) {
    Parser parser(fExpression, fProvider, fSettings);
    fRoot = parser.ParseAll();
    fStatus = psReady;
  }
  return fRoot;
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

// Switches between quoted runs and #codes, with `quoted` telling whether a run is open. A line
// feed between a and b gives 'a'#10'b'; the quote reopened after the code also keeps a following
// digit from joining the number.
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
  // Empty text would otherwise produce no token at all.
  if (literal.isEmpty())
    literal = QStringLiteral("''");
  return literal;
}
