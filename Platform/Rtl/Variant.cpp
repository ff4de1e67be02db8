/*
 * Implements a tagged value: fType names the kind, a union holds the payload and fOwns says
 * whether that payload must be released. Conversions go through VarAsType, which asks custom
 * handlers first and otherwise applies the built-in rules; the accessors and typed array writes
 * rely on it. Comparison and arithmetic settle Null, custom kinds and Empty before they reduce
 * operands to Num and compute in 128-bit integers or floating point. Arrays are reference-counted
 * blocks, shared between copies and duplicated before a write. A custom kind has to be registered
 * before values of it are made.
 */
#include "Variant.h"

#include "DateTime.h"
#include "Format.h"
#include "Win1251Text.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using Int128 = __int128;

// The limits are 128-bit because no 64-bit type holds both the Int64 and the UInt64 range; range
// tests are made in this wider type, where neither sign nor size is lost.
constexpr Int128 kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
constexpr Int128 kInt64Min = INT64_MIN, kInt64Max = INT64_MAX;
constexpr Int128 kUInt64Max = UINT64_MAX;

QString Text(const char* latin1) {
  return QString::fromLatin1(latin1);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Errors

void VarCastError() {
  throw EVariantTypeCastError(Text("Invalid variant type conversion"));
}

void VarCastError(TVarType from, TVarType to) {
  throw EVariantTypeCastError(
      QStringLiteral("Could not convert variant of type (%1) into type (%2)")
          .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

void VarInvalidOp() {
  throw EVariantInvalidOpError(Text("Invalid variant operation"));
}

void VarOverflowError(TVarType from, TVarType to) {
  throw EVariantOverflowError(
      QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
          .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

namespace {

[[noreturn]] void VarOverflow() {
  throw EVariantOverflowError(Text("Variant overflow"));
}
[[noreturn]] void VarNotArray() {
  throw EVariantArrayError(Text("Variant is not an array"));
}
[[noreturn]] void VarArrayBounds() {
  throw EVariantArrayError(Text("Variant or safe array index out of bounds"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Arrays

struct VarArrayData {
  // Counts the variants that share this block. It starts at 1 for the variant that MakeArray
  // builds around it, and whoever drops it to 0 deletes the block.
  std::atomic<int> refs{1};
  // Index of items[0]. Valid indexes run from low to low + items.size() - 1, so an empty array has
  // a high bound of low - 1.
  int low = 0;
  // Each item is held in this kind; with varVariant an item may be of any kind, and PutElement
  // then stores values unconverted.
  TVarType elementType = varVariant;
  std::vector<Variant> items;
};

// Private access for the free functions of this unit.
class VariantAccess {
 public:
  using Payload = Variant::Payload;

  static VarArrayData* Array(const Variant& v) {
    if (!v.IsArray())
      VarNotArray();
    return v.fU.array;
  }
  // The array of `v`, unshared so that it can be changed.
  static VarArrayData* MutableArray(Variant& v) {
    VarArrayData* data = Array(v);
    // A count of 1 means that this variant is the sole owner and may write in place. Otherwise the
    // items are copied first, so that the other variants keep seeing the old contents.
    if (data->refs.load(std::memory_order_acquire) > 1) {
      auto* copy = new VarArrayData;
      copy->low = data->low;
      copy->elementType = data->elementType;
      copy->items = data->items;
      // The other owners may have let go since the count was read, which makes this the last
      // reference; without the test the old block would leak.
      if (data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete data;
      v.fU.array = copy;
      data = copy;
    }
    return data;
  }
  // Takes over the reference that a new VarArrayData is born with, so the count is not raised
  // here. The kind is the element kind with the varArray flag added.
  static Variant MakeArray(VarArrayData* data) {
    Variant v(Variant::Typed{}, TVarType(varArray | data->elementType));
    v.fOwns = true;
    v.fU.array = data;
    return v;
  }
  static IInterface* Interface(const Variant& v) { return v.fU.intf; }
  static const Payload& Data(const Variant& v) { return v.fU; }
  static Payload& Data(Variant& v) { return v.fU; }
};

// ---------------------------------------------------------------------------------------
// Custom kinds

namespace {

constexpr int kCustomSlots = varLastCustom - varFirstCustom + 1;

// Slot n of handlers and owned[n] refer to the same handler. Entries are added under the mutex and
// not removed, so a raw pointer read from a slot without the lock stays valid for as long as the
// registry lives.
struct Registry {
  std::mutex mutex;
  std::atomic<const TCustomVariantType*> handlers[kCustomSlots] = {};
  std::vector<std::unique_ptr<TCustomVariantType>> owned;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// For callers that cannot go on without a handler: an unregistered kind raises an invalid
// operation instead of yielding null.
const TCustomVariantType& HandlerOf(TVarType type) {
  const TCustomVariantType* handler = FindCustomVariantType(type);
  if (!handler)
    VarInvalidOp();
  return *handler;
}

} // namespace

// Takes ownership of the handler and gives it the next free kind code: the first one registered
// gets varFirstCustom, the third varFirstCustom + 2. Codes therefore depend on the order of
// registration and should be taken from the return value.
TVarType RegisterCustomVariantType(std::unique_ptr<TCustomVariantType> handler) {
  check(handler != nullptr, "RegisterCustomVariantType: no handler");
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const int slot = int(registry.owned.size());
  check(slot < kCustomSlots, "RegisterCustomVariantType: too many custom variant types");
  handler->fVarType = TVarType(varFirstCustom + slot);
  const TCustomVariantType* raw = handler.get();
  registry.owned.push_back(std::move(handler));
  // Published last, with release order, so that a thread that finds the pointer through the
  // acquire load in FindCustomVariantType also sees the kind code stored in the handler.
  registry.handlers[slot].store(raw, std::memory_order_release);
  return raw->VarType();
}

// Returns null both for a code outside the custom range and for a slot not yet filled. Callers use
// this as the test for a custom kind, so built-in kinds may be passed freely.
const TCustomVariantType* FindCustomVariantType(TVarType type) {
  if (type < varFirstCustom || type > varLastCustom)
    return nullptr;
  return TheRegistry().handlers[type - varFirstCustom].load(std::memory_order_acquire);
}

TCustomVariantType::~TCustomVariantType() = default;

// The default suits payloads that are plain bytes. A kind whose payload holds a pointer or a count
// has to override Copy and Clear together, or two variants would share one resource. The whole
// payload area is copied, whatever part of it the kind uses.
void TCustomVariantType::Copy(void* dest, const void* source) const {
  std::memcpy(dest, source, Variant::kCustomPayloadSize);
}

void TCustomVariantType::Clear(void*) const {}

bool TCustomVariantType::IsClear(const Variant&) const {
  return false;
}

// Asked of the right operand's handler about the value on its left. True accepts the operation and
// names in `required` the kind that the operands are to be converted to; the default asks for its
// own kind, whatever the other operand is.
bool TCustomVariantType::LeftPromotion(const Variant&, TVarOp, TVarType& required) const {
  required = VarType();
  return true;
}

bool TCustomVariantType::RightPromotion(const Variant&, TVarOp, TVarType& required) const {
  required = VarType();
  return true;
}

// Turns a foreign value into this kind. The base class has no rules of its own: it lets the
// source's handler try when the source is custom too, and refuses everything else.
Variant TCustomVariantType::Cast(const Variant& source, const FormatSettings& fs) const {
  if (const TCustomVariantType* other = FindCustomVariantType(source.VarType()))
    return other->CastTo(source, VarType(), fs);
  VarCastError(source.VarType(), VarType());
}

Variant TCustomVariantType::CastTo(const Variant& source, TVarType target,
                                   const FormatSettings&) const {
  VarCastError(source.VarType(), target);
}

Variant TCustomVariantType::BinaryOp(const Variant&, const Variant&, TVarOp) const {
  VarInvalidOp();
}

Variant TCustomVariantType::UnaryOp(const Variant&, TVarOp) const {
  VarInvalidOp();
}

TVariantRelationship TCustomVariantType::Compare(const Variant&, const Variant&) const {
  VarInvalidOp();
}

// ---------------------------------------------------------------------------------------
// Life cycle

Variant::Variant(const Variant& other) : fType(varEmpty), fOwns(false) {
  CopyFrom(other);
}

Variant::Variant(Variant&& other) noexcept : fType(other.fType), fOwns(other.fOwns) {
  // Every payload is trivially relocatable (Qt's shared strings, reference pointers and
  // custom payloads by their contract), so a move is a byte copy.
  // NOLINTNEXTLINE(bugprone-undefined-memory-manipulation): relocation as above
  std::memcpy(static_cast<void*>(&fU), &other.fU, sizeof(fU));
  // The source becomes an Empty that owns nothing. Its payload bytes stay in place, but with fOwns
  // false its destructor will not release what now belongs to this object.
  other.fType = varEmpty;
  other.fOwns = false;
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The copy is made before the old value is released, so a copy that throws leaves this variant
    // as it was. It also keeps `other` readable when it is an element of the array held here.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    if (fOwns)
      Release();
    fType = other.fType;
    fOwns = other.fOwns;
    // NOLINTNEXTLINE(bugprone-undefined-memory-manipulation): relocation as above
    std::memcpy(static_cast<void*>(&fU), &other.fU, sizeof(fU));
    other.fType = varEmpty;
    other.fOwns = false;
  }
  return *this;
}

void Variant::Clear() {
  if (fOwns)
    Release();
  fType = varEmpty;
  fOwns = false;
  fU.i64 = 0;
}

// Constructs the string in raw union storage, so an owned payload must have been released before;
// assigning instead would treat stale bytes as a live QString. The kind is left to the caller.
void Variant::SetString(const QString& value) {
  new (&fU.str) QString(value);
  fOwns = true;
}

void Variant::SetString(QString&& value) {
  new (&fU.str) QString(std::move(value));
  fOwns = true;
}

void Variant::SetInterface(IInterface* value) {
  fU.intf = value;
  // A null interface is a legal value that owns nothing, which is why Release and CopyFrom can use
  // the pointer of an owned one without a test.
  if (value) {
    value->AddRef();
    fOwns = true;
  }
}

// Gives up the payload but leaves fType, fOwns and the bytes as they are. The caller has to
// overwrite them at once, or the same payload would be released twice.
void Variant::Release() noexcept {
  if (fType & varArray) {
    // The last owner deletes the block. The acquire-release order makes the other owners' earlier
    // accesses visible before the deletion.
    if (fU.array->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete fU.array;
    return;
  }
  switch (fType) {
  case varOleStr:
  case varUString:
    fU.str.~QString();
    return;
  case varString:
    fU.bytes.~QByteArray();
    return;
  case varUnknown:
    fU.intf->Release();
    return;
  default:
    if (const TCustomVariantType* handler = FindCustomVariantType(fType))
      handler->Clear(fU.custom);
  }
}

// Expects a target that owns nothing, since the old payload is overwritten without a release.
// fOwns is set last, after the payload has been fully built.
void Variant::CopyFrom(const Variant& other) {
  fType = other.fType;
  if (!other.fOwns) {
    fOwns = false;
    // NOLINTNEXTLINE(bugprone-undefined-memory-manipulation): owns nothing, plain bytes
    std::memcpy(static_cast<void*>(&fU), &other.fU, sizeof(fU));
    return;
  }
  if (fType & varArray) {
    fU.array = other.fU.array;
    // Relaxed order is enough to add a reference, because `other` already holds one and keeps the
    // block alive meanwhile.
    fU.array->refs.fetch_add(1, std::memory_order_relaxed);
  } else {
    switch (fType) {
    case varOleStr:
    case varUString:
      new (&fU.str) QString(other.fU.str);
      break;
    case varString:
      new (&fU.bytes) QByteArray(other.fU.bytes);
      break;
    case varUnknown:
      fU.intf = other.fU.intf;
      fU.intf->AddRef();
      break;
    default:
      // A custom payload may need more than a byte copy, so its handler does the work; a kind
      // without a handler raises here.
      HandlerOf(fType).Copy(fU.custom, other.fU.custom);
    }
  }
  fOwns = true;
}

Variant Variant::FromAnsi(QByteArray bytes) {
  Variant v(Typed{}, varString);
  new (&v.fU.bytes) QByteArray(std::move(bytes));
  v.fOwns = true;
  return v;
}

Variant Variant::FromOleStr(QString text) {
  Variant v(Typed{}, varOleStr);
  v.SetString(std::move(text));
  return v;
}

Variant Variant::FromCustom(TVarType type, const void* payload, size_t size) {
  check(size <= size_t(kCustomPayloadSize), "Variant::FromCustom: payload too large");
  const TCustomVariantType& handler = HandlerOf(type);
  // The handler's Copy may read the full payload size, as the default does, while the caller's
  // data may be shorter. The zero-filled, aligned buffer supplies the missing bytes, so nothing is
  // read past `size`.
  alignas(8) unsigned char bytes[kCustomPayloadSize] = {};
  std::memcpy(bytes, payload, size);
  Variant v(Typed{}, type);
  handler.Copy(v.fU.custom, bytes);
  // Set only after Copy has succeeded; were it set earlier, a throwing Copy would make the
  // destructor call Clear on a payload that was never built.
  v.fOwns = true;
  return v;
}

// ---------------------------------------------------------------------------------------
// Type tests and names

namespace {

bool IsUnsignedType(TVarType t) {
  return t == varByte || t == varWord || t == varLongWord || t == varUInt64;
}

bool IsStrType(TVarType t) {
  return t == varOleStr || t == varString || t == varUString;
}

bool IsCustomType(TVarType t) {
  return t >= varFirstCustom && t <= varLastCustom;
}

// Kinds that take part in neither arithmetic nor comparison.
bool IsOpaque(TVarType t) {
  return (t & varArray) || t == varUnknown || t == varDispatch;
}

} // namespace

// True for Empty, for a null interface and for a custom value whose handler says so. Null is not
// clear, nor is an empty string or a zero.
bool VarIsClear(const Variant& v) {
  if (v.IsEmpty())
    return true;
  if (v.VarType() == varUnknown)
    return VariantAccess::Interface(v) == nullptr;
  if (const TCustomVariantType* handler = FindCustomVariantType(v.VarType()))
    return handler->IsClear(v);
  return false;
}

bool VarTypeIsInteger(TVarType t) {
  switch (t) {
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
  case varUInt64:
    return true;
  default:
    return false;
  }
}

bool VarIsOrdinal(const Variant& v) {
  return VarTypeIsInteger(v.VarType()) || v.VarType() == varBoolean;
}

bool VarIsFloat(const Variant& v) {
  return v.VarType() == varSingle || v.VarType() == varDouble || v.VarType() == varCurrency;
}

bool VarIsNumeric(const Variant& v) {
  return VarIsOrdinal(v) || VarIsFloat(v);
}

bool VarIsStr(const Variant& v) {
  return IsStrType(v.VarType());
}

QString VarTypeAsText(TVarType type) {
  // Indexed by the kind code itself, so the order is fixed and the entry "$000F" only fills the
  // gap at code 15.
  static const char* const kNames[] = {
      "Empty",    "Null",     "Smallint", "Integer",  "Single",  "Double",  "Currency", "Date",
      "OleStr",   "Dispatch", "Error",    "Boolean",  "Variant", "Unknown", "Decimal",  "$000F",
      "ShortInt", "Byte",     "Word",     "LongWord", "Int64",   "UInt64"};
  const TVarType base = type & varTypeMask;
  QString text;
  if (base < std::size(kNames))
    text = Text(kNames[base]);
  else if (base == varString)
    text = Text("String");
  else if (base == varAny)
    text = Text("Any");
  else if (base == varUString)
    text = Text("UnicodeString");
  else if (const TCustomVariantType* handler = FindCustomVariantType(base))
    text = handler->Name();
  else
    text = QStringLiteral("$%1").arg(uint(base), 4, 16, QLatin1Char('0')).toUpper();
  // The flags are put in front in this order, so an Integer array passed by reference reads "ByRef
  // Array Integer".
  if (type & varArray)
    text.prepend(Text("Array "));
  if (type & varByRef)
    text.prepend(Text("ByRef "));
  return text;
}

// ---------------------------------------------------------------------------------------
// Conversions

namespace {

const VariantAccess::Payload& P(const Variant& v) {
  return VariantAccess::Data(v);
}

// Round half to even, as the classic conversions of floating point to integers do.
double RoundEven(double value) {
  // nearbyint follows the current rounding mode, so the half-to-even rule rests on the default
  // mode being in force. 2.5 gives 2 and 3.5 gives 4.
  return std::nearbyint(value);
}

// a / b rounded half to even; b is not zero.
Int128 RoundDiv(Int128 a, Int128 b) {
  // Division truncates toward zero, and the remainder then decides whether to move one step away
  // from it. 25 / 10 is 2 remainder 5, an exact half with an even quotient, and stays 2; 35 / 10
  // becomes 4 and -35 / 10 becomes -4.
  Int128 q = a / b;
  const Int128 r = a % b;
  const Int128 twice = (r < 0 ? -r : r) * 2;
  const Int128 absB = b < 0 ? -b : b;
  if (twice > absB || (twice == absB && (q & 1) != 0))
    q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}

// False for any kind that is not an integer kind, Boolean included.
bool FitsType(Int128 value, TVarType type) {
  switch (type) {
  case varShortInt:
    return value >= INT8_MIN && value <= INT8_MAX;
  case varByte:
    return value >= 0 && value <= UINT8_MAX;
  case varSmallint:
    return value >= INT16_MIN && value <= INT16_MAX;
  case varWord:
    return value >= 0 && value <= UINT16_MAX;
  case varInteger:
    return value >= kInt32Min && value <= kInt32Max;
  case varLongWord:
    return value >= 0 && value <= UINT32_MAX;
  case varInt64:
    return value >= kInt64Min && value <= kInt64Max;
  case varUInt64:
    return value >= 0 && value <= kUInt64Max;
  default:
    return false;
  }
}

// Casts without a range check, so callers make sure that the value fits, usually through FitsType.
// Any kind not listed is made a UInt64.
Variant MakeInteger(Int128 value, TVarType type) {
  switch (type) {
  case varShortInt:
    return Variant(static_cast<signed char>(value));
  case varByte:
    return Variant(static_cast<unsigned char>(value));
  case varSmallint:
    return Variant(static_cast<short>(value));
  case varWord:
    return Variant(static_cast<unsigned short>(value));
  case varInteger:
    return Variant(static_cast<int>(value));
  case varLongWord:
    return Variant(static_cast<unsigned>(value));
  case varInt64:
    return Variant(static_cast<long long>(value));
  default:
    return Variant(static_cast<unsigned long long>(value));
  }
}

// Widens to 128 bits so that Int64 and UInt64 values can be mixed without wrapping. A kind that is
// neither integer nor Boolean yields 0, so the kind must be tested first.
Int128 IntegerOf(const Variant& v) {
  const auto& p = P(v);
  switch (v.VarType()) {
  case varSmallint:
    return p.i16;
  case varInteger:
    return p.i32;
  case varShortInt:
    return p.i8;
  case varByte:
    return p.u8;
  case varWord:
    return p.u16;
  case varLongWord:
    return p.u32;
  case varInt64:
    return p.i64;
  case varUInt64:
    return p.u64;
  case varBoolean:
    // The classic Boolean is all bits set when true.
    return p.b ? -1 : 0;
  default:
    return 0;
  }
}

QString TextOf(const Variant& v) {
  return v.VarType() == varString ? Win1251ToString(P(v).bytes) : P(v).str;
}

// Converts a finite double to an integer by rounding; false when it lies outside the 64-bit
// ranges.
bool DoubleToInteger(double value, Int128& out) {
  if (!std::isfinite(value))
    return false;
  const double rounded = RoundEven(value);
  // The accepted range runs from -2^63 up to, but not including, 2^64. Both limits are exact
  // doubles, whereas 2^64 - 1 is not and would itself be rounded up to 2^64.
  if (rounded < -9223372036854775808.0 || rounded >= 18446744073709551616.0)
    return false;
  // Values from 2^63 upward fit only the unsigned type and negative ones only the signed type, so
  // the sign picks the cast; the wrong one would be undefined.
  out = rounded < 0 ? Int128(static_cast<long long>(rounded))
                    : Int128(static_cast<unsigned long long>(rounded));
  return true;
}

// A number read from text: an integer when the text is one, else a double.
Variant NumberFromText(const QString& text, TVarType from, TVarType to, const FormatSettings& fs) {
  // Integers are tried first because a double has 53 bits of precision: "9007199254740993" would
  // come back as 9007199254740992. UInt64 is reached only by text that Int64 refuses, such as
  // "18446744073709551615".
  int64_t i = 0;
  if (TryStrToInt64(text, i))
    return Variant(static_cast<long long>(i));
  uint64_t u = 0;
  if (TryStrToUInt64(text, u))
    return Variant(static_cast<unsigned long long>(u));
  double d = 0;
  if (TryStrToFloat(text, d, fs))
    return Variant(d);
  VarCastError(from, to);
}

bool BoolFromText(const QString& text, bool& out) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    out = true;
  else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    out = false;
  else
    return false;
  return true;
}

// Rounds fractions half to even: 2.5 gives 2, whether it comes as a Double, a Currency or text.
// The result may still be too large for `target`, which serves only the error texts here;
// ConvertBuiltIn makes the final range check.
Int128 ToInteger(const Variant& v, TVarType target, const FormatSettings& fs) {
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t) || t == varBoolean)
    return IntegerOf(v);
  Int128 out = 0;
  switch (t) {
  case varEmpty:
    return 0;
  case varSingle:
  case varDouble:
  case varDate: {
    const double d = t == varSingle ? P(v).f32 : P(v).f64;
    if (!DoubleToInteger(d, out))
      VarOverflowError(t, target);
    return out;
  }
  case varCurrency:
    return RoundDiv(P(v).i64, Currency::kScale);
  case varOleStr:
  case varString:
  case varUString: {
    const Variant number = NumberFromText(TextOf(v), t, target, fs);
    if (number.VarType() != varDouble)
      return IntegerOf(number);
    if (!DoubleToInteger(P(number).f64, out))
      VarOverflowError(t, target);
    return out;
  }
  default:
    VarCastError(t, target);
  }
}

// True becomes -1, as in IntegerOf, and Empty becomes 0. Large 64-bit integers may lose their
// lowest digits. Null, arrays and interfaces are refused.
double ToDouble(const Variant& v, TVarType target, const FormatSettings& fs) {
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t) || t == varBoolean)
    return double(IntegerOf(v));
  switch (t) {
  case varEmpty:
    return 0;
  case varSingle:
    return P(v).f32;
  case varDouble:
  case varDate:
    return P(v).f64;
  case varCurrency:
    return double(P(v).i64) / Currency::kScale;
  case varOleStr:
  case varString:
  case varUString: {
    double d = 0;
    if (!TryStrToFloat(TextOf(v), d, fs))
      VarCastError(t, target);
    return d;
  }
  default:
    VarCastError(t, target);
  }
}

int64_t DoubleToCurrency(double d, TVarType from) {
  // Scales first and rounds after, so 1.23456 becomes 12345.6 and then 12346, which is 1.2346.
  // Testing the scaled value catches NaN, infinities and amounts that exceed 64 bits only after
  // the multiplication.
  const double scaled = RoundEven(d * Currency::kScale);
  if (!std::isfinite(scaled) || scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0)
    VarOverflowError(from, varCurrency);
  return static_cast<int64_t>(scaled);
}

int64_t ToCurrency(const Variant& v, const FormatSettings& fs) {
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t) || t == varBoolean) {
    // The product is formed in 128 bits so that an overflow can be seen: 10^15 scaled is 10^19,
    // beyond Int64, and raises instead of wrapping.
    const Int128 scaled = IntegerOf(v) * Currency::kScale;
    if (!FitsType(scaled, varInt64))
      VarOverflowError(t, varCurrency);
    return int64_t(scaled);
  }
  switch (t) {
  case varEmpty:
    return 0;
  case varCurrency:
    return P(v).i64;
  case varSingle:
  case varDouble:
  case varDate:
    return DoubleToCurrency(ToDouble(v, varCurrency, fs), t);
  case varOleStr:
  case varString:
  case varUString: {
    const QString text = TextOf(v);
    int64_t scaled = 0;
    // The decimal reading comes first because it returns scaled units directly, without passing
    // through a double. Text that it refuses but that reads as a float is scaled and rounded.
    if (TryStrToCurr(text, scaled, fs))
      return scaled;
    double d = 0;
    if (!TryStrToFloat(text, d, fs))
      VarCastError(t, varCurrency);
    return DoubleToCurrency(d, t);
  }
  default:
    VarCastError(t, varCurrency);
  }
}

// Returns the double that a Date holds. Text is tried as a date and then as a plain number; other
// kinds are taken as that number directly, so the Integer 2 and the Double 2.0 give the same date.
double ToDate(const Variant& v, const FormatSettings& fs) {
  if (IsStrType(v.VarType())) {
    const QString text = TextOf(v);
    TDateTime date;
    if (TryStrToDateTime(text, date, fs))
      return date.Value;
    double d = 0;
    if (TryStrToFloat(text, d, fs))
      return d;
    VarCastError(v.VarType(), varDate);
  }
  return ToDouble(v, varDate, fs);
}

// Any number other than zero is true. Text may be \"True\" or \"False\" in any letter case with
// blanks around it, or a number; other text is a failed conversion.
bool ToBoolean(const Variant& v, const FormatSettings& fs) {
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t))
    return IntegerOf(v) != 0;
  switch (t) {
  case varEmpty:
    return false;
  case varBoolean:
    return P(v).b;
  case varSingle:
    return P(v).f32 != 0;
  case varDouble:
  case varDate:
    return P(v).f64 != 0;
  case varCurrency:
    return P(v).i64 != 0;
  case varOleStr:
  case varString:
  case varUString: {
    const QString text = TextOf(v);
    bool b = false;
    if (BoolFromText(text, b))
      return b;
    double d = 0;
    if (TryStrToFloat(text, d, fs))
      return d != 0;
    VarCastError(t, varBoolean);
  }
  default:
    VarCastError(t, varBoolean);
  }
}

QString SingleToStr(float value, const FormatSettings& fs) {
  // A Single holds about 7 significant digits; more would show binary noise (0.1f is
  // 0.100000001490116 as a double).
  return FloatToStrF(value, ffGeneral, 7, 0, fs);
}

QString ToText(const Variant& v, TVarType target, const FormatSettings& fs) {
  const TVarType t = v.VarType();
  switch (t) {
  case varEmpty:
    return QString();
  case varBoolean:
    return Text(P(v).b ? "True" : "False");
  // Signed and unsigned kinds are printed through separate casts, since a UInt64 above the Int64
  // maximum would come out negative through the signed one.
  case varShortInt:
  case varSmallint:
  case varInteger:
  case varInt64:
    return QString::number(static_cast<long long>(IntegerOf(v)));
  case varByte:
  case varWord:
  case varLongWord:
  case varUInt64:
    return QString::number(static_cast<unsigned long long>(IntegerOf(v)));
  case varSingle:
    return SingleToStr(P(v).f32, fs);
  case varDouble:
    return FloatToStr(P(v).f64, fs);
  case varCurrency:
    return CurrToStr(P(v).i64, fs);
  case varDate:
    return DateTimeToStr(TDateTime(P(v).f64), fs);
  case varOleStr:
  case varUString:
    return P(v).str;
  case varString:
    return Win1251ToString(P(v).bytes);
  default:
    VarCastError(t, target);
  }
}

QByteArray ToAnsi(const Variant& v, const FormatSettings& fs) {
  if (v.VarType() == varString)
    return P(v).bytes;
  QByteArray bytes;
  // 8-bit text goes to the trading system and to 8-bit files: a character the code page
  // cannot hold is a failed conversion, not a silent "?".
  if (!TryStringToWin1251(ToText(v, varString, fs), bytes))
    VarCastError(v.VarType(), varString);
  return bytes;
}

// Applies the rules between built-in kinds. The tests at the top remove Null and the opaque kinds,
// so the helpers below deal only with Empty, numbers, dates and text. Any target without a rule
// here, such as an array, is refused at the end.
Variant ConvertBuiltIn(const Variant& v, TVarType type, const FormatSettings& fs) {
  const TVarType from = v.VarType();
  if (from == varNull) {
    // Null converts to nothing else.
    if (type == varEmpty)
      return Variant();
    VarCastError(from, type);
  }
  if (IsOpaque(from) && from != varUnknown)
    VarCastError(from, type);
  if (from == varUnknown && type != varEmpty)
    VarCastError(from, type);
  if (VarTypeIsInteger(type)) {
    // Two steps: ToInteger rounds and parses, then the range of the exact target is checked. 300
    // asked for as Byte is read correctly and then raises an overflow rather than becoming 44.
    const Int128 value = ToInteger(v, type, fs);
    if (!FitsType(value, type))
      VarOverflowError(from, type);
    return MakeInteger(value, type);
  }
  switch (type) {
  case varEmpty:
    return Variant();
  case varNull:
    return Variant::Null();
  case varBoolean:
    return Variant(ToBoolean(v, fs));
  case varDouble:
    return Variant(ToDouble(v, type, fs));
  case varSingle: {
    const double d = ToDouble(v, type, fs);
    // Casting a finite double beyond the float range is undefined, so 1e39 raises. Infinities and
    // NaN have float forms and pass through.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
      VarOverflowError(from, type);
    return Variant(static_cast<float>(d));
  }
  case varCurrency:
    return Variant(Currency::FromScaled(ToCurrency(v, fs)));
  case varDate:
    return Variant(TDateTime(ToDate(v, fs)));
  case varUString:
    return Variant(ToText(v, type, fs));
  case varOleStr:
    return Variant::FromOleStr(ToText(v, type, fs));
  case varString:
    return Variant::FromAnsi(ToAnsi(v, fs));
  case varUnknown:
    // Empty is the one kind that can become an interface, a null one.
    if (from == varEmpty)
      return Variant(InterfacePtr<IInterface>());
    VarCastError(from, type);
  default:
    VarCastError(from, type);
  }
}

} // namespace

// The result is always of `type`: the As... accessors read its payload by that kind, so
// a custom kind's answer in a neighbouring kind (an Int64 asked for Integer, a string asked
// for OleStr) is converted on by the built-in rules, and one that cannot be is refused.
Variant VarAsType(const Variant& v, TVarType type, const FormatSettings& fs) {
  const TVarType from = v.VarType();
  if (from == type)
    return v;
  // The source's handler goes first, even when the target is custom as well; the target's handler
  // is asked only about sources that have none.
  if (const TCustomVariantType* handler = FindCustomVariantType(from)) {
    Variant result = handler->CastTo(v, type, fs);
    if (result.VarType() == type)
      return result;
    // The built-in rules know nothing of custom kinds on either side, so an answer of the wrong
    // kind can be converted on only between built-in ones.
    if (result.IsCustom() || IsCustomType(type))
      VarCastError(from, type);
    return ConvertBuiltIn(result, type, fs);
  }
  if (IsCustomType(type)) {
    if (const TCustomVariantType* handler = FindCustomVariantType(type)) {
      Variant result = handler->Cast(v, fs);
      if (result.VarType() != type)
        VarCastError(from, type);
      return result;
    }
    VarCastError(from, type);
  }
  return ConvertBuiltIn(v, type, fs);
}

QString VarToStr(const Variant& v, const FormatSettings& fs) {
  // Null has to be caught here, because VarAsType refuses to turn it into text.
  if (v.IsNull())
    return QString();
  if (v.VarType() == varUString || v.VarType() == varOleStr)
    return P(v).str;
  return VarAsType(v, varUString, fs).AsString(fs);
}

QString VarToStrDef(const Variant& v, const QString& defaultText, const FormatSettings& fs) {
  return v.IsNull() ? defaultText : VarToStr(v, fs);
}

TDateTime VarToDateTime(const Variant& v, const FormatSettings& fs) {
  return v.AsDateTime(fs);
}

bool Variant::AsBoolean(const FormatSettings& fs) const {
  // The payload is read directly when the kind already matches; otherwise the converted value is
  // sure to hold a Boolean, since VarAsType returns the requested kind or raises. The accessors
  // below follow the same pattern.
  return fType == varBoolean ? fU.b : VarAsType(*this, varBoolean, fs).fU.b;
}

int32_t Variant::AsInteger(const FormatSettings& fs) const {
  return fType == varInteger ? fU.i32 : VarAsType(*this, varInteger, fs).fU.i32;
}

int64_t Variant::AsInt64(const FormatSettings& fs) const {
  return fType == varInt64 ? fU.i64 : VarAsType(*this, varInt64, fs).fU.i64;
}

uint64_t Variant::AsUInt64(const FormatSettings& fs) const {
  return fType == varUInt64 ? fU.u64 : VarAsType(*this, varUInt64, fs).fU.u64;
}

double Variant::AsDouble(const FormatSettings& fs) const {
  return fType == varDouble ? fU.f64 : VarAsType(*this, varDouble, fs).fU.f64;
}

Currency Variant::AsCurrency(const FormatSettings& fs) const {
  return Currency::FromScaled(fType == varCurrency ? fU.i64
                                                   : VarAsType(*this, varCurrency, fs).fU.i64);
}

TDateTime Variant::AsDateTime(const FormatSettings& fs) const {
  return TDateTime(fType == varDate ? fU.f64 : VarAsType(*this, varDate, fs).fU.f64);
}

QString Variant::AsString(const FormatSettings& fs) const {
  if (fType == varUString || fType == varOleStr)
    return fU.str;
  return VarAsType(*this, varUString, fs).fU.str;
}

QByteArray Variant::AsAnsiString(const FormatSettings& fs) const {
  if (fType == varString)
    return fU.bytes;
  return VarAsType(*this, varString, fs).fU.bytes;
}

// Only Empty, which gives a null pointer, and an interface are accepted; custom handlers are not
// consulted.
InterfacePtr<IInterface> Variant::AsInterface() const {
  if (fType == varEmpty)
    return {};
  if (fType != varUnknown)
    VarCastError(fType, varUnknown);
  return InterfacePtr<IInterface>(fU.intf);
}

// ---------------------------------------------------------------------------------------
// Comparison

namespace {

// NaN is neither less than, greater than nor equal to anything, so it falls through all three
// tests. Returning vrNotEqual keeps ==, < and <= all false for it.
TVariantRelationship Order(auto a, auto b) {
  if (a < b)
    return vrLessThan;
  if (b < a)
    return vrGreaterThan;
  if (a == b)
    return vrEqual;
  return vrNotEqual; // NaN
}

// The value Empty stands for next to `other`: '' beside text, false beside a Boolean,
// 0 otherwise.
Variant EmptyBeside(const Variant& other) {
  // Text cases keep the neighbour's own string kind, so Empty added to an 8-bit string still takes
  // the 8-bit path and yields an 8-bit string.
  switch (other.VarType()) {
  case varUString:
    return Variant(QString());
  case varOleStr:
    return Variant::FromOleStr(QString());
  case varString:
    return Variant::FromAnsi(QByteArray());
  case varBoolean:
    return Variant(false);
  default:
    return Variant(0);
  }
}

// A numeric operand: an integer kind (`i`), Currency (`i` scaled by 10^4) or a floating
// kind, Single, Double or Date (`d`).
struct Num {
  // The defaults describe the Integer 0, which is what Empty becomes. Boolean also keeps this kind
  // and sets only `i`.
  TVarType kind = varInteger;
  Int128 i = 0;
  double d = 0;

  bool IsInteger() const { return VarTypeIsInteger(kind); }
  bool IsFloat() const { return kind == varSingle || kind == varDouble || kind == varDate; }
  double AsFloat() const {
    if (IsInteger())
      return double(i);
    if (kind == varCurrency)
      return double(i) / Currency::kScale;
    return d;
  }
  long double AsLongDouble() const {
    if (IsInteger())
      return static_cast<long double>(i);
    if (kind == varCurrency)
      return static_cast<long double>(i) / Currency::kScale;
    return d;
  }
};

Num ToNum(const Variant& v, TVarOp op, const FormatSettings& fs) {
  Num n;
  const TVarType t = v.VarType();
  if (VarTypeIsInteger(t)) {
    n.kind = t;
    n.i = IntegerOf(v);
    return n;
  }
  switch (t) {
  case varEmpty:
    return n;
  case varBoolean:
    n.i = IntegerOf(v);
    return n;
  case varSingle:
    n.kind = t;
    n.d = P(v).f32;
    return n;
  case varDouble:
  case varDate:
    n.kind = t;
    n.d = P(v).f64;
    return n;
  case varCurrency:
    n.kind = t;
    n.i = P(v).i64;
    return n;
  case varOleStr:
  case varString:
  case varUString:
    // NumberFromText yields an Int64, a UInt64 or a Double, so this recursion goes one level deep.
    // Text that is no number raises a cast error, not an invalid operation.
    return ToNum(NumberFromText(TextOf(v), t, varDouble, fs), op, fs);
  default:
    VarInvalidOp();
  }
}

TVariantRelationship CompareNum(const Num& x, const Num& y) {
  // Integers are compared in 128 bits, so a UInt64 above the Int64 maximum is correctly greater
  // than a negative Int64.
  if (x.IsInteger() && y.IsInteger())
    return Order(x.i, y.i);
  if (!x.IsFloat() && !y.IsFloat()) {
    // Currency against Currency or an integer: exact, in units of 1/10000.
    const Int128 a = x.kind == varCurrency ? x.i : x.i * Currency::kScale;
    const Int128 b = y.kind == varCurrency ? y.i : y.i * Currency::kScale;
    return Order(a, b);
  }
  // long double holds every 64-bit integer exactly.
  return Order(x.AsLongDouble(), y.AsLongDouble());
}

TVariantRelationship CompareValues(const Variant& a, const Variant& b, const FormatSettings& fs);

// The left operand's handler is asked first and the right one's only if the left is not custom or
// declines; when neither accepts, the operation is invalid. Equal kinds go straight to Compare
// without promotion.
TVariantRelationship CompareCustom(const Variant& a, const Variant& b, const FormatSettings& fs) {
  TVarType required = varEmpty;
  if (a.IsCustom()) {
    const TCustomVariantType& handler = HandlerOf(a.VarType());
    if (a.VarType() == b.VarType())
      return handler.Compare(a, b);
    if (handler.RightPromotion(b, opCompare, required)) {
      // When the handler wants its own kind, only the other side is converted. Otherwise both are
      // converted to the kind it named and compared afresh; they then share one kind, so promotion
      // is not asked for again.
      if (required == a.VarType())
        return handler.Compare(a, VarAsType(b, required, fs));
      return CompareValues(VarAsType(a, required, fs), VarAsType(b, required, fs), fs);
    }
  }
  if (b.IsCustom()) {
    const TCustomVariantType& handler = HandlerOf(b.VarType());
    if (handler.LeftPromotion(a, opCompare, required)) {
      if (required == b.VarType())
        return handler.Compare(VarAsType(a, required, fs), b);
      return CompareValues(VarAsType(a, required, fs), VarAsType(b, required, fs), fs);
    }
  }
  VarInvalidOp();
}

// Neither value is Null.
TVariantRelationship CompareValues(const Variant& a, const Variant& b, const FormatSettings& fs) {
  const TVarType ta = a.VarType(), tb = b.VarType();
  // The order of these tests matters: custom kinds see an Empty operand before it is replaced, and
  // opaque kinds are refused before Empty could stand in for a number.
  if (IsCustomType(ta) || IsCustomType(tb))
    return CompareCustom(a, b, fs);
  if (IsOpaque(ta) || IsOpaque(tb))
    VarInvalidOp();
  if (ta == varEmpty && tb == varEmpty)
    return vrEqual;
  if (ta == varEmpty)
    return CompareValues(EmptyBeside(b), b, fs);
  if (tb == varEmpty)
    return CompareValues(a, EmptyBeside(a), fs);
  // Two texts compare as text even when both look like numbers, so "10" is less than "9". Text
  // beside a number is converted by ToNum further down, where "10" is greater than 9.
  if (IsStrType(ta) && IsStrType(tb)) {
    if (ta == varString && tb == varString) {
      // Bytes are decoded first because the code page does not follow Unicode order: small io has
      // a lower byte than small a but a higher code point. Decoding gives 8-bit and Unicode
      // strings the same order.
      const int c = Win1251ToString(P(a).bytes).compare(Win1251ToString(P(b).bytes));
      return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
    }
    // Code-unit order, case-sensitive.
    const int c = TextOf(a).compare(TextOf(b));
    return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
  }
  // Here True ranks above False, as 1 against 0. Beside a number a Boolean goes through ToNum,
  // where True counts as -1, so it equals the Integer -1 and not 1.
  if (ta == varBoolean && (tb == varBoolean || IsStrType(tb)))
    return Order(int(P(a).b), int(ToBoolean(b, fs)));
  if (tb == varBoolean && IsStrType(ta))
    return Order(int(ToBoolean(a, fs)), int(P(b).b));
  // The text is read as a date, or as a number if that fails; ToNum would accept only a number.
  if (ta == varDate && IsStrType(tb))
    return Order(P(a).f64, ToDate(b, fs));
  if (tb == varDate && IsStrType(ta))
    return Order(ToDate(a, fs), P(b).f64);
  return CompareNum(ToNum(a, opCompare, fs), ToNum(b, opCompare, fs));
}

} // namespace

// Stricter than the operators: Empty matches only Empty and Null only Null, and a mismatch is
// vrNotEqual without any order. With operator== an Empty equals 0, an empty string or False.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsEmpty())
    return b.IsEmpty() ? vrEqual : vrNotEqual;
  if (a.IsNull())
    return b.IsNull() ? vrEqual : vrNotEqual;
  if (b.IsEmpty() || b.IsNull())
    return vrNotEqual;
  return CompareValues(a, b, FormatSettings::Invariant());
}

bool VarSameValue(const Variant& a, const Variant& b) {
  return VarCompareValue(a, b) == vrEqual;
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull())
    return a.IsNull() && b.IsNull();
  // The invariant settings make the outcome independent of the user's locale. Kinds that cannot be
  // compared, and text beside a number that does not parse, raise instead of returning false.
  return CompareValues(a, b, FormatSettings::Invariant()) == vrEqual;
}

