/*
 * Shows one security's order book as a quotes window that adds a chosen depth and two information
 * strips around the grid. The depth lives in the context's parameters: ApplyDepth sends a changed
 * copy to the session, and the resulting SetViewID writes back what the session actually opened,
 * so the parameters follow the server. GetDepth reads them again for each rebuild of the quotes.
 * The strips take their security from the quotes table after each look-up, and their item and
 * visibility travel through the layout and the setup page. FillParams prepares a transaction from
 * the quote under the cursor, either dropping its quantity or summing the book up to that price.
 */
#include "Core/Quotes/zoBrowseOrderbookFrame.h"

#include "Base/zoKQSettings.h"
#include "Core/Quotes/zoOrderbookSetupFrame.h"
#include "Core/Quotes/zoSecInfoFrame.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kDepth = QStringLiteral("DEPTH");
// The session facade's state while connected.
constexpr int kConnectedState = 4;
const QString kForceFlag = QStringLiteral("FORCEFLAG");

std::unique_ptr<TBaseChild> CreateOrderbook(TMDIManager& manager) {
  return std::make_unique<TfrBrowseOrderbook>(manager);
}

// The user's choice to take, for an order against a quote, the quantity of the whole book up
// to that price; off without a settings manager or a logged-on profile.
bool BestSumAsQuantity() {
  // Reading the profile may throw; the choice then counts as off, so a transaction can still be
  // filled.
  try {
    auto* settings = dynamic_cast<TKQSettingsManager*>(SettingsManager());
    return settings != nullptr && settings->Profile() != nullptr &&
           settings->Profile()->BestSumAsQuantity;
  } catch (const Exception&) {
    return false;
  }
}

} // namespace

// The record starts as a copy of the quotes window's, so whatever is not set here is inherited. It
// must stay one static object: ChangeQuotesParams finds the windows to move by comparing the
// addresses of these records along the Parent chain.
const TBaseChildClass& TfrBrowseOrderbook::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    TBaseChildClass c = TfrBrowseQuotes::ClassInfo();
    c.LayoutName = QStringLiteral("Orderbook");
    c.Parent = &TfrBrowseQuotes::ClassInfo();
    c.Create = CreateOrderbook;
    return c;
  }();
  return kInfo;
}

TfrBrowseOrderbook::TfrBrowseOrderbook(TMDIManager& manager, QWidget* parent)
    : TfrBrowseQuotes(manager, parent) {
  frmPriceInfo = new TfrSecInfo(this);
  frmPriceInfo->setObjectName(QStringLiteral("frmPriceInfo"));
  frmDepthInfo = new TfrSecInfo(this);
  frmDepthInfo->setObjectName(QStringLiteral("frmDepthInfo"));
  frmDepthInfo->SetInfoType(sitDepth);
  if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
    const int grid = column->indexOf(Grid);
    column->insertWidget(grid, frmPriceInfo);
    // Inserting the price strip has pushed the grid down by one, so the place below it is two past
    // its old index. With the grid at 2, the price strip takes 2, the grid moves to 3 and the
    // depth strip goes to 4.
    column->insertWidget(grid + 2, frmDepthInfo);
  }
  frmPriceInfo->hide();
  frmDepthInfo->hide();
}

// The inherited look-up runs first because it stores the security this method then reads. Without
// a security the strips keep what they had.
void TfrBrowseOrderbook::UpdateSecurityInfo(bool force) {
  TfrBrowseQuotes::UpdateSecurityInfo(force);
  TRvsRecord* security = QuotesTable().Security();
  if (security == nullptr)
    return;
  for (TfrSecInfo* strip : {frmPriceInfo, frmDepthInfo}) {
    // The strips follow the table the book's security row lives in.
    if (auto* table = dynamic_cast<TRvsTable*>(security->Table()); table != strip->SecTable())
      strip->SetSecTable(table);
    // The row is set after its table, so a strip is not given a row while it still holds another
    // table.
    strip->SetSecurity(security);
  }
}

