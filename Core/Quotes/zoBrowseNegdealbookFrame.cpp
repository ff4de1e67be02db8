/*
 * Extends the quotes window with two optional request parameters, a settlement code and a firm,
 * and with sort keys for settlement date and order number. The parameters live in the browse
 * context: SetViewID sets them up, LoadPosition restores them from a layout, and the property
 * sheet shows and edits them. InitPropertySheet must run before SavePropertySheet, which compares
 * the user's choice with the state recorded there and asks for new data only when something
 * differs. SetContext looks up the columns that the sort keys read.
 */
#include "Core/Quotes/zoBrowseNegdealbookFrame.h"

#include "Core/Browse/zoBaseBrowseRules.h"
#include "Core/Quotes/zoNegdealbookSetupFrame.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/DateTime.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QCheckBox>
#include <QGroupBox>

#include <cmath>

namespace {

const QString kSettleCode = QStringLiteral("SETTLECODE");
const QString kFirmId = QStringLiteral("FIRMID");
// The session facade's state while connected.
constexpr int kConnectedState = 4;

std::unique_ptr<TBaseChild> CreateNegdealbook(TMDIManager& manager) {
  return std::make_unique<TfrBrowseNegdealbook>(manager);
}

// Text made of spaces alone counts as blank too, so padding is never taken for a choice.
bool Blank(const Variant& value) {
  return VarIsNull(value) || VarIsClear(value) || VarToStr(value).trimmed().isEmpty();
}

// Empty and Null are the same choice.
bool SameChoice(const Variant& a, const Variant& b) {
  // Null and "" are equal, "T1 " and "T1" are equal, while "" and "T1" differ.
  if (Blank(a) || Blank(b))
    return Blank(a) == Blank(b);
  return VarToStr(a).trimmed() == VarToStr(b).trimmed();
}

void PutParam(TRvsParams& params, const QString& name, const Variant& value,
              TRvsParamOptions options) {
  // A blank value is expressed by the absence of the parameter, so HasCustomParams, which tests
  // for presence, does not count it.
  if (Blank(value)) {
    params.Delete(name);
    return;
  }
  TRvsParam* param = params.Find(name);
  if (param == nullptr)
    param = params.Add(name, value);
  else
    param->SetValue(value);
  // Options are set on new and existing parameters alike, so one created elsewhere ends up with
  // the same ones.
  param->SetOptions(options);
}

} // namespace

const TBaseChildClass& TfrBrowseNegdealbook::ClassInfo() {
  static const TBaseChildClass kInfo = [] {
    // Starts from a copy of the parent's description, so whatever is not replaced below is
    // inherited. The object is static because callers get a reference to it.
    TBaseChildClass c = TfrBrowseQuotes::ClassInfo();
    c.LayoutName = QStringLiteral("Negdealbook");
    c.Parent = &TfrBrowseQuotes::ClassInfo();
    c.Create = CreateNegdealbook;
    return c;
  }();
  return kInfo;
}

// Null stands for no earlier choice; SavePropertySheet fills both values in.
TfrBrowseNegdealbook::TfrBrowseNegdealbook(TMDIManager& manager, QWidget* parent)
    : TfrBrowseQuotes(manager, parent), fSavedSCode(Null()), fSavedFirm(Null()) {}

void TfrBrowseNegdealbook::SetViewID(int64_t value) {
  TfrBrowseQuotes::SetViewID(value);
  IRvsBrowseContext* context = BrowseContext();
  if (value == 0 || context == nullptr || context->GetParams() == nullptr)
    return;
  TRvsParams* params = context->GetParams();
  // The parameters follow the server; they must not make the window reload again.
  const bool lock = ReloadLock;
  ReloadLock = true;
  params->BeginUpdate();
  // The destructor does this on an exception too. EndUpdate comes first: a change notice it sends
  // must still find the reload lock set.
  struct TEnd {
    TfrBrowseNegdealbook& Window;
    TRvsParams* Params;
    bool Lock;
    ~TEnd() {
      Params->EndUpdate();
      Window.ReloadLock = Lock;
    }
  } end{*this, params, lock};
  SetContextParam(kSettleCode, true, TRvsParamOptions{poStorable, poNoLookup});
  SetContextParam(kFirmId, true, TRvsParamOptions{poStorable, poFirmId});
}

