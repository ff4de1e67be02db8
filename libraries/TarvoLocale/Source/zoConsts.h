#pragma once
// Short UI texts that code refers to by key. Each key has an English default; the text
// served is the translation of the key in the pack section "Consts" when one exists, else
// the default, in both cases with the translator's escapes and ${name} variables applied.
// Texts may carry plural groups "%[one;few;many]" and gender groups "%(m;f;n;pl)", which
// FormatPlural and Genderize expand before the caller formats "%d" and "%s".

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <vector>

enum TWordGender { wgMale, wgFemale, wgNeutral, wgplural };

class TConsts {
 public:
  // The store with the section name "Consts", created on first call with the English
  // defaults of every key registered.
  static TConsts& Instance();
  // Frees the store; the next Instance() creates it afresh. Called at program exit.
  static void Finalize();

  explicit TConsts(QString sectionName);
  TConsts(const TConsts&) = delete;
  TConsts& operator=(const TConsts&) = delete;

  const QString& SectionName() const { return fSectionName; }
  // The translation of `key` in the section, else its default (empty when none).
  QString GetValue(QStringView key) const;
  // Registers or replaces the default of `key` (keys ignore ASCII case); an empty value
  // removes the key.
  void SetValue(const QString& key, const QString& value);
  // The registered default of `key`, empty when none.
  QString Default(QStringView key) const;
  // Keys in the order they were first registered.
  QStringList Keys() const;

 private:
  struct TEntry {
    QString Key;
    QString Default;
  };
  // Position in `sorted_` of `key`, or where it would go.
  bool Locate(QStringView key, size_t& position) const;
  const TEntry* Find(QStringView key) const;

  QString fSectionName;
  // In registration order, as Keys() lists them.
  std::vector<TEntry> fValues;
  // Indexes into values_, ordered by key ignoring ASCII case, for binary search.
  std::vector<size_t> fSorted;
};

// TConsts::Instance().GetValue(key).
QString ConstValue(QStringView key);

// Expands the first plural group "%[form1;form2;form3]" of `text` for `count`; text
// without a complete group is returned unchanged. A group opened inside the group raises
// Exception "Cannot pluralize folded string <text>".
QString FormatPlural(const QString& text, int count);
// FormatPlural once per count, in order: the n-th group takes the n-th count.
QString FormatPlurals(const QString& text, std::initializer_list<int> counts);
QString FormatPlurals(const QString& text, const std::vector<int>& counts);
// Expands the first gender group "%(male;female;neutral;plural)" of `text`; a group with
// fewer forms than the gender needs gives its first form. A nested group raises Exception
// "Cannot genderize folded string <text>".
QString Genderize(const QString& text, TWordGender gender);
