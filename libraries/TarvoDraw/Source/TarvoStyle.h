#pragma once
// Colour and style schemes: named colour pairs, style sets of a default colour, a font and
// named pairs, shared schemes that own a style set, and stylers that bind a scheme to one
// target and keep a local set whose unset values come from the scheme.
//
// A colour of 0 means "not set" wherever a colour is optional.

#include "Platform/Rtl/Component.h"
#include "libraries/TarvoDraw/Source/TarvoPaint.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TTarvoColorValue : uint8_t { tcvBackColor, tcvForeColor };
// Sets of TTarvoColorValue / TTarvoStyleValue, bit (1 << value).
using TTarvoColorValues = uint8_t;
enum TTarvoStyleValue : uint8_t { tsvColor, tsvFont };
using TTarvoStyleValues = uint8_t;
constexpr uint8_t Bit(uint8_t value) {
  return uint8_t(1u << value);
}

// The font of a style set as a value; views map it to their toolkit's font.
struct TTarvoFont {
  QString Family;
  double Size = 9;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TTarvoFont&, const TTarvoFont&) = default;
};

class TTarvoColorsCollection;

// A named pair of an optional background and an optional foreground colour.
class TTarvoCustomColors {
 public:
  explicit TTarvoCustomColors(TTarvoColorsCollection* collection = nullptr);
  virtual ~TTarvoCustomColors() = default;
  TTarvoCustomColors(const TTarvoCustomColors&) = delete;
  TTarvoCustomColors& operator=(const TTarvoCustomColors&) = delete;

  // Name, Caption, Available, BackColor, ForeColor, Specified through the setters, then
  // Origin and the resolved colours as they are.
  virtual void AssignTo(TTarvoCustomColors& dest) const;
  void Assign(const TTarvoCustomColors& source) { source.AssignTo(*this); }

  // Name, or "TTarvoColors" when it is empty.
  QString DisplayName() const;
  bool HasBackColor() const { return (fSpecified & Bit(tcvBackColor)) != 0; }
  bool HasForeColor() const { return (fSpecified & Bit(tcvForeColor)) != 0; }
  // The colour in force.
  TAlphaColor GetColor(TTarvoColorValue value) const;
  // The colour that makes this entry differ from its origin; 0 when none.
  TAlphaColor GetValue(TTarvoColorValue value) const;
  // The inverse of GetValue: 0 unspecifies, any other colour sets and specifies. Only for a
  // value in Available.
  void SetValue(TTarvoColorValue value, TAlphaColor color);
  bool Customized() const;

  // The stored caption, or Name when it is empty.
  QString Caption() const;
  // A caption equal to Name is stored as empty.
  void SetCaption(const QString& value);
  bool IsCaptionStored() const;
  TTarvoColorValues Available() const { return fAvailable; }
  void SetAvailable(TTarvoColorValues value);
  TAlphaColor BackColor() const { return fBackColor; }
  void SetBackColor(TAlphaColor value);
  TAlphaColor ForeColor() const { return fForeColor; }
  void SetForeColor(TAlphaColor value);
  // Compared exactly, case-sensitive.
  const QString& Name() const { return fName; }
  void SetName(const QString& value);
  // The entry of another collection this one inherits from; not owned.
  const TTarvoCustomColors* Origin() const { return fOrigin; }
  TTarvoColorValues Specified() const { return fSpecified; }
  void SetSpecified(TTarvoColorValues value);
  TAlphaColor ResolvedBackColor() const { return fResolvedBackColor; }
  TAlphaColor ResolvedForeColor() const { return fResolvedForeColor; }
  TTarvoColorsCollection* Collection() const { return fCollection; }

  std::function<void(TTarvoCustomColors&)> OnChange;

 protected:
  virtual void DoChange();

 private:
  friend class TTarvoColorsCollection;
  friend class TTarvoCustomStyles;
  TAlphaColor OwnColor(TTarvoColorValue value) const;

  TTarvoColorsCollection* fCollection;
  TTarvoColorValues fAvailable = 0;
  QString fCaption;
  TAlphaColor fBackColor = 0;
  TAlphaColor fForeColor = 0;
  QString fName;
  const TTarvoCustomColors* fOrigin = nullptr;
  TTarvoColorValues fSpecified = 0;
  TAlphaColor fResolvedBackColor = 0;
  TAlphaColor fResolvedForeColor = 0;
};
using TTarvoColors = TTarvoCustomColors;

