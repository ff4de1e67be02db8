/*
 * Keeps translated texts in named sections and loads them from INI-style lines. SetText and
 * SetStrings feed lines to Parse, which gathers the entries of each section and hands them to
 * Merge in one go. Loading adds to what is held, so a later pack overrides equal idents and leaves
 * the rest. Lookups go section first, then ident, and fall back to the caller's default. Calls on
 * the section list that can alter its contents raise fStamp.
 */
#include "MemIniStorage.h"

#include <algorithm>
#include <unordered_map>

namespace {

inline bool IsBlank(QChar c) {
  return c.unicode() <= 32;
}

// Trims characters with codes up to 32 at both ends.
QStringView TrimLow(QStringView text) {
  qsizetype begin = 0;
  // Text made only of blanks ends with both indexes equal and gives an empty view.
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return text.sliced(begin, end - begin);
}

// Calls `f` with each line of `text`; lines end at CR, LF or CR LF, and a final line
// break does not start another line.
template <class F> void ForEachLine(QStringView text, F&& f) {
  qsizetype start = 0;
  const qsizetype size = text.size();
  qsizetype i = 0;
  while (i < size) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n') {
      f(text.sliced(start, i - start));
      // CR LF counts as one break: "a", CR LF, CR LF, "b" yields "a", an empty line and "b".
      if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
        ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Passes on a last line that has no break after it.
  if (start < size)
    f(text.sliced(start));
}

} // namespace

QString TTarvoTranslateSection::Read(QStringView ident, const QString& defaultText) const {
  const TTarvoTranslateValue* value = FindObject(ident);
  return value ? value->Text : defaultText;
}

// Hands back the old text and changes only Text; Merge, by contrast, replaces the whole value.
QString TTarvoTranslateSection::Replace(QStringView ident, const QString& text) {
  TTarvoTranslateValue& value = NeedObject(ident);
  QString previous = std::move(value.Text);
  value.Text = text;
  return previous;
}

// Merges two sorted runs in one pass, so fItems must already be ordered by CompareIdentifiers, and
// stays so. Held a and c with entries b=1, c=2, b=3 become a, b=3, c=2.
void TTarvoTranslateSection::Merge(std::vector<TEntry>&& entries) {
  if (entries.empty())
    return;
  // Stable, so that among equal idents the last one read stays last.
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return CompareIdentifiers(a.Ident, b.Ident) < 0;
  });
  std::vector<Item> merged;
  merged.reserve(fItems.size() + entries.size());
  auto held = fItems.begin();
  for (auto entry = entries.begin(); entry != entries.end();) {
    // Finds the end of a run of equal idents. A new item takes its spelling from the first of the
    // run and its text from the last.
    auto last = entry;
    while (last + 1 != entries.end() && CompareIdentifiers(last[1].Ident, entry->Ident) == 0)
      ++last;
    // Held items that sort before this ident go first, keeping the result in order.
    while (held != fItems.end() && CompareIdentifiers(held->Name, entry->Ident) < 0)
      merged.push_back(std::move(*held++));
    if (held != fItems.end() && CompareIdentifiers(held->Name, entry->Ident) == 0) {
      // The name already held keeps its spelling; only the text changes.
      held->Object = TTarvoTranslateValue{std::move(last->Text), {}, 0};
      merged.push_back(std::move(*held++));
    } else {
      merged.push_back(
          Item{std::move(entry->Ident), TTarvoTranslateValue{std::move(last->Text), {}, 0}});
    }
    entry = last + 1;
  }
  while (held != fItems.end())
    merged.push_back(std::move(*held++));
  fItems = std::move(merged);
}

