#pragma once
// Variant: the terminal's dynamically typed value. A type code and an inline payload;
// scalar kinds never allocate, strings share their buffers, arrays and interfaces are
// reference-counted, and registered custom kinds keep their payload inline.
//
// Type codes are the standard variant numbering, so codes stored or compared by other
// units keep their meaning: 0 Empty, 1 Null, 2 Smallint, 3 Integer, 4 Single, 5 Double,
// 6 Currency, 7 Date, 8 OleStr, 11 Boolean, 13 Unknown (interface), 16 ShortInt, 17 Byte,
// 18 Word, 19 LongWord, 20 Int64, 21 UInt64, 256 String (8-bit, Windows-1251),
// 258 UnicodeString; an array is varArray | element type; custom kinds get codes from
// varFirstCustom up when they register.
//
// Conversions that read or write text take FormatSettings (the invariant ones unless
// given). Null converts to nothing but Null (strict); Empty converts to 0, '' and false.

#include "DateTime.h"
#include "Exception.h"
#include "FormatSettings.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

using TVarType = uint16_t;

enum : TVarType {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
  varAny = 0x0101,
  varUString = 0x0102,
  varFirstCustom = 0x010F,
  varLastCustom = 0x0FFF,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

// Failed conversions: "Could not convert variant of type (%s) into type (%s)".
TT_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
// Operators a kind does not support: "Invalid variant operation".
TT_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError)
// Values that do not fit the target kind.
TT_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
// Array index outside the bounds, or array access on a value that is not an array.
TT_DECLARE_EXCEPTION(EVariantArrayError, EVariantError)

[[noreturn]] void VarCastError(); // "Invalid variant type conversion"
[[noreturn]] void VarCastError(TVarType from, TVarType to);
[[noreturn]] void VarInvalidOp(); // "Invalid variant operation"
[[noreturn]] void VarOverflowError(TVarType from, TVarType to);

// Currency: a signed count of 1/10000.
struct Currency {
  int64_t Value = 0;

  static constexpr int64_t kScale = 10000;
  constexpr Currency() = default;
  static constexpr Currency FromScaled(int64_t scaled) {
    Currency c;
    c.Value = scaled;
    return c;
  }
  double ToDouble() const { return double(Value) / kScale; }
  friend constexpr auto operator<=>(Currency, Currency) = default;
};

// Base of the reference-counted interfaces a variant can carry. The count is intrusive so
// that a record cell can hold the bare pointer and add and release it explicitly.
class IInterface {
 public:
  IInterface() = default;
  IInterface(const IInterface&) {}
  IInterface& operator=(const IInterface&) { return *this; }
  virtual ~IInterface() = default;

