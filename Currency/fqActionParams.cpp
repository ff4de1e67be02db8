/*
 * Turns the catalogue's compact parameter text into specs in three stages: the text is cut into
 * entries, each entry is recognised as one of four forms, and what follows its name and value is
 * read as flags. Anything unknown among the flags throws, so a caller gets either the complete
 * list or an exception. The functions keep no state between calls.
 */
#include "Currency/fqActionParams.h"

#include <array>
#include <stdexcept>

namespace {

// RelationOf returns the index of a word and ReadFlags casts it to TRvsRelation, so the order here
// must match the enum's.
constexpr std::array<const char*, kRvsRelationCount> kRelationWords = {
    "prEQ", "prNE", "prGT", "prGE", "prLT", "prLE", "prCS", "prNS", "prEN", "prNN", "prEE", "prBW"};

// The index is cast to TRvsParamOption, so these words too must stay in the enum's order.
constexpr std::array<const char*, 9> kOptionWords = {"poStorable",  "poNoLookup",  "poFirmId",
                                                     "poCriteria",  "poStoreNull", "poPartial",
                                                     "poNoCompare", "poSkipNull",  "poAuxiliary"};

[[noreturn]] void Refuse(const QString& what, const QString& text) {
  // Both arguments go into one arg() call, which replaces them in a single pass. Catalogue text
  // often contains "%", and with chained calls a "%2" inside it would be taken for a placeholder.
  throw std::invalid_argument(
      QStringLiteral("action parameters \"%1\": %2").arg(text, what).toStdString());
}

int RelationOf(const QString& word) {
  for (size_t i = 0; i < kRelationWords.size(); ++i)
    if (word == QLatin1String(kRelationWords[i]))
      return int(i);
  return -1;
}

int OptionOf(const QString& word) {
  for (size_t i = 0; i < kOptionWords.size(); ++i)
    if (word == QLatin1String(kOptionWords[i]))
      return int(i);
  return -1;
}

// A ";" is accepted, which lets joined names such as "FROMFIRMID;FIRMID" through.
bool IsColumnName(const QString& name) {
  if (name.isEmpty() || name == u"." || name.startsWith(u'-'))
    return false;
  for (const QChar ch : name)
    if (ch.isSpace())
      return false;
  return true;
}

// A part that is only a name: it joins the next part as a ";"-joined name.
bool IsBareName(const QString& part) {
  const QString trimmed = part.trimmed();
  return !trimmed.isEmpty() && !trimmed.contains(u'=') && !trimmed.contains(u'{') &&
         !trimmed.contains(u' ') && !trimmed.contains(u'[') && !trimmed.startsWith(u'%');
}

// Splits at ";" outside brackets.
QStringList SplitEntries(const QString& text) {
  QStringList parts;
  qsizetype start = 0;
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == u'[' || ch == u'{')
      ++depth;
    else if (ch == u']' || ch == u'}') {
      if (--depth < 0)
        Refuse(QStringLiteral("unbalanced bracket"), text);
    }
    if (ch == u';' && depth == 0) {
      parts << text.sliced(start, i - start);
      start = i + 1;
    }
  }
  if (depth != 0)
    Refuse(QStringLiteral("unbalanced bracket"), text);
  // A trailing ";" leaves an empty last part here; ParseActionParams skips it.
  parts << text.sliced(start);
  // "FROMFIRMID;FIRMID=..." names one parameter over two columns.
  QStringList entries;
  for (int i = 0; i < parts.size(); ++i) {
    QString entry = parts[i];
    // Only the part directly before a valued one joins it: "A;B;C=1" gives "A" and "B;C=1". The
    // joined entry contains "=", so it is no longer a bare name and the loop ends.
    while (IsBareName(entry) && i + 1 < parts.size() && parts[i + 1].contains(u'=') &&
           !parts[i + 1].trimmed().startsWith(u'%'))
      entry = entry.trimmed() + u';' + parts[++i].trimmed();
    entries << entry;
  }
  return entries;
}

