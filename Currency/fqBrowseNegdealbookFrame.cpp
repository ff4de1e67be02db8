/*
 * Adapts the side captions of the common deal book to the kind of security it shows. The
 * constructor registers the caption formats and starts with the plain pair. When the base look-up
 * finds a security, the swap test picks the pair, which goes to the quotes table and then to the
 * column captions. The chosen formats are members, so captioning has to follow the choice.
 */
#include "Currency/fqBrowseNegdealbookFrame.h"

#include "Currency/fqFormat.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsGrid.h"
#include "libraries/Rvs/Source/Grid/RvsGridView.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

std::unique_ptr<TBaseChild> CreateNegdealbookGV(TMDIManager& manager) {
  return std::make_unique<TfrBrowseNegdealbookGV>(manager);
}

// The short formats of both books of the edition, which language packs may translate.
void RegisterShortFormats() {
  // The initialiser of the static runs once per process, so later windows skip it. The plain
  // formats are set only where no default exists yet, while the swap formats are set regardless.
  static const bool kRegistered = [] {
    TConsts& consts = TConsts::Instance();
    if (consts.Default(u"BuyShortFormat").isEmpty())
      consts.SetValue(QStringLiteral("BuyShortFormat"), QStringLiteral("(B) %s"));
    if (consts.Default(u"SellShortFormat").isEmpty())
      consts.SetValue(QStringLiteral("SellShortFormat"), QStringLiteral("(S) %s"));
    consts.SetValue(QStringLiteral("SwapBuyShortFormat"), QStringLiteral("(S/B) %s"));
    consts.SetValue(QStringLiteral("SwapSellShortFormat"), QStringLiteral("(B/S) %s"));
    return true;
  }();
  (void)kRegistered;
}

} // namespace

const TBaseChildClass& TfrBrowseNegdealbookGV::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    // Starts from a copy of the base description, so whatever is not replaced here stays as the
    // base window has it.
    TBaseChildClass c = TfrBrowseNegdealbook::ClassInfo();
    c.LayoutName = QStringLiteral("NegdealbookGV");
    c.Parent = &TfrBrowseNegdealbook::ClassInfo();
    c.Create = CreateNegdealbookGV;
    return c;
  }();
  return kInfo;
}

TfrBrowseNegdealbookGV::TfrBrowseNegdealbookGV(TMDIManager& manager, QWidget* parent)
    : TfrBrowseNegdealbook(manager, parent) {
  // Registration has to precede the two ConstValue reads, which fetch these same names.
  RegisterShortFormats();
  fBuyFormat = ConstValue(u"BuyShortFormat");
  fSellFormat = ConstValue(u"SellShortFormat");
}

void TfrBrowseNegdealbookGV::UpdateSecurityInfo(bool force) {
  // Taken before the base call, which may find the security. The rest then runs when the security
  // has just become known or when forced. An unforced repeat with the same security stops at the
  // test below.
  const bool known = QuotesTable().Security() != nullptr;
  TfrBrowseNegdealbook::UpdateSecurityInfo(force);
  if ((known && !force) || QuotesTable().Security() == nullptr)
    return;
  fIsSwap = QuotesTable().InstrType() == u'W';
  fBuyFormat = ConstValue(fIsSwap ? u"SwapBuyShortFormat" : u"BuyShortFormat");
  fSellFormat = ConstValue(fIsSwap ? u"SwapSellShortFormat" : u"SellShortFormat");
  QuotesTable().SetSideFormats(fBuyFormat, fSellFormat);
  CaptionSides();
  // The side column of a list of deals names a swap's two legs.
  if (TRvsTable* quotes = QuotesTable().Quotes())
    if (TRvsColumn* text = quotes->Columns()->FindColumn(QStringLiteral("BUYSELL.TEXT")))
      text->SetFormatter(MakeInterface<TBuySellFormatter>(
          quotes->Columns()->FindColumn(QStringLiteral("BUYSELL")), fIsSwap));
}

void TfrBrowseNegdealbookGV::CaptionSides() {
  TRvsTable* quotes = QuotesTable().Quotes();
  TRvsView* source = GetDataSet();
  if (quotes == nullptr || source == nullptr)
    return;
  // Each source column has a buy-side and a sell-side copy, named as the quotes table names
  // them: the column's name (its source field's for a looked-up text) and the side's letter.
  TRvsColumnList* columns = source->ViewTable()->Columns();
  // Labels are built from the source column and not from the copy, so a repeated call replaces the
  // prefix instead of stacking a second one.
  for (int i = 0; i < columns->Count(); ++i) {
    TRvsColumn* column = columns->Items(i);
    for (const auto& [suffix, format] : {std::pair{QStringLiteral("B"), fBuyFormat},
                                         std::pair{QStringLiteral("S"), fSellFormat}}) {
      // With suffix B, a plain column PRICE leads to PRICEB, and a looked-up text whose source
      // field is FIRMID leads to FIRMIDB.TEXT. A label "Price" under the format "(B) %s" becomes
      // "(B) Price". Copies the quotes table lacks are passed over.
      const QString name = column->IsReference() && column->SourceField()
                               ? column->SourceField()->Name() + suffix + QStringLiteral(".TEXT")
                               : column->Name() + suffix;
      if (TRvsColumn* copy = quotes->Columns()->FindColumn(name))
        copy->SetDisplayLabel(Format(format, column->DisplayLabel()));
    }
  }
  // The grid columns are refreshed after all the labels have changed, so that they take up the new
  // captions.
  TRvsGridColumns& grid = Grid->DataGrid().Columns();
  for (int i = 0; i < grid.Count(); ++i)
    grid.Items(i)->UpdateDefaults();
}