// Null is less than every other value and equal to Null.
bool operator<(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull())
    return a.IsNull() && !b.IsNull();
  return CompareValues(a, b, FormatSettings::Invariant()) == vrLessThan;
}

bool operator<=(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull())
    return a.IsNull();
  // Both outcomes are tested by name; negating \"greater than\" would turn a comparison with NaN
  // into true.
  const TVariantRelationship r = CompareValues(a, b, FormatSettings::Invariant());
  return r == vrLessThan || r == vrEqual;
}

// ---------------------------------------------------------------------------------------
// Arithmetic

namespace {

// The integer kind a result starts from: 32-bit signed unless a wider or unsigned operand
// asks for more.
TVarType IntegerResultKind(TVarType x, TVarType y) {
  // Other kinds, such as a Double that was rounded for an integer operation, count as Integer. Two
  // Bytes give Integer, LongWord with Integer gives Int64, and UInt64 stays unsigned only beside
  // another unsigned kind.
  if (!VarTypeIsInteger(x))
    x = varInteger;
  if (!VarTypeIsInteger(y))
    y = varInteger;
  const bool bothUnsigned = IsUnsignedType(x) && IsUnsignedType(y);
  if (x == varUInt64 || y == varUInt64)
    return bothUnsigned ? varUInt64 : varInt64;
  if (x == varInt64 || y == varInt64)
    return varInt64;
  if (x == varLongWord || y == varLongWord)
    return bothUnsigned ? varLongWord : varInt64;
  return varInteger;
}

// An integer result in the first kind that holds it: `kind`, then Int64, UInt64, and
// Double when no integer kind does.
Variant FitInteger(Int128 value, TVarType kind) {
  // Operands were combined in 128 bits, so the true result is known before a kind is chosen:
  // 2147483647 + 1 leaves Integer for Int64, and the largest Int64 plus 1 becomes a UInt64.
  for (TVarType t : {kind, TVarType(varInt64), TVarType(varUInt64)})
    if (FitsType(value, t))
      return MakeInteger(value, t);
  return Variant(double(value));
}

// Fractions are rounded half to even before an integer or bitwise operation, so 7.5 div 2 is 8 div
// 2, which is 4.
Int128 NumToInteger(const Num& n) {
  if (n.IsInteger())
    return n.i;
  if (n.kind == varCurrency)
    return RoundDiv(n.i, Currency::kScale);
  Int128 out = 0;
  if (!DoubleToInteger(n.d, out))
    VarOverflowError(n.kind, varInt64);
  return out;
}

// Raises where plain floating-point division would quietly yield an infinity or NaN. Zero or NaN
// over zero is an invalid operation; any other dividend is a division by zero.
double FloatDivide(double a, double b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a))
      throw EInvalidOp(Text("Invalid floating point operation"));
    throw EZeroDivide(Text("Floating point division by zero"));
  }
  return a / b;
}

