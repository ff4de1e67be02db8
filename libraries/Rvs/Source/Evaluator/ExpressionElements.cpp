/*
 * Computes a parsed formula by walking its tree: an operator evaluates both operands before
 * combining them, and a function has its arguments checked before its library computes the result.
 * Position travels down the same tree, hands a context to the providers and drops the values that
 * variables have cached, so it must run before values are read for a new context. Wrong operand
 * types and circular references surface as EExpressionError, while an operand of an unsupported
 * type makes an operator return an empty Variant.
 */
#include "ExpressionElements.h"

#include "Fixed.h"

#include "Platform/Rtl/SameText.h"

#include <cmath>

namespace {

// Decides whether an operator works on a type at all. The empty type is not listed, so one empty
// operand gives an empty result before the type errors further down can be raised.
bool IsOperable(TVarType t) {
  switch (t) {
  case varNull:
  case varSmallint:
  case varInteger:
  case varSingle:
  case varDouble:
  case varCurrency:
  case varDate:
  case varOleStr:
  case varBoolean:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
  case varString:
  case varUString:
    return true;
  default:
    return VarTypeIsFixed(t);
  }
}

// The byte type is not among the integers of the bitwise operators.
bool IsBitwiseInteger(TVarType t) {
  switch (t) {
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varWord:
  case varLongWord:
  case varInt64:
    return true;
  default:
    return false;
  }
}

// Types allowed on both sides of + and - when either side is a date. Currency, byte, text, boolean
// and Null are left out, so a date plus a currency amount raises.
bool IsDateArithmetic(TVarType t) {
  switch (t) {
  case varSmallint:
  case varInteger:
  case varSingle:
  case varDouble:
  case varDate:
  case varShortInt:
  case varWord:
  case varLongWord:
  case varInt64:
    return true;
  default:
    return false;
  }
}

// The value that stands in for a Null beside an operand of type `other`.
void SubstituteNull(Variant& value, TVarType other) {
  // The replacement is chosen so that the operator has a comparable neutral value: Null < 5
  // becomes 0 < 5 and is true, and Null beside a text becomes the empty text.
  switch (other) {
  case varSmallint:
  case varInteger:
  case varSingle:
  case varDouble:
  case varCurrency:
  case varDate:
  case varShortInt:
  case varWord:
  case varLongWord:
  case varInt64:
    value = Variant(static_cast<unsigned char>(0));
    return;
  case varOleStr:
  case varString:
  case varUString:
    value = Variant(QString());
    return;
  case varBoolean:
    value = Variant(false);
    return;
  default:
    if (VarTypeIsFixed(other))
      value = Variant(static_cast<unsigned char>(0));
    return;
  }
}

[[noreturn]] void RaiseExpression(const char* message) {
  throw EExpressionError(QString::fromUtf8(message));
}

// The being-evaluated mark of a variable, removed on every exit.
class EvaluatingMark {
 public:
  explicit EvaluatingMark(uint8_t& flags, uint8_t bit) : fFlags(flags), fBit(bit) {
    fFlags |= fBit;
  }
  // Clears this one bit only, so a kCached bit set during the evaluation survives.
  ~EvaluatingMark() { fFlags &= uint8_t(~fBit); }
  EvaluatingMark(const EvaluatingMark&) = delete;
  EvaluatingMark& operator=(const EvaluatingMark&) = delete;

 private:
  uint8_t& fFlags;
  uint8_t fBit;
};

} // namespace

TExpressionVariable::TExpressionVariable(QString name, ExpressionProviderPtr provider, int index)
    : fIndex(index), fName(std::move(name)), fProvider(std::move(provider)) {}

bool TExpressionVariable::Contains(const QString& name) {
  return SameIdentifier(name, fName);
}

Variant TExpressionVariable::Get_Value() {
  if (!fProvider)
    return Variant();
  // The provider may evaluate something that leads back to this same variable. The mark set below
  // turns that recursion into an error instead of an endless descent.
  if (fFlags & kEvaluating)
    throw EExpressionError(QStringLiteral("Circular reference for %1 detected").arg(fName));
  EvaluatingMark mark(fFlags, kEvaluating);
  if (!(fFlags & kCached)) {
    fCached = fProvider->Evaluate(fIndex);
    // Set only after Evaluate has returned: if it throws, nothing counts as cached and the next
    // read asks the provider again.
    fFlags |= kCached;
  }
  return fCached;
}

void TExpressionVariable::Position(void* context) {
  // Leaves the evaluating bit alone, because it belongs to a Get_Value that may still be running.
  fFlags &= uint8_t(~kCached);
  if (fProvider)
    fProvider->SetContext(context);
}

TExpressionFunction::TExpressionFunction(QString name, const ExpressionLibraryPtr& library,
                                         int index)
    : TExpressionVariable(std::move(name), library, index), fLibrary(library.get()) {}

// Compares the name with what the arguments refer to, not with the function's own name.
bool TExpressionFunction::Contains(const QString& name) {
  for (int i = 0; i < fArguments.Count(); ++i)
    if (fArguments[i]->Contains(name))
      return true;
  return false;
}