void TfrBrowseOrderbook::LoadCustomOptions(const TXmlNode& node) {
  TfrBrowseQuotes::LoadCustomOptions(node);
  const TXmlNode infos = node.Child(QStringLiteral("SecInfos"));
  for (TfrSecInfo* strip : {frmPriceInfo, frmDepthInfo}) {
    const TXmlNode info =
        infos.IsNull() ? TXmlNode()
                       : infos.ChildByAttribute(QStringLiteral("SecInfo"), QStringLiteral("Type"),
                                                strip->InfoTypeStr());
    // A strip without an entry goes back to its defaults, which matches SaveCustomOptions leaving
    // out unmodified strips.
    if (info.IsNull()) {
      strip->ResetDefaults();
      continue;
    }
    strip->SetInfoIndex(info.IntAttribute(QStringLiteral("Index"), 0));
    // A saved "Visible" counts only for an active strip; an inactive one stays hidden whatever the
    // layout says.
    strip->setVisible(strip->Active() && info.BoolAttribute(QStringLiteral("Visible"), false));
  }
}

void TfrBrowseOrderbook::SaveCustomOptions(TXmlNode node) {
  TfrBrowseQuotes::SaveCustomOptions(node);
  // With both strips at their defaults an older "SecInfos" must go, or the next load would bring
  // back its settings.
  if (!frmPriceInfo->DefaultsModified() && !frmDepthInfo->DefaultsModified()) {
    node.RemoveChild(QStringLiteral("SecInfos"));
    return;
  }
  TXmlNode infos = node.NeedChild(QStringLiteral("SecInfos"));
  infos.RemoveAttributes();
  // The node may come from an earlier save; emptying it keeps each strip to one entry and drops
  // those of strips now at their defaults.
  infos.RemoveChildren();
  for (TfrSecInfo* strip : {frmPriceInfo, frmDepthInfo}) {
    if (!strip->DefaultsModified())
      continue;
    TXmlNode info = infos.AppendChild(QStringLiteral("SecInfo"));
    info.SetAttribute(QStringLiteral("Type"), strip->InfoTypeStr());
    // Index 0 and a hidden strip are not written, since loading assumes exactly these when the
    // attributes are absent.
    if (strip->InfoIndex() != 0)
      info.SetIntAttribute(QStringLiteral("Index"), strip->InfoIndex());
    // isHidden tells whether the strip itself was hidden; isVisible would also be false while the
    // whole window is not on screen.
    if (!strip->isHidden())
      info.SetBoolAttribute(QStringLiteral("Visible"), true);
  }
}

// RefreshQuotes passes this result to the quotes table before each rebuild. As examples, "25"
// gives 20, "0" gives 1, and "-3" or "abc" gives -1.
int TfrBrowseOrderbook::GetDepth() const {
  IRvsBrowseContext* context = BrowseContext();
  TRvsParam* param = context != nullptr ? context->GetParams()->Find(kDepth) : nullptr;
  if (param == nullptr)
    return -1;
  bool ok = false;
  const int depth = VarToStr(param->Value()).trimmed().toInt(&ok);
  if (!ok || depth < 0)
    return -1;
  // The server serves 1 to 20 levels; a depth from a desktop file is kept to them, so that
  // the book fills its sides up to what the server can send.
  return std::clamp(depth, TfrSetupOrderbook::kMinDepth, TfrSetupOrderbook::kMaxDepth);
}