// Takes units of 1/10000. Unlike an integer result, a Currency that does not fit raises and does
// not move to a wider kind.
Variant CurrencyResult(Int128 scaled) {
  if (!FitsType(scaled, varInt64))
    VarOverflow();
  return Variant(Currency::FromScaled(int64_t(scaled)));
}

// The kinds are tested in order of precedence: Date, then floating point, then Currency, then
// integers. Integer division and remainder come before them all, since they round their operands
// whatever the kind.
Variant ArithmeticOp(const Num& x, const Num& y, TVarOp op) {
  if (op == opIntDivide || op == opModulus) {
    const Int128 a = NumToInteger(x), b = NumToInteger(y);
    if (b == 0)
      throw EZeroDivide(Text("Division by zero"));
    // Both operators truncate toward zero, so -7 div 2 is -3 and the remainder is -1. In 128 bits
    // the lowest Int64 divided by -1 is a valid 2^63, which FitInteger returns as a UInt64.
    return FitInteger(op == opIntDivide ? a / b : a % b, IntegerResultKind(x.kind, y.kind));
  }
  if (x.kind == varDate || y.kind == varDate) {
    const double a = x.AsFloat(), b = y.AsFloat();
    switch (op) {
    case opAdd:
      return Variant(TDateTime(a + b));
    case opSubtract:
      // The days between two dates are a number, a date moved by a number is a date.
      if (x.kind == varDate && y.kind == varDate)
        return Variant(a - b);
      return Variant(TDateTime(a - b));
    // A multiplied or divided date is no longer a date, so the result is a plain Double.
    case opMultiply:
      return Variant(a * b);
    default:
      return Variant(FloatDivide(a, b));
    }
  }
  if (x.IsFloat() || y.IsFloat()) {
    const double a = x.AsFloat(), b = y.AsFloat();
    double r = 0;
    switch (op) {
    case opAdd:
      r = a + b;
      break;
    case opSubtract:
      r = a - b;
      break;
    case opMultiply:
      r = a * b;
      break;
    default:
      r = FloatDivide(a, b);
    }
    // Only two Singles give a Single, computed in double and narrowed at the end; a Single beside
    // any other kind gives a Double.
    if (x.kind == varSingle && y.kind == varSingle)
      return Variant(static_cast<float>(r));
    return Variant(r);
  }
  if (x.kind == varCurrency || y.kind == varCurrency) {
    // Exact in units of 1/10000; products and quotients round half to even.
    const Int128 a = x.kind == varCurrency ? x.i : x.i * Currency::kScale;
    const Int128 b = y.kind == varCurrency ? y.i : y.i * Currency::kScale;
    switch (op) {
    case opAdd:
      return CurrencyResult(a + b);
    case opSubtract:
      return CurrencyResult(a - b);
    case opMultiply:
      // With just one Currency operand the raw product already has the right scale: 2 times 1.5 is
      // 2 * 15000 = 30000, or 3.0. Two Currency operands carry the scale twice, so 15000 * 15000 =
      // 225000000 is divided by 10000 to give 22500, or 2.25.
      if (x.kind != varCurrency)
        return CurrencyResult(x.i * y.i);
      if (y.kind != varCurrency)
        return CurrencyResult(x.i * y.i);
      return CurrencyResult(RoundDiv(a * b, Currency::kScale));
    default:
      if (b == 0)
        throw EZeroDivide(Text("Division by zero"));
      // Dividing two scaled values cancels the scale, so the dividend is scaled once more: 1 / 3
      // is 10000 * 10000 / 30000, rounded to 3333, or 0.3333.
      return CurrencyResult(RoundDiv(a * Currency::kScale, b));
    }
  }
  const TVarType kind = IntegerResultKind(x.kind, y.kind);
  switch (op) {
  case opAdd:
    return FitInteger(x.i + y.i, kind);
  case opSubtract:
    return FitInteger(x.i - y.i, kind);
  case opMultiply:
    return FitInteger(x.i * y.i, kind);
  default:
    // The quotient of two integers is a Double even when it comes out whole: 6 / 4 gives 1.5 and 6
    // / 3 gives 2.0.
    return Variant(FloatDivide(double(x.i), double(y.i)));
  }
}

