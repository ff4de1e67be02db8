/*
 * Turns a fixed error key into a translated message and throws it. RvsErrorMessage searches a
 * sorted table by halves and passes the English text found there to the translator; the throwing
 * functions build on it. Keys that are not in the table come back unchanged, so a plain sentence
 * can be raised as well.
 */
#include "libraries/Rvs/Source/Data/RvsErrors.h"

#include "libraries/TarvoLocale/Source/Translate.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Text is the English wording; its %s placeholders are filled in order by RvsErrorFmt, so their
// number and order must match the arguments at each call.
struct TErrorText {
  const char* Key;
  const char* Text;
};

// Sorted by key (strcmp order) for the binary search below.
constexpr TErrorText kErrorTexts[] = {
    {"CannotCompareValue", "Data type not supported in comparison"},
    {"CannotConvertValue", "Cannot convert value to column datatype"},
    {"CannotDeleteRecord", "Record cannot be deleted"},
    {"CannotInsertRecord", "Record cannot be inserted"},
    {"CannotLookupVariant", "Cannot represent references as variant"},
    {"CannotModifyRecord", "Record is not in editable state"},
    {"CannotRestructure", "Cannot change structure for non-empty table \"%s\""},
    {"CantCompareRecords", "Cannot compare records"},
    {"ColumnForeignKey", "Column %s already defined as foreign key to %s"},
    {"ColumnNotNull", "Column \"%s.%s\" cannot contain null"},
    {"ColumnReadonly", "Column \"%s\" is read only"},
    {"ColumnTypeInternal", "Cannot explicitly create columns of internal type"},
    {"DataBufferMismatch", "Datatype buffer length mismatch %s.%s"},
    {"DataBufferOverflow", "Value too big to fit in column %s.%s"},
    {"DataTypeMismatch", "%s.%s datatype doesn`t match %s.%s"},
    {"DataTypeUnsupported", "Unsupported datatype!!!"},
    {"DefaultViewChange", "Cannot change options for default table view"},
    {"DuplicateName", "Duplicate item name \"%s\""},
    {"DuplicateRecords", "Duplicate rows for \"%s\""},
    {"FieldPrimaryKey", "\"%s\" should be unique (primary key) of table \"%s\""},
    {"InvalidUniqueKey", "Unique key invalid (no columns)"},
    {"LookupReference", "Only reference columns can be looked up"},
    {"MaximumCapacity", "List size limit exceeded"},
    {"NameNotFound", "Item named \"%s\" not found"},
    {"PrimaryViewChange", "Cannot change options for primary table view"},
    {"RecordAlreadyEdits", "Record is already editable"},
    {"RecordStateInvalid", "Invalid operation for record state"},
    {"SinglePrimaryKey", "Table already has a primary key"},
    {"StaticLookupLong", "Table \"%s\" too large to be referenced by short lookup \"%s.%s\""},
    {"StreamReadError", "Cannot load data from stream"},
    {"TablePartOfStore", "Table %s should be a part of a Store"},
    {"UniqueViolated", "Unique constraint \"%s\" violated"},
    {"UnresolvedLookup", "#wrong lookup"},
};
// Catches an entry added or dropped without updating the count. It does not check the order, and
// an entry out of place may not be found.
static_assert(std::size(kErrorTexts) == 33);

} // namespace

QString RvsErrorMessage(const char* key) {
  const auto* end = std::end(kErrorTexts);
  // Yields the first entry whose key is not less than the wanted one, which need not be equal to
  // it: "Foo" would land on "InvalidUniqueKey".
  const auto* found = std::lower_bound(std::begin(kErrorTexts), end, key,
                                       [](const TErrorText& entry, const char* wanted) {
                                         return std::strcmp(entry.Key, wanted) < 0;
                                       });
  // The end is tested first, since a key behind the last entry has no entry to compare with. The
  // comparison is exact, including upper and lower case.
  if (found == end || std::strcmp(found->Key, key) != 0)
    return QString::fromUtf8(key);
  return Translator().Translate(u"Rvs.Errors", QString::fromLatin1(found->Key),
                                QString::fromUtf8(found->Text));
}

// Does no formatting, so a text with %s raised from here would show the placeholder as it is.
// RvsErrorFmt is for those.
void RvsError(const char* key) {
  throw ERvsError(RvsErrorMessage(key));
}

// Raises EAssertionFailed and not ERvsError, so a handler for the engine's own errors does not
// catch it, and the text is not translated.
void RvsListIndexError(int index) {
  throw EAssertionFailed(QStringLiteral("List index out of bounds (%1)").arg(index));
}