// Takes a function that calls back with each line, so string lists and whole text share one
// parser.
template <class Lines> void TTarvoTranslateSections::Parse(const Lines& lines) {
  // Entries are gathered per section and merged once, so a pack of n entries costs
  // n log n instead of n insertions into sorted arrays.
  std::vector<std::pair<TTarvoTranslateSection*, std::vector<TTarvoTranslateSection::TEntry>>>
      batches;
  // Section pointers are usable as keys because each section is its own heap object, which stays
  // put when further sections are added.
  std::unordered_map<TTarvoTranslateSection*, size_t> batchOf;
  std::vector<TTarvoTranslateSection::TEntry>* current = nullptr;

  lines([&](QStringView raw) {
    const QStringView line = TrimLow(raw);
    if (line.isEmpty() || line.front() == u';')
      return;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      // The section is created even if no entries follow. Blanks inside the brackets belong to the
      // name.
      TTarvoTranslateSection* section = &NeedSection(line.sliced(1, line.size() - 2));
      // A section that appears again continues its earlier batch, so line order still decides
      // which duplicate wins.
      auto [it, added] = batchOf.try_emplace(section, batches.size());
      if (added)
        batches.push_back({section, {}});
      // Taken afresh at each header, because push_back may move the batches and leave an older
      // pointer dangling.
      current = &batches[it->second].second;
      return;
    }
    // Entries before the first section header are dropped.
    if (!current)
      return;
    // Only the first equals sign splits: "a=b=c" gives ident "a" and text "b=c". "a=" is kept with
    // an empty text, while a line without the sign is skipped.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
      return;
    current->push_back(
        {TrimLow(line.first(equals)).toString(), TrimLow(line.sliced(equals + 1)).toString()});
  });

  for (auto& [section, entries] : batches)
    section->Merge(std::move(entries));
  ++fStamp;
}

void TTarvoTranslateSections::SetStrings(const QStringList& lines) {
  Parse([&](auto&& f) {
    for (const QString& line : lines)
      f(QStringView(line));
  });
}

void TTarvoTranslateSections::SetText(QStringView text) {
  Parse([&](auto&& f) { ForEachLine(text, f); });
}

QString TTarvoTranslateSections::ReadString(QStringView section, QStringView ident,
                                            const QString& defaultText) const {
  const TTarvoTranslateValue* value = FindValue(section, ident);
  return value ? value->Text : defaultText;
}

// Creates the section if it is missing.
QString TTarvoTranslateSections::ReplaceString(QStringView section, QStringView ident,
                                               const QString& value) {
  ++fStamp;
  return NeedSection(section).Replace(ident, value);
}

void TTarvoTranslateSections::DeleteString(QStringView section, QStringView ident) {
  if (std::unique_ptr<TTarvoTranslateSection>* found = FindObject(section)) {
    // Raised once the section is found, whether or not it holds the ident.
    ++fStamp;
    (*found)->Delete(ident);
  }
}

// The list stores owning pointers, so the result is unwrapped here; null means no such section.
const TTarvoTranslateSection* TTarvoTranslateSections::FindSection(QStringView name) const {
  const std::unique_ptr<TTarvoTranslateSection>* found = FindObject(name);
  return found ? found->get() : nullptr;
}

const TTarvoTranslateValue* TTarvoTranslateSections::FindValue(QStringView section,
                                                               QStringView ident) const {
  const TTarvoTranslateSection* found = FindSection(section);
  return found ? found->FindValue(ident) : nullptr;
}

TTarvoTranslateSection& TTarvoTranslateSections::NeedSection(QStringView name) {
  std::unique_ptr<TTarvoTranslateSection>& section = NeedObject(name);
  // A newly added slot holds a null pointer and gets its section here, so callers can rely on the
  // reference.
  if (!section)
    section = std::make_unique<TTarvoTranslateSection>(name.toString());
  return *section;
}

// Raises the stamp even when no section has this name.
void TTarvoTranslateSections::Delete(QStringView name) {
  ++fStamp;
  TTarvoTranslateList::Delete(name);
}

void TTarvoTranslateSections::Clear() {
  ++fStamp;
  TTarvoTranslateList::Clear();
}