void TfrBrowseOrderbook::SetViewID(int64_t value) {
  TfrBrowseQuotes::SetViewID(value);
  IRvsBrowseContext* context = BrowseContext();
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (value == 0 || context == nullptr || context->GetParams() == nullptr || ulso == nullptr)
    return;
  TRvsParams* params = context->GetParams();
  // The parameters follow the server; they must not make the window reload again.
  const bool lock = ReloadLock;
  ReloadLock = true;
  params->BeginUpdate();
  // The destructor restores the state on each way out, exceptions included. The update ends while
  // the lock still holds, so changes announced at that point cannot start a reload, and the former
  // lock value is put back rather than false, which keeps an outer lock in force.
  struct TEnd {
    TfrBrowseOrderbook& Window;
    TRvsParams* Params;
    bool Lock;
    ~TEnd() {
      Params->EndUpdate();
      Window.ReloadLock = Lock;
    }
  } end{*this, params, lock};
  // The depth is read from the opened view, not from what this window asked for, because a window
  // that follows another one's change gets here without having asked itself. A null depth leaves
  // ok false and so removes both parameters.
  const Variant depth = ulso->GetOpenedTableParam(value, kDepth);
  bool ok = false;
  const int number = depth.IsNull() ? 0 : VarToStr(depth).trimmed().toInt(&ok);
  // A request without a depth is sent with the field's default: that is no depth of the
  // window's own, and the same server view as asking for it.
  if (ok && number == DefaultDepth())
    ok = false;
  if (ok) {
    SetDepthParams(params, number);
  } else {
    params->Delete(kDepth);
    params->Delete(kForceFlag);
  }
}

// Serves both the window's own list and the copy ApplyDepth sends. A parameter already present is
// changed in place, so a second call adds no duplicate.
void TfrBrowseOrderbook::SetDepthParams(TRvsParams* params, int depth) {
  for (const auto& [name, value] :
       {std::pair{kDepth, Variant(depth)}, std::pair{kForceFlag, Variant(QStringLiteral("Y"))}}) {
    TRvsParam* param = params->Find(name);
    if (param == nullptr)
      param = params->Add(name, value);
    else
      param->SetValue(value);
    // ChangeQuotesParams matches following windows by their visible parameters only. Hidden, the
    // depth does not count, so windows on the same security at 5 and at 10 levels still move
    // together.
    param->SetVisible(false);
  }
}

bool TfrBrowseOrderbook::ApplyDepth(int depth) {
  // The server serves 1 to 20 levels.
  if (depth >= 0)
    depth = std::clamp(depth, TfrSetupOrderbook::kMinDepth, TfrSetupOrderbook::kMaxDepth);
  IRvsBrowseContext* context = BrowseContext();
  if (context == nullptr || context->GetParams() == nullptr || depth == GetDepth())
    return true;
  // The change is made on a copy, so a refused request leaves the window's own parameters as they
  // were. After a success SetViewID updates them.
  TRvsParams copy;
  copy.Assign(*context->GetParams());
  if (depth < 0) {
    copy.Delete(kDepth);
    copy.Delete(kForceFlag);
  } else {
    SetDepthParams(&copy, depth);
  }
  // Passing the class makes the session set the table's input parameters under the DEPTH key, and
  // lets order-book windows, including derived ones, follow.
  return ChangeQuotesParams(&TfrBrowseOrderbook::ClassInfo(), &copy, kDepth);
}

const TTarvoField* TfrBrowseOrderbook::DepthField() const {
  IRvsBrowseContext* context = BrowseContext();
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (context == nullptr || ulso == nullptr)
    return nullptr;
  // The table about to be loaded takes precedence over the one shown, as in ChangeQuotesParams, so
  // the field is looked up in the table the request will name.
  TRvsTable* table =
      context->GetTableToLoad() != nullptr ? context->GetTableToLoad() : context->GetTable();
  try {
    TTarvoMessage* description = table != nullptr ? ulso->FindTable(table->Name()) : nullptr;
    return description != nullptr ? description->Input.FindField(kDepth) : nullptr;
  } catch (const Exception&) {
    return nullptr; // a name of an unknown session
  }
}

bool TfrBrowseOrderbook::CanChangeDepth() const {
  return DepthField() != nullptr;
}

// The value is not clamped, as SetViewID compares it with the number the session reports.
int TfrBrowseOrderbook::DefaultDepth() const {
  const TTarvoField* field = DepthField();
  if (field == nullptr || field->DefaultValue.IsNull() || field->DefaultValue.IsEmpty())
    return -1;
  bool ok = false;
  const int depth = VarToStr(field->DefaultValue).trimmed().toInt(&ok);
  return ok ? depth : -1;
}