bool TfrBrowseNegdealbook::AcceptSavedParam(const QString& name) {
  return name.compare(kFirmId, Qt::CaseInsensitive) == 0 ||
         name.compare(kSettleCode, Qt::CaseInsensitive) == 0;
}

void TfrBrowseNegdealbook::LoadPosition(const TXmlNode& source, TLayoutMode mode) {
  TfrBrowseQuotes::LoadPosition(source, mode);
  IRvsBrowseContext* context = BrowseContext();
  if (!LayoutHasParams(mode) || context == nullptr || context->GetParams() == nullptr)
    return;
  // The layout is read into a separate list, so that names other than the two accepted ones never
  // reach the request.
  TRvsParams saved;
  XmlLoadParams(source, QStringLiteral("Params"), saved, true);
  TRvsParams* params = context->GetParams();
  for (int i = 0; i < saved.Count(); ++i) {
    const TRvsParam* param = saved.Items(i);
    if (!AcceptSavedParam(param->Name()))
      continue;
    const bool firm = param->Name().compare(kFirmId, Qt::CaseInsensitive) == 0;
    // The name is written in its standard spelling, since the saved one is matched without regard
    // to case. A blank saved value removes the parameter from the context.
    PutParam(*params, firm ? kFirmId : kSettleCode, param->Value(),
             firm ? TRvsParamOptions{poStorable, poFirmId}
                  : TRvsParamOptions{poStorable, poNoLookup});
  }
}

// The returned functions capture the window and read the column fields when called, so they follow
// a later SetContext but must not be used after the window is gone.
TQuoteSortKey TfrBrowseNegdealbook::GetExtraHandler(int index) const {
  if (index == 0)
    return [this](TRvsRecord* row) -> int64_t {
      // A column can be read only from a row of its own table. A row whose table has a different
      // column under that name gets key 0, as does a null value.
      if (fSettleDate == nullptr ||
          row->Table()->Columns()->FindColumn(fSettleDate->Name()) != fSettleDate ||
          row->GetIsNullC(fSettleDate))
        return 0;
      // The time of day is cut off: 45000.25 and 45000.75 both give 45000, so rows of one day tie
      // on this key.
      return int64_t(std::floor(VarToDateTime(row->GetDataC(fSettleDate)).Value));
    };
  if (index == 1)
    return [this](TRvsRecord* row) -> int64_t {
      if (fOrderNo == nullptr ||
          row->Table()->Columns()->FindColumn(fOrderNo->Name()) != fOrderNo ||
          row->GetIsNullC(fOrderNo))
        return 0;
      return row->GetDataC(fOrderNo).AsInt64();
    };
  return TfrBrowseQuotes::GetExtraHandler(index);
}

void TfrBrowseNegdealbook::SetContext(const InterfacePtr<IRvsContext>& context) {
  // The base goes first, so that BrowseContext below gives the new context. Without a table both
  // columns become null and the sort keys return 0.
  TfrBrowseQuotes::SetContext(context);
  IRvsBrowseContext* browse = BrowseContext();
  TRvsTable* table = browse != nullptr ? browse->GetTable() : nullptr;
  fOrderNo = table != nullptr ? table->Columns()->FindColumn(QStringLiteral("ORDERNO")) : nullptr;
  fSettleDate =
      table != nullptr ? table->Columns()->FindColumn(QStringLiteral("SETTLEDATE")) : nullptr;
}

bool TfrBrowseNegdealbook::HasCustomParams() const {
  IRvsBrowseContext* context = BrowseContext();
  const TRvsParams* params = context != nullptr ? context->GetParams() : nullptr;
  return params != nullptr &&
         (params->Find(kSettleCode) != nullptr || params->Find(kFirmId) != nullptr);
}

// InitPropertySheet and SavePropertySheet cast the page back to this type and skip their own part
// if it is another one.
std::unique_ptr<TfrSetupQuotes> TfrBrowseNegdealbook::CreatePropertySheet(QWidget* parent) const {
  return std::make_unique<TfrSetupNegdealbook>(parent);
}

