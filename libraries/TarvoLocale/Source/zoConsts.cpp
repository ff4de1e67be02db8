/*
 * Holds a store of default texts under keys and expands the plural and gender groups in texts. The
 * store is built on first use from the table of defaults; SetValue keeps the entries in
 * registration order and, beside them, a sorted list of indexes that Locate searches. GetValue
 * hands the default to the translator, which decides the final text. FormatPlural and Genderize
 * share one path: FindGroup cuts out the first group, a form is chosen by count or gender, and
 * Replace puts it in place of the group.
 */
#include "zoConsts.h"

#include "Translate.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"

#include <QStringList>
#include <memory>

namespace {

struct TDefault {
  const char* key;
  const char* text;
};

// The keys in their order of registration, with their English defaults.
constexpr TDefault kDefaults[] = {
    {"AllExchanges", "*All"},
    {"RetryLater", "Try again later."},
    {"TimeUndefined", "Undefined"},
    {"TimeCurrent", "Current + 3 sec."},
    {"TimeUnconfirmed", "Unconfirmed"},
    {"ValueSetBrokerRefs", "Broker references"},
    {"ValueSetMatchRefs", "Match references"},
    {"ValueSetCpTrdAccs", "Counterparty trading accounts"},
    {"ValueSetCheckFailed", "Value \"%s\" for field \"%s\" disabled by Data Sets"},
    {"ConfirmOrder", "order"},
    {"ConfirmWdOrder", "withdraw order #%s"},
    {"ConfirmWdOrders", "withdraw orders"},
    {"ConfirmWdOrdersPkt", "withdraw multiple orders (%d)"},
    {"ConfirmWdSecOrders", "withdraw orders by security"},
    {"ConfirmWdOwnOrders", "withdraw all own order"},
    {"ConfirmWdAllOrders", "WITHDRAW ORDERS OF ALL USERS OF THE FIRM ON ALL BOARDS"},
    {"ConfirmSendMessage", "send message to %d %[firm;firms]"},
    {"ConfirmSetLimit1", "set limit by money"},
    {"ConfirmSetLimit2", "set internal firm limit"},
    {"PktOrders", "Orders"},
    {"PktMessages", "Messages"},
    {"PktSetLimit1", "Limit by Money"},
    {"TooManyWdOrdersPktM", "Not more than %d %[order;orders] can be withdrawn at once"},
    {"TooManyWdOrdersPktT",
     "You've selected %d %[order;orders]. Whould you like to withdraw first %d ones"},
    {"EmptyWdOrdersPkt", "No active orders in the selection to withdraw"},
    {"ConfirmTimeResetPkt", "delete %d time %[event;events]"},
    {"NoTrdAccInfo", "No information on the trading account"},
    {"OtherWindows", "&Other Windows..."},
    {"AcceptPacketError", "Can't create accept packet for selected orders"},
    {"AcceptPacketMissing", "Missing order packet definition."},
    {"AcceptPacketMismatch",
     "Select compatible order (of the same board, type etc). The securities in all chosen "
     "orders should be in primary mode or in secondary mode."},
    {"AcceptPacketErrState", "Choose only active orders"},
    {"AcceptPacketWrnSec", "Create accept packet for different security?"},
    {"AcceptPacketWrnSecHint", "The chosen orders contain different securities and/or "
                               "direction. Partial negotiation will be disabled"},
    {"AcceptPacketBadIn0", "Choose only incoming orders"},
    {"AcceptPacketBadIn1", "Choose only orders addressed to your firm"},
    {"AcceptPacketBadIn2", "Choose only orders of the same counterparty"},
    {"AcceptPacketBadType", "Order packet for selected orders is not supported"},
    {"AcceptPacketClearQ", "Clear the accept packet first?"},
    {"AcceptPacketClearT", "Order packet already contains %d %[order;orders]."},
    {"AcceptOrderDonePkt", "%d %[order;orders] added to packet"},
    {"AcceptOrderDoneFile", "%d %[order;orders] saved to file \"%s\""},
    {"AcceptOrderMissW", "Incoming order #%s is not active"},
    {"AcceptOrderMissT", "Only active orders can be accepted."},
    {"AcceptOrderBadQtyW", "%d %[order;orders] can't be accepted"},
    {"AcceptOrderBadQtyT", "Save not all selected orders?"},
    {"AcceptNoOrder", "There are no orders that can be saved"},
    {"SaveToPacketError", "Can't create packet for selected orders"},
    {"SaveToOrderBadQtyW", "%d %[order;orders] can't be saved"},
    {"SaveToPacketClearQ", "Clear the order packet first?"},
    {"AcceptOrderUnsuitW", "Can't accept %d %[order;orders]: unable to handle in batch mode."},
    {"SaveToOrderUnsuitW", "Can't save %d %[order;orders]: unable to handle in batch mode."},
    {"RateDate", "%s\\nRate date: %s"},
    {"TradeSessionDate", "%s\\nTrade session date: %s"},
    {"ShowLogButton", "Show Log..."},
    {"PwdChangeNow", "Change Password Now..."},
    {"PwdChangeLater", "Later"},
    {"ValueSetsActivated", "Data Sets activated"},
    {"ValueSetsInfo", "To edit data sets use \"Data Sets\" command from \"Tools\" menu."},
    {"NoBoardsError", "You are not permitted to connect"},
    {"NoBoardsText",
     "User ID is suspended or there are no available boards in the trading system."},
    {"WindowPerSheetLimit", "No more than %d windows per sheet allowed"},
    {"WindowPerAppLimit", "No more than %d windows per application allowed"},
    {"WindowsLimitHint", "Close unnecessary windows or move them to another sheets and try again."},
    {"WindowMoveError", "Window can't be moved to specified sheet"},
    {"LoadTableError", "Error loading table \"%s\" for \"%s\" security"},
    {"SecNotFoundError", "Probably, security has expired."},
    {"ChartAsTextFailed", "Can't copy the chart as text"},
    {"SecInfoHide", "Hide"},
    {"SecInfoLast", "Last"},
    {"SecInfoWaPrice", "WA price"},
    {"SecInfoDepthT", "Total buy/sell value"},
    {"SecInfoVolume", "Total"},
    {"SecInfoNumOrders", "Number of buy/sell orders"},
    {"SecInfoOrders", "Orders"},
    {"SecInfoChange", "To close"},
    {"SecInfoChangePercent", "To close,%"},
    {"SecInfoToPrevWA", "To prev.WA"},
    {"SecInfoToPrevWAPct", "To prev.WA,%"},
    {"SecInfoToPrevStl", "To settl."},
    {"SecInfoLCurPrice", "Cur.price"},
    {"LoadingLayout", "Loading layout..."},
    {"LoadDefaultDesktop", "Choose default desktop layout"},
    {"InvalidDesktopFile", "Invalid desktop file format"},
    {"InvalidLayoutMarket", "The layout was saved for another market"},
    {"SkipLayoutLoading", "Skip loading the layout?"},
    {"IncompatibleLayout", "The layout is not compatible with this version of the program"},
    {"ReservedCtrlW", "Hot key already used for column width adjusting"},
    {"CantLocateSecMsg", "Can't locate security"},
    {"CantLocateSecText", "Perhaps, the \"Securities\" table is filtered. Remove the filter "
                          "and repeat your search."},
    {"EntryStatusCaption", "Entry status"},
    {"EntryStatusDescrip", "Status of the packet entry"},
    {"TableLowMemCaption", "Number of records in the \"%s\" table reached the limit"},
    {"TableLowMemDescrip", "Obsolete records will be replaced with new ones as long as "
                           "possible. Then addition of the new records will be stopped."},
    {"TableOverflowCaption", "'%s' table overflow"},
    {"TableOverflowDescrip", "Number of records exceeded %d. New records can not be added, "
                             "but existing ones will be updated."},
    {"NoPurgedOrdersM", "No orders to purge"},
    {"NoPurgedOrdersT", "There are no inactive orders that can be removed."},
    {"NeedSameEventTime", "All selected events must have the same time"},
    {"DemoMode", " [DEMO]"},
    {"OfflineMode", " [offline mode]"},
    {"TestData", " [test data]"},
    {"ProdData", " [production]"},
    {"SnapshotAlreadyExist", "Snapshot \"%s\" already exists. Overwrite it?"},
    {"SnapshotSaved", "Snapshot saved to \"%s\""},
    {"InvalidSnapshotPath", "Snapshot path \"%s\" is not valid"},
    {"RendererLotSize", "Lot size"},
    {"RendererPreciseQty", "Securities"},
    {"WebViewInitializing", "Initializing WebView..."},
    {"WebViewInitError", "Error initializing WebView: 0%x"},
};
// Pins the size of the table: adding or removing an entry fails to compile until this number is
// changed with it.
static_assert(std::size(kDefaults) == 110);

// The pointer is a function-local static, so it exists from the first call on, and Finalize can
// empty it while Instance can fill it again.
std::unique_ptr<TConsts>& Store() {
  static std::unique_ptr<TConsts> store;
  return store;
}

// Finds the first group opened by "%" + `open` and closed by `close`; `maxForms` forms at
// most, separated by ";" (further ";" belong to the last form). Returns false when there is
// no complete group; raises `nestedError` for a group opened inside the group.
struct TGroup {
  qsizetype start = -1; // the "%"
  qsizetype end = -1;   // the closing character
  std::vector<QStringView> forms;
};

// The forms are views into `text`, so `text` must outlive `group`. In "%d %[order;orders]" the
// group starts at 3, the forms are units 5 to 9 and 11 to 16, and the group ends at 17. On false,
// `group` may already hold a start and some forms, so it must not be used.
bool FindGroup(const QString& text, QChar open, QChar close, int maxForms, const char* nestedError,
               TGroup& group) {
  const QStringView view(text);
  qsizetype formStart = -1;
  // Starts at 1 because an opening character counts only when the unit before it is "%".
  for (qsizetype i = 1; i < view.size(); ++i) {
    const QChar c = view[i];
    if (c == open && view[i - 1] == u'%') {
      // A second opening before the first group is closed is a nested group. Groups that follow
      // one another do not get here, because the search returns at the first closing character.
      if (group.start >= 0)
        throw Exception(QString::fromLatin1(nestedError) + text);
      group.start = i - 1;
      formStart = i + 1;
    } else if (group.start >= 0) {
      // Once maxForms - 1 forms are stored, a further ";" is ordinary text of the last form, which
      // runs up to the closing character.
      if (c == u';' && int(group.forms.size()) < maxForms - 1) {
        group.forms.push_back(view.sliced(formStart, i - formStart));
        formStart = i + 1;
      } else if (c == close) {
        group.forms.push_back(view.sliced(formStart, i - formStart));
        group.end = i;
        return true;
      }
    }
  }
  return false;
}

// Needs a group that FindGroup completed on this same `text`, and a form below the number of
// forms. The result is shorter than `text`, since the marks around the forms go, so the reserved
// size suffices.
QString Replace(const QString& text, const TGroup& group, qsizetype form) {
  const QStringView view(text);
  QString result;
  result.reserve(text.size());
  result.append(view.first(group.start));
  result.append(group.forms[size_t(form)]);
  result.append(view.sliced(group.end + 1));
  return result;
}

// Returns the index of the form to use, by the number of forms in the group. With two forms 1 and
// 21 take the first, 0, 5 and 11 the second. With three forms 1 and 21 take the first, 2 and 24
// the second, and 0, 5, 11 and 112 the third.
qsizetype PluralForm(qsizetype forms, int count) {
  if (forms == 1)
    return 0;
  if (forms == 2)
    return (count % 10 == 1 && count != 11) ? 0 : 1;
  // Widened before the sign is changed, because the smallest int has no positive counterpart in
  // int.
  const long long n = count < 0 ? -static_cast<long long>(count) : count;
  if (n == 0)
    return 2;
  // Tested before the last digit is looked at: 12 ends in 2 but takes the third form, unlike 22.
  if (n % 100 >= 10 && n % 100 <= 14)
    return 2;
  if (n % 10 == 1)
    return 0;
  if (n % 10 >= 2 && n % 10 <= 4)
    return 1;
  return 2;
}

} // namespace