Variant LogicalOp(const Variant& a, const Variant& b, TVarOp op, const FormatSettings& fs) {
  const TVarType ta = a.VarType(), tb = b.VarType();
  const bool boolA = ta == varBoolean, boolB = tb == varBoolean;
  // Truth values are used only when one side is Boolean and the other is Boolean or text. All
  // other pairs work on bits, where True is -1 with every bit set, so True and 6 gives 6.
  if ((boolA && (boolB || IsStrType(tb))) || (boolB && IsStrType(ta))) {
    // Both sides are converted before the operator is looked at, so unreadable text raises even
    // when the first operand would settle the result.
    const bool x = ToBoolean(a, fs), y = ToBoolean(b, fs);
    switch (op) {
    case opAnd:
      return Variant(x && y);
    case opOr:
      return Variant(x || y);
    default:
      return Variant(x != y);
    }
  }
  const Num nx = ToNum(a, op, fs), ny = ToNum(b, op, fs);
  const Int128 x = NumToInteger(nx), y = NumToInteger(ny);
  const Int128 r = op == opAnd ? (x & y) : op == opOr ? (x | y) : (x ^ y);
  return FitInteger(r, IntegerResultKind(nx.kind, ny.kind));
}

// Follows the same protocol as CompareCustom: equal kinds go straight to the handler, then the
// left handler is asked, then the right. When the handler names another kind, both sides are
// converted and the operation starts again in VarBinaryOp.
Variant BinaryCustom(const Variant& a, const Variant& b, TVarOp op, const FormatSettings& fs) {
  TVarType required = varEmpty;
  if (a.IsCustom()) {
    const TCustomVariantType& handler = HandlerOf(a.VarType());
    if (a.VarType() == b.VarType())
      return handler.BinaryOp(a, b, op);
    if (handler.RightPromotion(b, op, required)) {
      if (required == a.VarType())
        return handler.BinaryOp(a, VarAsType(b, required, fs), op);
      return VarBinaryOp(VarAsType(a, required, fs), VarAsType(b, required, fs), op);
    }
  }
  if (b.IsCustom()) {
    const TCustomVariantType& handler = HandlerOf(b.VarType());
    if (handler.LeftPromotion(a, op, required)) {
      if (required == b.VarType())
        return handler.BinaryOp(VarAsType(a, required, fs), b, op);
      return VarBinaryOp(VarAsType(a, required, fs), VarAsType(b, required, fs), op);
    }
  }
  VarInvalidOp();
}

} // namespace