// An owned, ordered collection of entries. A change of one entry is reported with the entry;
// adding, deleting, and the end of an outermost update bracket in which something changed,
// with null.
class TTarvoColorsCollection {
 public:
  TTarvoColorsCollection() = default;
  virtual ~TTarvoColorsCollection();
  TTarvoColorsCollection(const TTarvoColorsCollection&) = delete;
  TTarvoColorsCollection& operator=(const TTarvoColorsCollection&) = delete;

  TTarvoCustomColors& Add();
  int Count() const { return int(fItems.size()); }
  // Raises EListError for a bad index.
  TTarvoCustomColors& Items(int index) const;
  // Assigns `value` to the existing item at `index`.
  void SetItem(int index, const TTarvoCustomColors& value);
  void Delete(int index);
  void Clear();
  // The first item of exactly that name; null when none.
  TTarvoCustomColors* Find(const QString& name) const;
  TTarvoCustomColors* GetName(const QString& name) const { return Find(name); }
  // Find, else a new item of that name.
  TTarvoCustomColors& FindOrAdd(const QString& name);
  bool Customized() const;
  // Becomes a fresh copy of `source` whose entries inherit from `source`'s.
  void Borrow(const TTarvoColorsCollection& source);
  // The origin is going: the entries forget theirs and keep the values they have.
  void ForgetOrigin();
  const TTarvoColorsCollection* Origin() const { return fOrigin; }
  // Copies the entries by position (the collection's own assignment).
  void Assign(const TTarvoColorsCollection& source);

  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  // Called with the changed item, or null for the whole collection.
  virtual void Update(TTarvoCustomColors* item);

  std::function<void(TTarvoColorsCollection&, TTarvoCustomColors*)> OnUpdate;

 private:
  friend class TTarvoCustomColors;
  void Changed(TTarvoCustomColors* item);

  std::vector<std::unique_ptr<TTarvoCustomColors>> fItems;
  const TTarvoColorsCollection* fOrigin = nullptr;
  int fUpdateCount = 0;
  bool fChangedInUpdate = false;
};

// A default colour, a font and named colour pairs. Changes come out as one OnChange each,
// or one per BeginChanges/LeaveChanges bracket (none when nothing changed).
class TTarvoCustomStyles {
 public:
  explicit TTarvoCustomStyles(void* owner = nullptr);
  virtual ~TTarvoCustomStyles();
  TTarvoCustomStyles(const TTarvoCustomStyles&) = delete;
  TTarvoCustomStyles& operator=(const TTarvoCustomStyles&) = delete;

  // Colour, font and Owns through the setters, then the entries matched by name (added when
  // missing, extra ones deleted), all as one change.
  virtual void AssignTo(TTarvoCustomStyles& dest) const;
  void Assign(const TTarvoCustomStyles& source) { source.AssignTo(*this); }

  void* Owner() const { return fOwner; }
  TAlphaColor Color() const { return fColor; }
  // 0 takes tsvColor out of Owns (the colour is inherited again), anything else puts it in.
  void SetColor(TAlphaColor value);
  const TTarvoFont& Font() const { return fFont; }
  void SetFont(const TTarvoFont& value);
  TTarvoColorsCollection& Items() { return fItems; }
  const TTarvoColorsCollection& Items() const { return fItems; }
  void SetItems(const TTarvoColorsCollection& value) { fItems.Assign(value); }
  TTarvoStyleValues Owns() const { return fOwns; }
  void SetOwns(TTarvoStyleValues value);
  bool HasColor() const { return (fOwns & Bit(tsvColor)) != 0; }
  bool HasFont() const { return (fOwns & Bit(tsvFont)) != 0; }

  void BeginChanges() { ++fLockCount; }
  void LeaveChanges();
  void ForceChanged();

  virtual bool Customized() const;
  // Drops every local customisation of the entries by borrowing from their origin again.
  virtual void Reset();
  // Takes the colour and the font that are not the set's own from `source` (when given)
  // and resolves every entry.
  virtual void Update(const TTarvoCustomStyles* source);

  // Named colour pairs of a style set kind besides Items, by property name (none here).
  virtual std::vector<std::pair<QString, TTarvoCustomColors*>> ColorSets() { return {}; }

  std::function<void(TTarvoCustomStyles&)> OnChange;

 protected:
  virtual void DoChange();
  // Resolves one colour pair of this set against `origin` (none: against nothing), as
  // Update resolves the entries: a value of its own, else the origin's, else the set's
  // colour for the background.
  void ResolveEntry(TTarvoCustomColors& item, const TTarvoCustomColors* origin) const;