TConsts& TConsts::Instance() {
  std::unique_ptr<TConsts>& store = Store();
  if (!store) {
    store = std::make_unique<TConsts>(QStringLiteral("Consts"));
    store->fValues.reserve(std::size(kDefaults));
    store->fSorted.reserve(std::size(kDefaults));
    // Going through SetValue fills both vectors together. A key listed twice would keep its first
    // place and take the later text.
    for (const TDefault& entry : kDefaults)
      store->SetValue(QString::fromLatin1(entry.key), QString::fromUtf8(entry.text));
  }
  return *store;
}

void TConsts::Finalize() {
  Store().reset();
}

TConsts::TConsts(QString sectionName) : fSectionName(std::move(sectionName)) {}

// Binary search over the half-open range [low, high) of fSorted, which must be ordered by
// CompareIdentifiers. When the key is absent, `position` is the place in fSorted at which
// inserting it keeps that order; SetValue relies on this.
bool TConsts::Locate(QStringView key, size_t& position) const {
  size_t low = 0;
  size_t high = fSorted.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const int order = CompareIdentifiers(fValues[fSorted[middle]].Key, key);
    if (order == 0) {
      position = middle;
      return true;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle;
  }
  position = low;
  return false;
}

// The pointer leads into fValues, so it holds only until SetValue next adds or removes an entry.
const TConsts::TEntry* TConsts::Find(QStringView key) const {
  size_t position;
  return Locate(key, position) ? &fValues[fSorted[position]] : nullptr;
}

