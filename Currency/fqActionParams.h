#pragma once
// The parameter notation of the edition's action catalogue: the compact text in which the
// form's rows write the parameters of browse, simple and execute actions, parsed into
// entries the catalogue turns into TRvsParam objects.
//
// Entries are separated by ";". Each entry is
//   NAME[=value | {a/b/c}] [relation] [hidden] [[option, option...]] [hidden]
// - "NAME=value": the value is the text after the first "=" ("RELATION==" gives "=",
//   "TRANSFERTYPE= " an empty value that is still set);
// - "NAME{a/b/c}": a value list, items kept in order and duplicates kept;
// - a relation word (prEQ, prNE, prGT, prGE, prLT, prLE, prCS, prNS, prEN, prNN, prEE, prBW);
// - "hidden": the user does not see the parameter;
// - "[...]": TRvsParamOption names separated by commas, before or after the other flags.
// A value may name the context: "%NAME" (the active window's record), "%%NAME" (the user's
// values) and "%!NAME" (the opposite of the record's NAME). A bare "%!NAME" entry is the
// parameter NAME with that value.
//
// The ";" inside "FROMFIRMID;FIRMID=..." does not end an entry: a part with no "=", "{",
// relation or flag that is followed by a part holding a value joins it, so the name stays
// ";"-joined (the parameter then stands for both columns).
//
// A name that cannot be a column ("." alone, a name with blanks, one starting with "-") is
// left out, as are empty entries. Unknown words and unbalanced brackets are refused with
// std::invalid_argument naming the text, so a catalogue typo never loads silently.

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TActionParamSpec {
  QString Name;
  bool HasValue = false;
  QString Value;
  // The value list of NAME{a/b/c}; empty otherwise.
  QStringList Items;
  bool HasRelation = false;
  TRvsRelation Relation = prEQ;
  bool Visible = true;
  TRvsParamOptions Options;
};

std::vector<TActionParamSpec> ParseActionParams(const QString& text);

// A comma-separated column list (Fields, HiddenFields, Order): names are trimmed, and the ones
// that cannot be a column (".", blank, "-BuySell") are left out; duplicates stay.
QStringList ParseActionFields(const QString& text);