bool TfrBrowseOrderbook::AcceptSavedParam(const QString& name) {
  return name.compare(kDepth, Qt::CaseInsensitive) == 0 ||
         name.compare(kForceFlag, Qt::CaseInsensitive) == 0;
}

bool TfrBrowseOrderbook::HasCustomParams() const {
  IRvsBrowseContext* context = BrowseContext();
  return context != nullptr && context->GetParams()->Find(kDepth) != nullptr;
}

void TfrBrowseOrderbook::FillParams(TRvsParams* params) {
  if (params == nullptr)
    return;
  TRvsRecord* current = GetCurrent();
  if (current == nullptr) {
    // An empty, filler or auction row, or a central price holding both sides: the price of
    // the row, copied as it stands so that it stays exact.
    const TQuotesTable& quotes = QuotesTable();
    TRvsParam* price = params->Find(QStringLiteral("PRICE"));
    const int row = Grid->DataGrid().Current().Y;
    TRvsTable* table = quotes.Quotes();
    // The cursor's row is checked against the current record count, as the grid may have no
    // current row. If neither price column holds a value, PRICE stays untouched.
    if (price != nullptr && table != nullptr && row >= 0 && row < table->Records()->Count()) {
      TRvsRecord* quote = table->Records()->Records(row);
      if (quotes.QuotesPrice() != nullptr && !quote->GetIsNullC(quotes.QuotesPrice()))
        price->SetValue(quote->GetDataC(quotes.QuotesPrice()));
      else if (quotes.QuotesPrice2() != nullptr && !quote->GetIsNullC(quotes.QuotesPrice2()))
        price->SetValue(quote->GetDataC(quotes.QuotesPrice2()));
    }
  } else {
    TRvsColumn* side = current->Table()->Columns()->FindColumn(QStringLiteral("BUYSELL"));
    // For example, a "B" order on a "B" quote joins it and loses its quantity, while an "S" order
    // on that quote trades against it and may take the summed book.
    const bool joins =
        side != nullptr && VarToStr(current->GetDataC(side)).trimmed() ==
                               VarToStr(params->Get(QStringLiteral("BUYSELL"))).trimmed();
    // An order joining the quote, or a quote without a side: the user chooses the quantity.
    if (side == nullptr || joins) {
      params->Delete(QStringLiteral("QUANTITY"));
      params->Delete(QStringLiteral("ORDERVALUE"));
    } else if (BestSumAsQuantity()) {
      SumBookTo(current, params);
    }
  }
  // Runs last, so the inherited filling works on the list without the parameters removed above.
  TfrBrowseQuotes::FillParams(params);
}

// Selling against a buy quote at 99, with bids of 5 at 101, 10 at 100, 7 at 99 and 20 at 98, gives
// 22 lots: the quote's own level counts, the worse 98 does not. Nothing is written to the
// parameters until the whole loop has finished.
void TfrBrowseOrderbook::SumBookTo(TRvsRecord* quote, TRvsParams* params) const {
  TRvsView* source = GetDataSet();
  TRvsTableColumnList* columns = quote->Table()->Columns();
  TRvsColumn* side = columns->FindColumn(QStringLiteral("BUYSELL"));
  TRvsColumn* price = columns->FindColumn(QStringLiteral("PRICE"));
  TRvsColumn* quantity = columns->FindColumn(QStringLiteral("QUANTITY"));
  if (source == nullptr || side == nullptr || price == nullptr || quantity == nullptr ||
      quote->GetIsNullC(price))
    return;
  TRvsColumn* activation = columns->FindColumn(QStringLiteral("ActivationTime"));
  TRvsColumn* value = columns->FindColumn(QStringLiteral("REPOVALUE"));
  const QString quoteSide = VarToStr(quote->GetDataC(side)).trimmed();
  const bool buy = quoteSide == QStringLiteral("B");
  const TFixed limit(quote->GetDataC(price));
  int64_t lots = 0;
  double amount = 0;
  bool hasAmount = false;
  for (int i = 0; i < source->Count(); ++i) {
    TRvsRecord* row = (*source->Records())[i];
    // The columns were found in the quote's table, so only rows of that table can be read through
    // them.
    if (row->Table() != quote->Table() || row->GetIsNullC(price) ||
        VarToStr(row->GetDataC(side)).trimmed() != quoteSide)
      continue;
    if (activation != nullptr && !row->GetIsNullC(activation))
      continue; // not yet active
    // At or better than the quote, compared as the exact decimals.
    const int order = CompareFixed(TFixed(row->GetDataC(price)), limit);
    // For buy quotes a lower price is worse, for sell quotes a higher one.
    if (buy ? order < 0 : order > 0)
      continue;
    if (!row->GetIsNullC(quantity)) {
      const int64_t rowLots = row->GetDataC(quantity).AsInt64();
      // A sum that does not fit leaves the quote's own values in place.
      if (__builtin_add_overflow(lots, rowLots, &lots))
        return;
    }
    if (value != nullptr && !row->GetIsNullC(value)) {
      amount += row->GetDataC(value).AsDouble();
      // Tells a sum of zero from no values at all; without any REPOVALUE, ORDERVALUE is left alone
      // instead of becoming 0.
      hasAmount = true;
    }
  }
  if (TRvsParam* param = params->Find(QStringLiteral("QUANTITY")))
    param->SetValue(Variant(lots));
  if (TRvsParam* param = params->Find(QStringLiteral("ORDERVALUE")); param && hasAmount)
    param->SetValue(Variant(amount));
}