// The translator is asked even for a key that is not registered, with an empty default, so a
// translation can be served for a key without a default.
QString TConsts::GetValue(QStringView key) const {
  const TEntry* entry = Find(key);
  return Translator().Translate(fSectionName, key, entry ? entry->Default : QString());
}

// A known key gets a new default or, with an empty value, is removed; an unknown key is added
// unless the value is empty. Replacing a default keeps the entry's spelling of the key and its
// place in Keys().
void TConsts::SetValue(const QString& key, const QString& value) {
  size_t position;
  if (Locate(key, position)) {
    const size_t index = fSorted[position];
    if (!value.isEmpty()) {
      fValues[index].Default = value;
      return;
    }
    fValues.erase(fValues.begin() + qsizetype(index));
    fSorted.erase(fSorted.begin() + qsizetype(position));
    // Erasing from fValues moves the later entries down by one, so the indexes to them must
    // follow. After removing index 1 of three entries, the one that was at 2 is at 1.
    for (size_t& other : fSorted)
      if (other > index)
        --other;
    return;
  }
  if (value.isEmpty())
    return;
  // The entry goes to the end, which keeps registration order, and its index goes into fSorted at
  // the place Locate found. The entry has to be pushed first, because its index is taken from the
  // new size.
  fValues.push_back({key, value});
  fSorted.insert(fSorted.begin() + qsizetype(position), fValues.size() - 1);
}