void TfrBrowseNegdealbook::InitPropertySheet(TfrSetupQuotes& page) {
  TfrBrowseQuotes::InitPropertySheet(page);
  auto* book = dynamic_cast<TfrSetupNegdealbook*>(&page);
  IRvsBrowseContext* context = BrowseContext();
  if (book == nullptr || context == nullptr)
    return;
  TUlsoManager* ulso = TUlsoManager::Instance();
  const TRvsParams* params = context->GetParams();
  book->Prepare(ulso, ulso != nullptr ? ulso->MainStore() : context->GetStore(), params);
  // SavePropertySheet reads this enabled state again and leaves the request alone when the group
  // is disabled.
  book->Filter->setEnabled(ulso != nullptr && ulso->State() == kConnectedState);
  const TRvsParam* settleCode = params != nullptr ? params->Find(kSettleCode) : nullptr;
  const TRvsParam* firm = params != nullptr ? params->Find(kFirmId) : nullptr;
  // Remembers whether the request had either parameter when the sheet was opened;
  // SavePropertySheet compares the check box with it.
  fExtraParams = settleCode != nullptr || firm != nullptr;
  if (settleCode != nullptr) {
    book->lcSettleCode->SetKeyValue(settleCode->Value());
    book->SetSettleCode(settleCode->Value());
  }
  if (firm != nullptr)
    book->lcFirm->SetKeyValue(firm->Value());
  book->ExtraParams->setChecked(fExtraParams);
  // With neither parameter in the request, the last choices are shown beside the cleared box, so
  // ticking it brings them back.
  if (!fExtraParams) {
    book->lcSettleCode->SetKeyValue(fSavedSCode);
    book->lcFirm->SetKeyValue(fSavedFirm);
  }
  book->UpdateQueryEnabled();
}

void TfrBrowseNegdealbook::SavePropertySheet(const TfrSetupQuotes& page) {
  const auto* book = dynamic_cast<const TfrSetupNegdealbook*>(&page);
  IRvsBrowseContext* context = BrowseContext();
  // A query group that is disabled (offline) changes nothing of the request.
  if (book != nullptr && context != nullptr && context->GetParams() != nullptr &&
      book->Filter->isEnabled()) {
    // A code still waiting for the list counts as chosen.
    Variant settleCode = book->lcSettleCode->KeyValue();
    if (Blank(settleCode) && !Blank(book->PendingSettleCode()))
      settleCode = book->PendingSettleCode();
    const Variant firm = book->lcFirm->KeyValue();
    // Kept even when the box is cleared, so that the next InitPropertySheet can offer them again.
    fSavedSCode = settleCode;
    fSavedFirm = firm;
    const TRvsParams* params = context->GetParams();
    const bool on = book->ExtraParams->isChecked();
    const auto paramValue = [params](const QString& name) {
      const TRvsParam* param = params->Find(name);
      return param != nullptr ? param->Value() : Null();
    };
    // With the box on before and after, "T1 " against a parameter "T1" and an empty firm against a
    // missing one count as unchanged, and no new request is made.
    const bool unchanged = on == fExtraParams && SameChoice(settleCode, paramValue(kSettleCode)) &&
                           SameChoice(firm, paramValue(kFirmId));
    if (!unchanged) {
      // The edits go into a copy: the context's own parameters stay as they are until
      // ChangeQuotesParams receives the new set.
      TRvsParams copy;
      copy.Assign(*params);
      if (on) {
        // With the box on, a field left blank still removes its parameter, so the request may
        // carry just one of the two.
        PutParam(copy, kSettleCode, settleCode, TRvsParamOptions{poStorable, poNoLookup});
        PutParam(copy, kFirmId, firm, TRvsParamOptions{poStorable, poFirmId});
      } else {
        copy.Delete(kSettleCode);
        copy.Delete(kFirmId);
      }
      ChangeQuotesParams(nullptr, &copy, kSettleCode);
    }
  }
  // Runs in every case, also offline or for another page type, so the settings of the base class
  // are still saved.
  TfrBrowseQuotes::SavePropertySheet(page);
}