std::unique_ptr<TfrSetupQuotes> TfrBrowseOrderbook::CreatePropertySheet(QWidget* parent) const {
  return std::make_unique<TfrSetupOrderbook>(parent);
}

void TfrBrowseOrderbook::InitPropertySheet(TfrSetupQuotes& page) {
  TfrBrowseQuotes::InitPropertySheet(page);
  auto* book = dynamic_cast<TfrSetupOrderbook*>(&page);
  if (book == nullptr)
    return;
  if (!CanChangeDepth()) {
    // The strips' group takes the depth group's place.
    book->Depth->setVisible(false);
  } else {
    book->Depth->setVisible(true);
    book->ShowDepth(GetDepth());
    TUlsoManager* ulso = TUlsoManager::Instance();
    // The disabled state matters on saving too: SavePropertySheet sends no depth from a disabled
    // group.
    book->Depth->setEnabled(ulso != nullptr && ulso->State() == kConnectedState);
  }
  const std::tuple<TfrSecInfo*, QCheckBox*, QComboBox*> strips[] = {
      {frmPriceInfo, book->PriceInfo, book->PriceIndex},
      {frmDepthInfo, book->DepthInfo, book->DepthIndex}};
  for (const auto& [strip, box, list] : strips) {
    const bool shown = !strip->isHidden();
    box->setEnabled(strip->Active());
    box->setChecked(shown);
    // The page can be filled more than once, and without clearing the items would pile up.
    list->clear();
    list->addItems(strip->GetInfoItems());
    list->setCurrentIndex(strip->InfoIndex());
    list->setEnabled(shown);
  }
}

void TfrBrowseOrderbook::SavePropertySheet(const TfrSetupQuotes& page) {
  const auto* book = dynamic_cast<const TfrSetupOrderbook*>(&page);
  if (book != nullptr && CanChangeDepth() && book->Depth->isEnabled())
    ApplyDepth(book->ChosenDepth());
  if (book != nullptr) {
    const std::tuple<TfrSecInfo*, QCheckBox*, QComboBox*> strips[] = {
        {frmPriceInfo, book->PriceInfo, book->PriceIndex},
        {frmDepthInfo, book->DepthInfo, book->DepthIndex}};
    for (const auto& [strip, box, list] : strips) {
      strip->setVisible(box->isChecked());
      // An empty list has index -1; the strip then keeps its present item.
      if (list->currentIndex() >= 0)
        strip->SetInfoIndex(list->currentIndex());
    }
  }
  // The quotes options come last because they may rebuild the book, and that rebuild reads the
  // depth just applied.
  TfrBrowseQuotes::SavePropertySheet(page);
}