 private:
  void FontChanged();

  void* fOwner;
  TAlphaColor fColor = 0;
  TTarvoFont fFont;
  TTarvoColorsCollection fItems;
  bool fInheritingColor = false;
  bool fInheritingFont = false;
  TTarvoStyleValues fOwns = 0;
  int fLockCount = 0;
  int fPendingCount = 0;
};

class TTarvoSimpleStyles : public TTarvoCustomStyles {
 public:
  using TTarvoCustomStyles::TTarvoCustomStyles;
};

// What a styler shows its styles on.
class ITarvoStyleTarget {
 public:
  virtual ~ITarvoStyleTarget() = default;
  virtual void ReloadPresentation() = 0;
};

class TTarvoCustomStyler;

// A named, shared scheme: its current styles, a backup, and the stylers that follow it.
class TTarvoCustomScheme : public TComponent {
 public:
  ~TTarvoCustomScheme() override;

  // Name (with the component's renaming checks), Tag and the styles.
  virtual void AssignTo(TTarvoCustomScheme& dest) const;

  QString Caption() const;
  // A caption equal to the name is stored as empty; raises no change.
  void SetCaption(const QString& value);
  bool IsCaptionStored() const;
  TTarvoCustomStyles& Styles() { return *fStyles; }
  const TTarvoCustomStyles& Styles() const { return *fStyles; }
  void SetStyles(const TTarvoCustomStyles& value) { fStyles->Assign(value); }
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  int64_t Tag = 0;

  void Backup() { fBackup->Assign(*fStyles); }
  void Recall() { fStyles->Assign(*fBackup); }
  void RegisterStyler(TTarvoCustomStyler* styler);
  void UnregisterStyler(TTarvoCustomStyler* styler);
  int StylerCount() const { return int(fStylers.size()); }

  std::function<void(TTarvoCustomScheme&)> OnChange;

 protected:
  // A concrete scheme passes two new sets of its kind: the current styles and the backup.
  TTarvoCustomScheme(TComponent* owner, std::unique_ptr<TTarvoCustomStyles> styles,
                     std::unique_ptr<TTarvoCustomStyles> backup);
  virtual void DoChange();

 private:
  std::vector<TTarvoCustomStyler*> fStylers;
  QString fCaption;
  std::unique_ptr<TTarvoCustomStyles> fStyles;
  std::unique_ptr<TTarvoCustomStyles> fBackup;
  bool fModified = false;
};

// Opaque white, colour and font its own.
class TTarvoSimpleScheme : public TTarvoCustomScheme {
 public:
  explicit TTarvoSimpleScheme(TComponent* owner = nullptr);
  static std::unique_ptr<TTarvoCustomStyles> CreateStyles(void* owner);
};

// Binds a scheme to a target: on every change of the scheme, of the local styles and of
// either binding it updates the local styles from the scheme, raises OnChange and reloads the
// target. A target must be unbound (SetTarget(nullptr)) before it is destroyed; a scheme that
// is destroyed unbinds its stylers itself.
class TTarvoCustomStyler : public TComponent {
 public:
  ~TTarvoCustomStyler() override;

  virtual void AssignTo(TTarvoCustomStyler& dest) const;

  TTarvoCustomScheme* Scheme() const { return fScheme; }
  void SetScheme(TTarvoCustomScheme* value);
  TTarvoCustomStyles& Styles() { return *fStyles; }
  void SetStyles(const TTarvoCustomStyles& value) { fStyles->Assign(value); }
  ITarvoStyleTarget* Target() const { return fTarget; }
  void SetTarget(ITarvoStyleTarget* value);
  int64_t Tag = 0;

  std::function<void(TTarvoCustomStyler&)> OnChange;

  virtual void ApplyStyles();

 protected:
  TTarvoCustomStyler(TComponent* owner, std::unique_ptr<TTarvoCustomStyles> styles);
  virtual void AttachTarget() {}
  virtual void DetachTarget() {}

 private:
  friend class TTarvoCustomScheme;
  // The scheme is being destroyed: forget it without calling back into it.
  void SchemeGone();

  bool fApplying = false;
  TTarvoCustomScheme* fScheme = nullptr;
  std::unique_ptr<TTarvoCustomStyles> fStyles;
  ITarvoStyleTarget* fTarget = nullptr;
};