// The flags after the name and value: relation words, "hidden", "[options]".
void ReadFlags(const QString& rest, TActionParamSpec& spec, const QString& text) {
  QString tail = rest.trimmed();
  const qsizetype open = tail.indexOf(u'[');
  if (open >= 0) {
    const qsizetype close = tail.indexOf(u']', open);
    if (close < 0 || tail.indexOf(u'[', open + 1) >= 0)
      Refuse(QStringLiteral("one option list per entry"), text);
    for (const QString& raw : tail.mid(open + 1, close - open - 1).split(u',')) {
      const QString word = raw.trimmed();
      if (word.isEmpty())
        continue;
      const int option = OptionOf(word);
      if (option < 0)
        Refuse(QStringLiteral("unknown option \"%1\"").arg(word), text);
      spec.Options.Include(TRvsParamOption(option));
    }
    // The words may stand on either side of the options ("[poCriteria] hidden").
    tail = tail.left(open) + u' ' + tail.mid(close + 1);
  }
  // If several relation words are given, the last one wins.
  for (const QString& word : tail.split(u' ', Qt::SkipEmptyParts)) {
    if (word == u"hidden") {
      spec.Visible = false;
      continue;
    }
    const int relation = RelationOf(word);
    if (relation < 0)
      Refuse(QStringLiteral("unknown word \"%1\"").arg(word), text);
    // Tells an explicit prEQ from the default, which has the same Relation value.
    spec.HasRelation = true;
    spec.Relation = TRvsRelation(relation);
  }
}

} // namespace

std::vector<TActionParamSpec> ParseActionParams(const QString& text) {
  std::vector<TActionParamSpec> result;
  for (const QString& raw : SplitEntries(text)) {
    const QString entry = raw.trimmed();
    if (entry.isEmpty())
      continue;
    TActionParamSpec spec;
    if (entry.startsWith(u"%!")) {
      // "%!BUYSELL": the parameter BUYSELL set to the record's opposite side.
      const qsizetype blank = entry.indexOf(u' ');
      // "%!BUYSELL hidden" gives the name BUYSELL, the value "%!BUYSELL" with its prefix kept, and
      // Visible false.
      const QString value = blank < 0 ? entry : entry.left(blank);
      spec.Name = value.mid(2);
      spec.HasValue = true;
      spec.Value = value;
      ReadFlags(blank < 0 ? QString() : entry.mid(blank), spec, text);
    } else {
      const qsizetype equals = entry.indexOf(u'=');
      const qsizetype brace = entry.indexOf(u'{');
      const qsizetype blank = entry.indexOf(u' ');
      // Whichever of "{", "=" and blank comes first decides the form: "NAME{A=1/B}" is a list,
      // while "NAME={x}" has the value "{x}".
      if (brace >= 0 && (equals < 0 || brace < equals) && (blank < 0 || brace < blank)) {
        const qsizetype close = entry.indexOf(u'}', brace);
        spec.Name = entry.left(brace);
        // "NAME{}" yields one empty item rather than an empty list. HasValue stays false for
        // lists.
        spec.Items = entry.mid(brace + 1, close - brace - 1).split(u'/');
        ReadFlags(entry.mid(close + 1), spec, text);
      } else if (equals >= 0 && (blank < 0 || equals < blank)) {
        spec.Name = entry.left(equals);
        spec.HasValue = true;
        // The value runs to the first blank; "RELATION==" keeps "=" and "NAME= " is empty.
        const QString after = entry.mid(equals + 1);
        // In "NAME= hidden" the blank is at position 0, so the value is empty but set, and
        // "hidden" is read as a flag.
        const qsizetype end = after.indexOf(u' ');
        spec.Value = end < 0 ? after : after.left(end);
        ReadFlags(end < 0 ? QString() : after.mid(end), spec, text);
      } else {
        spec.Name = blank < 0 ? entry : entry.left(blank);
        ReadFlags(blank < 0 ? QString() : entry.mid(blank), spec, text);
      }
    }
    // The name is tested after the flags are read, so an entry that is going to be left out still
    // throws on an unknown word.
    if (IsColumnName(spec.Name))
      result.push_back(std::move(spec));
  }
  return result;
}

QStringList ParseActionFields(const QString& text) {
  QStringList fields;
  for (const QString& raw : text.split(u',')) {
    const QString name = raw.trimmed();
    if (IsColumnName(name))
      fields << name;
  }
  return fields;
}
