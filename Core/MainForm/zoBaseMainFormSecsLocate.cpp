/*
 * Opens a securities window by executing its context, then moves it to the security that the
 * previously active window was showing. The board and code are read before the context runs, since
 * the active window can be another one afterwards. The lookup goes to the browser that is active
 * after opening, and only when its context has the expected code. The flag set by the guard class
 * decides solely whether a failed lookup is reported; the window is opened either way.
 */
#include "Core/MainForm/zoBaseMainFormSecsLocate.h"

#include "Base/TaskDialogs.h"
#include "Core/Desktop/zoBaseChildFrame.h"
#include "Core/Desktop/zoMDI.h"
#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormMacros.h"
#include "Core/MainForm/zoFirmFilter.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Action/RvsDisplay.h"
#include "libraries/Rvs/Source/Data/RvsBookmarks.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

const QString kSecBoard = QStringLiteral("SECBOARD");
const QString kSecCode = QStringLiteral("SECCODE");

QString TextOf(const TRvsParams& params, const QString& name) {
  const TRvsParam* param = params.Find(name);
  // A missing parameter, a null value and an empty value all end as an empty string, so callers
  // need just one test.
  if (!param || param->Value().IsNull() || param->Value().IsEmpty())
    return QString();
  return VarToStr(param->Value()).trimmed();
}

// The board and code of the security the active window shows, when that window is another
// than the one being opened.
bool SecurityOfActiveWindow(TfmBaseMain& form, const QString& code, QString& board,
                            QString& security) {
  TMDIManager* manager = form.MDIManager();
  TBaseChild* child = manager ? manager->ActiveChild() : nullptr;
  IRvsDisplay* display = child ? child->DisplayInterface() : nullptr;
  const InterfacePtr<IRvsContext> shown = display ? display->GetContext() : nullptr;
  // A window with the same code as the one being opened, ignoring case, gives no security, so
  // reopening it leaves its current row alone.
  if (!shown || shown->GetCode().compare(code, Qt::CaseInsensitive) == 0)
    return false;
  // The two values start as macros; the display adds its own parameters, and ResolveParamMacros
  // then replaces the macros before the text is read.
  TRvsParams params;
  params.Add(kSecBoard, Variant(QStringLiteral("%SECBOARD")));
  params.Add(kSecCode, Variant(QStringLiteral("%SECCODE")));
  display->FillParams(&params);
  TParamMacroContext macros;
  macros.FirmFilter = form.FirmFilter() ? form.FirmFilter()->Param() : nullptr;
  ResolveParamMacros(params, form.GlobalParams(), macros);
  board = TextOf(params, kSecBoard);
  security = TextOf(params, kSecCode);
  return !board.isEmpty() && !security.isEmpty();
}

} // namespace

// The earlier flag is kept so that guards can nest: an inner one restores true, and the outer one
// restores what it found.
TSecMustBeShown::TSecMustBeShown(TfmBaseMain& form) : fForm(form), fBefore(form.SecMustBeShown) {
  fForm.SecMustBeShown = true;
}

TSecMustBeShown::~TSecMustBeShown() {
  fForm.SecMustBeShown = fBefore;
}

void OpenSecuritiesWindow(TfmBaseMain& form, const InterfacePtr<IRvsContext>& context) {
  if (!context)
    return;
  const QString code = context->GetCode();
  QString board;
  QString security;
  const bool known = SecurityOfActiveWindow(form, code, board, security);
  form.ExecuteContext(context);
  if (!known)
    return;
  IRvsBrowser* browser = form.GetActiveBrowser();
  const InterfacePtr<IRvsContext> shown = browser ? browser->GetContext() : nullptr;
  if (!shown || shown->GetCode().compare(code, Qt::CaseInsensitive) != 0)
    return;
  TRvsView* view = browser->GetDataSet();
  // The values must stand in the same order as the field names, board first and code second.
  const int row =
      view ? view->Find({Variant(board), Variant(security)}, kSecBoard + u',' + kSecCode) : -1;
  if (row < 0) {
    if (form.SecMustBeShown)
      ShowTaskDialogEx(form.DialogParent(), QString(), ConstValue(u"CantLocateSecText"), {mrClose},
                       {}, ConstValue(u"CantLocateSecMsg"), QString(), zoInformation, nullptr, 0,
                       mrClose);
    return;
  }
  TRvsRecord* record = view->Records()->GetItem(row);
  if (TRvsGridBookmarks* marks = browser->GetSelection()) {
    marks->Clear();
    marks->Append(record);
  }
  form.FocusBrowserRecord(browser, record);
}