Variant VarBinaryOp(const Variant& a, const Variant& b, TVarOp op) {
  const FormatSettings& fs = FormatSettings::Invariant();
  if (op == opCompare || op == opNegate || op == opNot)
    VarInvalidOp();
  // Null wins before anything else is looked at, so the result is Null even beside an array or a
  // custom value, and handlers do not receive Null from here.
  if (a.IsNull() || b.IsNull())
    return Variant::Null();
  if (a.IsCustom() || b.IsCustom())
    return BinaryCustom(a, b, op, fs);
  if (IsOpaque(a.VarType()) || IsOpaque(b.VarType()))
    VarInvalidOp();
  // One Empty operand is replaced by a neutral value of its neighbour's sort and the call
  // repeated, once at most. Two Empties stay as they are and count as the Integer 0 in ToNum.
  if (a.IsEmpty() && !b.IsEmpty())
    return VarBinaryOp(EmptyBeside(b), b, op);
  if (b.IsEmpty() && !a.IsEmpty())
    return VarBinaryOp(a, EmptyBeside(a), op);
  const TVarType ta = a.VarType(), tb = b.VarType();
  // Adding two texts joins them, so \"1\" + \"2\" is \"12\", while \"1\" + 2 is the number 3.
  // Equal string kinds keep their kind, and 8-bit strings are joined without decoding; a mixed
  // pair gives a Unicode string.
  if (op == opAdd && IsStrType(ta) && IsStrType(tb)) {
    if (ta == varString && tb == varString)
      return Variant::FromAnsi(P(a).bytes + P(b).bytes);
    if (ta == varOleStr && tb == varOleStr)
      return Variant::FromOleStr(P(a).str + P(b).str);
    return Variant(TextOf(a) + TextOf(b));
  }
  if (op == opAnd || op == opOr || op == opXor)
    return LogicalOp(a, b, op, fs);
  return ArithmeticOp(ToNum(a, op, fs), ToNum(b, op, fs), op);
}