  void AddRef() const noexcept { fRefCount.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes.
  void Release() const noexcept {
    if (fRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  int RefCount() const noexcept { return fRefCount.load(std::memory_order_relaxed); }

 private:
  mutable std::atomic<int> fRefCount{0};
};

// An owning reference to an IInterface object (or to a class derived from it).
template <class T> class InterfacePtr {
 public:
  InterfacePtr() = default;
  InterfacePtr(std::nullptr_t) {}
  // Takes a reference to `object`, which may be freshly created with a count of zero.
  explicit InterfacePtr(T* object) : fPtr(object) {
    if (fPtr)
      fPtr->AddRef();
  }
  InterfacePtr(const InterfacePtr& other) : InterfacePtr(other.fPtr) {}
  InterfacePtr(InterfacePtr&& other) noexcept : fPtr(std::exchange(other.fPtr, nullptr)) {}
  template <class U> InterfacePtr(const InterfacePtr<U>& other) : InterfacePtr(other.get()) {}
  ~InterfacePtr() {
    if (fPtr)
      fPtr->Release();
  }
  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(fPtr, other.fPtr);
    return *this;
  }

  T* get() const { return fPtr; }
  T* operator->() const { return fPtr; }
  T& operator*() const { return *fPtr; }
  explicit operator bool() const { return fPtr != nullptr; }
  friend bool operator==(const InterfacePtr& a, const InterfacePtr& b) { return a.fPtr == b.fPtr; }

  // The same object seen through another of its interfaces; null when it has none.
  template <class U> InterfacePtr<U> As() const { return InterfacePtr<U>(dynamic_cast<U*>(fPtr)); }

 private:
  T* fPtr = nullptr;
};

template <class T, class... Args> InterfacePtr<T> MakeInterface(Args&&... args) {
  return InterfacePtr<T>(new T(std::forward<Args>(args)...));
}

enum TVarOp {
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,
  opIntDivide,
  opModulus,
  opAnd,
  opOr,
  opXor,
  opCompare,
  opNegate,
  opNot,
};

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class TCustomVariantType;
struct VarArrayData;

class Variant {
 public:
  // Bytes of a custom kind's inline payload.
  static constexpr int kCustomPayloadSize = 24;

  Variant() noexcept : fType(varEmpty), fOwns(false) { fU.i64 = 0; }
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  ~Variant() {
    if (fOwns)
      Release();
  }
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;

  Variant(bool value) : Variant(Typed{}, varBoolean) { fU.b = value; }
  Variant(signed char value) : Variant(Typed{}, varShortInt) { fU.i8 = value; }
  Variant(unsigned char value) : Variant(Typed{}, varByte) { fU.u8 = value; }
  Variant(short value) : Variant(Typed{}, varSmallint) { fU.i16 = value; }
  Variant(unsigned short value) : Variant(Typed{}, varWord) { fU.u16 = value; }
  Variant(int value) : Variant(Typed{}, varInteger) { fU.i32 = value; }
  Variant(unsigned value) : Variant(Typed{}, varLongWord) { fU.u32 = value; }
  Variant(long value) : Variant(Typed{}, varInt64) { fU.i64 = value; }
  Variant(unsigned long value) : Variant(Typed{}, varUInt64) { fU.u64 = value; }
  Variant(long long value) : Variant(Typed{}, varInt64) { fU.i64 = value; }
  Variant(unsigned long long value) : Variant(Typed{}, varUInt64) { fU.u64 = value; }
  Variant(float value) : Variant(Typed{}, varSingle) { fU.f32 = value; }
  Variant(double value) : Variant(Typed{}, varDouble) { fU.f64 = value; }
  Variant(Currency value) : Variant(Typed{}, varCurrency) { fU.i64 = value.Value; }
  Variant(TDateTime value) : Variant(Typed{}, varDate) { fU.f64 = value.Value; }
  Variant(const QString& value) : Variant(Typed{}, varUString) { SetString(value); }
  Variant(QString&& value) : Variant(Typed{}, varUString) { SetString(std::move(value)); }
  Variant(const char* utf8) : Variant(QString::fromUtf8(utf8)) {}
  Variant(const char16_t* text) : Variant(QString::fromUtf16(text)) {}
  Variant(QChar ch) : Variant(QString(ch)) {}
  Variant(char) = delete; // a character is not a number: say QChar or a string
  template <class T> Variant(const InterfacePtr<T>& value) : Variant(Typed{}, varUnknown) {
    SetInterface(value.get());
  }

  static Variant Null() { return Variant(Typed{}, varNull); }
  // 8-bit text in Windows-1251.
  static Variant FromAnsi(QByteArray bytes);
  // UTF-16 text with the OleStr code (the wide string of 8-bit-era units).
  static Variant FromOleStr(QString text);
  // A custom kind: `size` bytes at `payload` (at most kCustomPayloadSize, the rest zero)
  // are copied into the variant by the handler of `type`.
  static Variant FromCustom(TVarType type, const void* payload, size_t size);
  // T may itself be a pointer: then the pointer is the payload.
  // NOLINTBEGIN(bugprone-sizeof-expression)
  template <class T> static Variant FromCustom(TVarType type, const T& payload) {
    static_assert(sizeof(T) <= kCustomPayloadSize && alignof(T) <= 8);
    return FromCustom(type, &payload, sizeof(T));
  }
  // NOLINTEND(bugprone-sizeof-expression)

  TVarType VarType() const { return fType; }
  bool IsEmpty() const { return fType == varEmpty; }
  bool IsNull() const { return fType == varNull; }
  bool IsArray() const { return (fType & varArray) != 0; }
  bool IsCustom() const { return fType >= varFirstCustom && fType <= varLastCustom; }
  void Clear();

  // Conversions; each raises EVariantTypeCastError or EVariantOverflowError as VarAsType.
  bool AsBoolean(const FormatSettings& fs = FormatSettings::Invariant()) const;
  int32_t AsInteger(const FormatSettings& fs = FormatSettings::Invariant()) const;
  int64_t AsInt64(const FormatSettings& fs = FormatSettings::Invariant()) const;
  uint64_t AsUInt64(const FormatSettings& fs = FormatSettings::Invariant()) const;
  double AsDouble(const FormatSettings& fs = FormatSettings::Invariant()) const;
  Currency AsCurrency(const FormatSettings& fs = FormatSettings::Invariant()) const;
  TDateTime AsDateTime(const FormatSettings& fs = FormatSettings::Invariant()) const;
  QString AsString(const FormatSettings& fs = FormatSettings::Invariant()) const;
  QByteArray AsAnsiString(const FormatSettings& fs = FormatSettings::Invariant()) const;
  // Empty gives a null reference; every other kind but an interface raises.
  InterfacePtr<IInterface> AsInterface() const;

  // The payload of a custom kind (kCustomPayloadSize bytes, aligned for 8).
  const void* CustomData() const { return fU.custom; }
  template <class T> const T& CustomAs() const {
    static_assert(sizeof(T) <= kCustomPayloadSize && alignof(T) <= 8);
    return *std::launder(reinterpret_cast<const T*>(fU.custom));
  }

  // Elements of an array (see VarArrayCreate); raise EVariantArrayError off bounds.
  Variant GetElement(int index) const;
  void PutElement(int index, const Variant& value);

 private:
  friend struct VarArrayData;
  friend class VariantAccess;

  struct Typed {};
  Variant(Typed, TVarType type) noexcept : fType(type), fOwns(false) { fU.i64 = 0; }
  void SetString(const QString& value);
  void SetString(QString&& value);
  void SetInterface(IInterface* value);
  void Release() noexcept;
  void CopyFrom(const Variant& other);

  TVarType fType;
  // The payload holds a reference (string, array, interface, custom) that copying adds
  // and destruction releases; otherwise it is plain bytes.
  bool fOwns;
  union Payload {
    Payload() {}
    ~Payload() {}
    bool b;
    int8_t i8;
    uint8_t u8;
    int16_t i16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f32;
    double f64;
    QString str;
    QByteArray bytes;
    IInterface* intf;
    VarArrayData* array;
    alignas(8) unsigned char custom[kCustomPayloadSize];
  } fU;
};

// A registered custom kind. One object per kind, registered at start-up with
// RegisterCustomVariantType and alive until the process ends; after registration it is only
// read, so its variants may be used on any thread.
//
// A payload lives inside the variant and is moved by copying its bytes: it must be a plain
// value or hold one owning pointer, never a pointer into itself.
class TCustomVariantType {
 public:
  TCustomVariantType() = default;
  TCustomVariantType(const TCustomVariantType&) = delete;
  TCustomVariantType& operator=(const TCustomVariantType&) = delete;
  virtual ~TCustomVariantType();

  // The code assigned at registration.
  TVarType VarType() const { return fVarType; }
  // The kind's name in messages ("Could not convert variant of type (%s) ...").
  virtual QString Name() const = 0;

  // `dest` is uninitialised storage; the default copies the bytes.
  virtual void Copy(void* dest, const void* source) const;
  // The default does nothing (a plain value).
  virtual void Clear(void* payload) const;
  // VarIsClear: the default says no.
  virtual bool IsClear(const Variant& value) const;

  // Promotion when one operand of a binary operator or comparison is of this kind.
  // RightPromotion is asked when this kind is on the left and `right` is of another kind;
  // LeftPromotion when this kind is on the right. Returning true with `required` set to
  // this kind converts the other operand to this kind (Cast) and calls BinaryOp or Compare;
  // with another code, both operands are converted to that kind and the built-in rules
  // apply (so a kind can let Double win). The defaults ask for this kind.
  virtual bool LeftPromotion(const Variant& left, TVarOp op, TVarType& required) const;
  virtual bool RightPromotion(const Variant& right, TVarOp op, TVarType& required) const;

  // `source` is of any other kind; the result is of this kind. The default asks another
  // custom kind's CastTo and raises the cast error for the built-in kinds.
  virtual Variant Cast(const Variant& source, const FormatSettings& fs) const;
  // `source` is of this kind; the result is of `target`. The default raises the cast error.
  virtual Variant CastTo(const Variant& source, TVarType target, const FormatSettings& fs) const;

  // Both operands are of this kind. The defaults raise "Invalid variant operation".
  virtual Variant BinaryOp(const Variant& left, const Variant& right, TVarOp op) const;
  virtual Variant UnaryOp(const Variant& value, TVarOp op) const;
  virtual TVariantRelationship Compare(const Variant& left, const Variant& right) const;

 private:
  friend TVarType RegisterCustomVariantType(std::unique_ptr<TCustomVariantType> handler);
  TVarType fVarType = varEmpty;
};

// Takes ownership of `handler`, assigns it the next free code and returns that code.
// Call it from start-up code, before values of the kind are made.
TVarType RegisterCustomVariantType(std::unique_ptr<TCustomVariantType> handler);
// The handler of a custom code, or null.
const TCustomVariantType* FindCustomVariantType(TVarType type);

// Type codes and names.
inline TVarType VarType(const Variant& v) {
  return v.VarType();
}
inline bool VarIsType(const Variant& v, TVarType type) {
  return v.VarType() == type;
}
inline bool VarIsEmpty(const Variant& v) {
  return v.IsEmpty();
}
inline bool VarIsNull(const Variant& v) {
  return v.IsNull();
}
// Empty, a null interface or a custom value its kind calls clear.
bool VarIsClear(const Variant& v);
// The signed and unsigned integer kinds, 8 to 64 bits.
bool VarTypeIsInteger(TVarType type);
// Integer kinds and Boolean.
bool VarIsOrdinal(const Variant& v);
// Single, Double and Currency.
bool VarIsFloat(const Variant& v);
// Ordinal or float (a Date, a string or a custom kind is not numeric).
bool VarIsNumeric(const Variant& v);
// OleStr, String and UnicodeString.
bool VarIsStr(const Variant& v);
inline bool VarIsArray(const Variant& v) {
  return v.IsArray();
}
inline bool VarIsCustom(const Variant& v) {
  return v.IsCustom();
}
// "Empty", "Null", "Smallint", "Integer", "Double", "UnicodeString", "String",
// "Array Variant", a custom kind's Name(), "$0009" for codes without a name.
QString VarTypeAsText(TVarType type);

// Conversion to another kind; the same kind gives a copy.
Variant VarAsType(const Variant& v, TVarType type,
                  const FormatSettings& fs = FormatSettings::Invariant());
inline void VarCast(Variant& dest, const Variant& source, TVarType type,
                    const FormatSettings& fs = FormatSettings::Invariant()) {
  dest = VarAsType(source, type, fs);
}
// The text of a value; Null gives the empty string.
QString VarToStr(const Variant& v, const FormatSettings& fs = FormatSettings::Invariant());
QString VarToStrDef(const Variant& v, const QString& defaultText,
                    const FormatSettings& fs = FormatSettings::Invariant());
TDateTime VarToDateTime(const Variant& v, const FormatSettings& fs = FormatSettings::Invariant());

// Comparison with an ordered result. Empty against Empty and Null against Null are
// equal; Empty or Null against anything else is vrNotEqual.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// vrEqual under the rules of VarCompareValue.
bool VarSameValue(const Variant& a, const Variant& b);

// Operators. Comparison operators: Null equals only Null and is less than every other value;
// Empty compares as 0 or ''; a string against a number is read as a number. Arithmetic:
// Null propagates, Empty acts as 0 or '', "+" of two strings concatenates.
bool operator==(const Variant& a, const Variant& b);
bool operator<(const Variant& a, const Variant& b);
inline bool operator!=(const Variant& a, const Variant& b) {
  return !(a == b);
}
bool operator<=(const Variant& a, const Variant& b);
inline bool operator>(const Variant& a, const Variant& b) {
  return b < a;
}
inline bool operator>=(const Variant& a, const Variant& b) {
  return b <= a;
}

Variant VarBinaryOp(const Variant& a, const Variant& b, TVarOp op);
Variant VarUnaryOp(const Variant& v, TVarOp op);
inline Variant operator+(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opAdd);
}
inline Variant operator-(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opSubtract);
}
inline Variant operator*(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opMultiply);
}
inline Variant operator/(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opDivide);
}
inline Variant operator%(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opModulus);
}
inline Variant operator&(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opAnd);
}
inline Variant operator|(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opOr);
}
inline Variant operator^(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opXor);
}
inline Variant operator-(const Variant& v) {
  return VarUnaryOp(v, opNegate);
}
inline Variant operator~(const Variant& v) {
  return VarUnaryOp(v, opNot);
}
// Integer division (truncates toward zero) and modulus.
inline Variant VarIntDiv(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opIntDivide);
}
inline Variant VarMod(const Variant& a, const Variant& b) {
  return VarBinaryOp(a, b, opModulus);
}
// Logical on Booleans, bitwise on integers.
inline Variant VarNot(const Variant& v) {
  return VarUnaryOp(v, opNot);
}
// Both operands as text, joined; Null propagates.
Variant VarConcat(const Variant& a, const Variant& b,
                  const FormatSettings& fs = FormatSettings::Invariant());

// One-dimensional arrays with a low bound. Copies share the elements until one is changed.
// An array of another element type than varVariant converts what is stored to that type.
Variant VarArrayCreate(int lowBound, int highBound, TVarType elementType = varVariant);
Variant VarArrayOf(std::initializer_list<Variant> values);
int VarArrayDimCount(const Variant& v); // 0 for a value that is not an array
int VarArrayLowBound(const Variant& v, int dim = 1);
int VarArrayHighBound(const Variant& v, int dim = 1);
inline Variant VarArrayGet(const Variant& v, int index) {
  return v.GetElement(index);
}
inline void VarArrayPut(Variant& v, const Variant& value, int index) {
  v.PutElement(index, value);
}
// New high bound; kept elements keep their values, new ones are Empty (or the element
// type's zero).
void VarArrayRedim(Variant& v, int highBound);

inline Variant Unassigned() {
  return Variant();
}
inline Variant Null() {
  return Variant::Null();
}