QString TConsts::Default(QStringView key) const {
  const TEntry* entry = Find(key);
  return entry ? entry->Default : QString();
}

QStringList TConsts::Keys() const {
  QStringList keys;
  keys.reserve(qsizetype(fValues.size()));
  for (const TEntry& entry : fValues)
    keys.append(entry.Key);
  return keys;
}

QString ConstValue(QStringView key) {
  return TConsts::Instance().GetValue(key);
}

// For "%d %[order;orders]" and a count of 5 the result is "%d orders": the number itself is left
// for the caller to format.
QString FormatPlural(const QString& text, int count) {
  TGroup group;
  if (!FindGroup(text, u'[', u']', 3, "Cannot pluralize folded string ", group))
    return text;
  return Replace(text, group, PluralForm(qsizetype(group.forms.size()), count));
}

// An expanded group is gone from the text, so the next count meets the group after it. Counts pair
// with groups, not with "%d": the text of TooManyWdOrdersPktT has two "%d" but one group and needs
// one count. Counts beyond the last group change nothing.
QString FormatPlurals(const QString& text, std::initializer_list<int> counts) {
  QString result = text;
  for (int count : counts)
    result = FormatPlural(result, count);
  return result;
}

QString FormatPlurals(const QString& text, const std::vector<int>& counts) {
  QString result = text;
  for (int count : counts)
    result = FormatPlural(result, count);
  return result;
}

QString Genderize(const QString& text, TWordGender gender) {
  TGroup group;
  if (!FindGroup(text, u'(', u')', 4, "Cannot genderize folded string ", group))
    return text;
  // The gender's number serves as the index of the form, so the order of TWordGender must match
  // the order of forms in the texts. With two forms, wgplural (3) is out of range and gives form
  // 0.
  const qsizetype form = qsizetype(gender) < qsizetype(group.forms.size()) ? qsizetype(gender) : 0;
  return Replace(text, group, form);
}