Variant VarUnaryOp(const Variant& v, TVarOp op) {
  const FormatSettings& fs = FormatSettings::Invariant();
  if (op != opNegate && op != opNot)
    VarInvalidOp();
  const TVarType t = v.VarType();
  if (t == varNull)
    return v;
  if (v.IsCustom())
    return HandlerOf(t).UnaryOp(v, op);
  if (IsOpaque(t))
    VarInvalidOp();
  if (op == opNot) {
    if (t == varBoolean)
      return Variant(!P(v).b);
    bool b = false;
    // Text that spells a truth value is negated as a Boolean; other text has to be a number and is
    // handled below.
    if (IsStrType(t) && BoolFromText(TextOf(v), b))
      return Variant(!b);
    if (VarTypeIsInteger(t)) {
      // The complement within the value's own width.
      const Int128 value = IntegerOf(v);
      // In 128 bits the complement of an unsigned value is negative, so the mask cuts it back to
      // the kind's width: for the Byte 5, ~5 is -6, and -6 & 255 is 250. A signed complement stays
      // in its own range and needs no mask.
      if (IsUnsignedType(t)) {
        const Int128 mask = t == varByte       ? Int128(UINT8_MAX)
                            : t == varWord     ? Int128(UINT16_MAX)
                            : t == varLongWord ? Int128(UINT32_MAX)
                                               : kUInt64Max;
        return MakeInteger(~value & mask, t);
      }
      return MakeInteger(~value, t);
    }
    const Num n = ToNum(v, op, fs);
    // Reached by Empty, floating kinds, Currency and numeric text. The value is rounded and then
    // complemented, so Empty gives -1 and 2.5 gives -3.
    return FitInteger(~NumToInteger(n), varInteger);
  }
  const Num n = ToNum(v, op, fs);
  switch (n.kind) {
  case varSingle:
    return Variant(-static_cast<float>(n.d));
  case varDouble:
    return Variant(-n.d);
  case varDate:
    return Variant(TDateTime(-n.d));
  case varCurrency:
    return CurrencyResult(-n.i);
  default:
    // The negative of an unsigned 32- or 64-bit value needs a signed 64-bit home.
    return FitInteger(-n.i, IntegerResultKind(n.kind == varLongWord || n.kind == varUInt64
                                                  ? TVarType(varInt64)
                                                  : n.kind,
                                              varInteger));
  }
}