Variant TExpressionFunction::Get_Value() {
  if (!fLibrary)
    return TExpressionVariable::Get_Value();
  fArguments.Forget();
  // This check has to come first: the libraries' Evaluate methods read arguments by position and
  // rely on their number and types having been accepted.
  if (!fLibrary->CheckArguments(fIndex, &fArguments))
    throw EExpressionError(QStringLiteral("Invalid arguments for function \"%1\"").arg(fName));
  return fLibrary->Evaluate(fIndex, &fArguments);
}

void TExpressionFunction::Position(void* context) {
  TExpressionVariable::Position(context);
  for (int i = 0; i < fArguments.Count(); ++i)
    fArguments[i]->Position(context);
}

TExpressionOperator::TExpressionOperator(TOperatorType type, ExpressionEvaluatorPtr left,
                                         ExpressionEvaluatorPtr right)
    : fType(type), fLeft(std::move(left)), fRight(std::move(right)) {}

bool TExpressionOperator::Contains(const QString& name) {
  return (fLeft && fLeft->Contains(name)) || (fRight && fRight->Contains(name));
}

void TExpressionOperator::Position(void* context) {
  if (fLeft)
    fLeft->Position(context);
  if (fRight)
    fRight->Position(context);
}

Variant TExpressionOperator::Get_Value() {
  // Both operands are always evaluated: OR and AND do not short-circuit.
  Variant left = fLeft ? fLeft->Get_Value() : Variant();
  Variant right = fRight ? fRight->Get_Value() : Variant();
  const TVarType tl = left.VarType();
  const TVarType tr = right.VarType();
  if (!IsOperable(tl) || !IsOperable(tr))
    return Variant();
  // The checks below see the types before the substitution.
  if (tl == varNull && tr != varNull)
    SubstituteNull(left, tr);
  else if (tr == varNull && tl != varNull)
    SubstituteNull(right, tl);

  switch (fType) {
  case zopLess:
    return Variant(left < right);
  case zopLessOrEqual:
    return Variant(left <= right);
  case zopGreater:
    return Variant(left > right);
  case zopGreaterOrEqual:
    return Variant(left >= right);
  case zopEqual:
    return Variant(left == right);
  case zopUnequal:
    return Variant(left != right);
  case zopLogicalOr:
  case zopLogicalAnd: {
    // Null OR True raises here, although the Null has already been replaced by False.
    if (tl != varBoolean || tr != varBoolean)
      RaiseExpression("Illegal arguments for boolean operation");
    const bool a = left.AsBoolean();
    const bool b = right.AsBoolean();
    return Variant(fType == zopLogicalOr ? (a || b) : (a && b));
  }
  case zopAdd:
  case zopSub:
    if (tl == varDate || tr == varDate) {
      // A Null beside a date is refused too, since varNull is not in the list; the comparisons
      // above accept the same pair and treat the Null as 0.
      if (!IsDateArithmetic(tl) || !IsDateArithmetic(tr))
        RaiseExpression("Illegal arguments for date/time operation");
      // A date is a count of days with the time as its fraction, so adding 1.5 moves it 36 hours
      // on. The result is typed as a date even when one date is subtracted from another.
      const double a = left.AsDouble();
      const double b = right.AsDouble();
      return Variant(TDateTime(fType == zopAdd ? a + b : a - b));
    }
    return fType == zopAdd ? left + right : left - right;
  case zopMul:
  case zopDiv:
  case zopMod:
  case zopPower:
    if (tl == varDate || tr == varDate)
      RaiseExpression("Illegal arguments for date/time operation");
    switch (fType) {
    case zopMul:
      return left * right;
    case zopDiv:
      return left / right;
    case zopMod:
      return VarMod(left, right);
    default:
      // Only zopPower is left for this branch. It works in doubles, so integer operands give a
      // floating result as well.
      return Variant(std::pow(left.AsDouble(), right.AsDouble()));
    }
  case zopBitwiseOr:
  case zopBitwiseAnd:
  case zopBitwiseXor:
  case zopShl:
  case zopShr: {
    if (!IsBitwiseInteger(tl) || !IsBitwiseInteger(tr))
      RaiseExpression("Illegal arguments for bitwize operation");
    // Both operands are taken as 32-bit integers (the low 32 bits of wider values).
    const uint32_t a = static_cast<uint32_t>(left.AsInt64());
    const uint32_t b = static_cast<uint32_t>(right.AsInt64());
    uint32_t r = 0;
    switch (fType) {
    case zopBitwiseOr:
      r = a | b;
      break;
    case zopBitwiseAnd:
      r = a & b;
      break;
    case zopBitwiseXor:
      r = a ^ b;
      break;
    case zopShl:
      // Only the low five bits of the count matter, so a shift by 33 shifts by 1. Without the
      // mask, a count of 32 or more would be undefined behaviour in C++.
      r = a << (b & 31);
      break;
    default:
      r = a >> (b & 31); // logical: zero bits come in
      break;
    }
    // Bit 31 becomes the sign, so shifting 1 left by 31 gives -2147483648.
    return Variant(static_cast<int>(static_cast<int32_t>(r)));
  }
  case zopAssign:
    // The left operand exists here: a missing one yields an empty Variant, which has already ended
    // the method at the IsOperable test.
    fLeft->Set_Value(right);
    return right;
  }
  return Variant();
}