// Joins as text whatever the kinds are, so the numbers 1 and 2 give \"12\", where adding them
// gives 3. Empty adds nothing, Null makes the result Null, and numbers and dates are written with
// the caller's settings.
Variant VarConcat(const Variant& a, const Variant& b, const FormatSettings& fs) {
  if (a.IsNull() || b.IsNull())
    return Variant::Null();
  if (a.VarType() == varString && b.VarType() == varString)
    return Variant::FromAnsi(P(a).bytes + P(b).bytes);
  return Variant(VarToStr(a, fs) + VarToStr(b, fs));
}

// ---------------------------------------------------------------------------------------
// Arrays

namespace {

// The value a new element starts with: Empty in an array of variants, otherwise what Empty
// converts to, such as 0, False or an empty string.
Variant ElementZero(TVarType elementType) {
  if (elementType == varVariant)
    return Variant();
  return VarAsType(Variant(), elementType);
}

} // namespace

Variant VarArrayCreate(int lowBound, int highBound, TVarType elementType) {
  // A high bound one below the low bound is allowed and makes an empty array. The sums are done in
  // 64 bits because subtracting 1 from the lowest int would overflow.
  check(int64_t(highBound) >= int64_t(lowBound) - 1, "VarArrayCreate: high bound below low bound");
  if (elementType == varEmpty || elementType == varNull || (elementType & ~varTypeMask) ||
      IsCustomType(elementType))
    throw EVariantError(Text("Invalid variant type"));
  // Raises for element types that have no zero value.
  const Variant zero = ElementZero(elementType);
  auto* data = new VarArrayData;
  data->low = lowBound;
  data->elementType = elementType;
  // Both bounds are inclusive, so bounds 1 and 3 give 3 - 1 + 1 = 3 elements.
  data->items.assign(size_t(int64_t(highBound) - lowBound + 1), zero);
  return VariantAccess::MakeArray(data);
}

// The block keeps its defaults, a low bound of 0 and elements of any kind, so the values are
// stored unconverted.
Variant VarArrayOf(std::initializer_list<Variant> values) {
  auto* data = new VarArrayData;
  data->items.assign(values.begin(), values.end());
  return VariantAccess::MakeArray(data);
}

int VarArrayDimCount(const Variant& v) {
  return v.IsArray() ? 1 : 0;
}

int VarArrayLowBound(const Variant& v, int dim) {
  const VarArrayData* data = VariantAccess::Array(v);
  if (dim != 1)
    VarArrayBounds();
  return data->low;
}

int VarArrayHighBound(const Variant& v, int dim) {
  const VarArrayData* data = VariantAccess::Array(v);
  if (dim != 1)
    VarArrayBounds();
  // For an empty array this is one less than the low bound, so a loop from low to high runs zero
  // times.
  return data->low + int(data->items.size()) - 1;
}

void VarArrayRedim(Variant& v, int highBound) {
  // Unshares first, so that other variants holding the same array keep their old size. The low
  // bound stays; growth appends zero values and shrinking drops elements from the end.
  VarArrayData* data = VariantAccess::MutableArray(v);
  check(int64_t(highBound) >= int64_t(data->low) - 1, "VarArrayRedim: high bound below low bound");
  data->items.resize(size_t(int64_t(highBound) - data->low + 1), ElementZero(data->elementType));
}

Variant Variant::GetElement(int index) const {
  const VarArrayData* data = VariantAccess::Array(*this);
  // Computed in 64 bits, since an index far from the low bound could overflow an int. The element
  // is returned as a copy, so changing the result does not change the array.
  const int64_t at = int64_t(index) - data->low;
  if (at < 0 || at >= int64_t(data->items.size()))
    VarArrayBounds();
  return data->items[size_t(at)];
}

void Variant::PutElement(int index, const Variant& value) {
  const VarArrayData* shared = VariantAccess::Array(*this);
  const int64_t at = int64_t(index) - shared->low;
  if (at < 0 || at >= int64_t(shared->items.size()))
    VarArrayBounds();
  // Convert before unsharing, so that a failed conversion leaves the array as it was.
  Variant stored =
      shared->elementType == varVariant ? value : VarAsType(value, shared->elementType);
  // `stored` is a separate value by now, so `value` may be an element of this array or the array
  // itself. In the latter case the copy raises the count, the write goes to a fresh block, and the
  // array does not end up containing itself.
  VariantAccess::MutableArray(*this)->items[size_t(at)] = std::move(stored);
}
