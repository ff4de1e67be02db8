/*
 * Builds a two-tab dialog around one shared panel and keeps the panel's colour and the dialog's
 * texts in step with the chosen tab. A click, Ctrl+Tab and the display of parameters all end in
 * IndicateSuspUnsusp, which reads the tab index and recolours the panel. SubjectText collects the
 * object's name from the controls that descendants put on the panel, and both the window menu
 * caption and the confirmation question are made from it.
 */
#include "Core/TransDialogs/zoBaseSuspUnsuspDialog.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/TransDialogs/zoTransSideControls.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Input.h"
#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"

namespace {

constexpr uint32_t kLightGray = 0xFFD3D3D3;

bool ActionMayChange(TDialogMode mode) {
  return mode == dmEnter || mode == dmPacket;
}

} // namespace

QString PanelSubjectText(const TTransControl* panel) {
  QString text;
  for (const TTransControl* child : panel->Controls()) {
    // The first element frame decides the answer alone: texts collected from combo boxes before it
    // are dropped, and controls after it are not looked at.
    if (dynamic_cast<const TfrmBaseTransElem*>(child))
      return PanelSubjectText(child);
    if (const auto* combo = dynamic_cast<const TTransComboBox*>(child)) {
      const QString shown = combo->Text();
      if (shown.isEmpty())
        continue;
      if (!text.isEmpty())
        text += u' ';
      text += shown;
    }
  }
  return text;
}

TdlgBaseKQSuspUnsusp::TdlgBaseKQSuspUnsusp(const TTransDialogMeta& meta, QObject* owner,
                                           TRvsStore* store, TDialogMode mode,
                                           TRvsMarketType market, IUlsoManager* manager,
                                           TValueSets* valueSets)
    : TdlgBaseKQ(meta, owner, store, mode, market, manager, valueSets) {
  SetCaption(QStringLiteral("dlgBaseTESuspUnsusp"));
}

TdlgBaseKQSuspUnsusp::~TdlgBaseKQSuspUnsusp() {
  fSuspUnsusp.Release();
}

void TdlgBaseKQSuspUnsusp::BuildForm() {
  TdlgBaseKQ::BuildForm();
  fSuspUnsusp.Build(Add<TTransTabControl>(QStringLiteral("SuspUnsusp")), QStringLiteral("Suspend"),
                    QStringLiteral("Unsuspend"), QStringLiteral("SuspUnsuspPanel"));
  TTabControlModel& tabs = fSuspUnsusp.Tabs->Tabs();
  // Refusing here stops a tab change in the modes where the action is fixed; DispatchDialogKey
  // tests the same condition for the keyboard.
  tabs.OnChanging = [this] { return ActionMayChange(Mode()); };
  tabs.OnChange = [this] { Guarded([this] { IndicateSuspUnsusp(); }); };
}

void TdlgBaseKQSuspUnsusp::IndicateSuspUnsusp() {
  if (!fSuspUnsusp.Panel)
    return;
  // The panel always lies under the chosen tab: the view shows the tab control's children
  // beneath its row of tabs.
  uint32_t color = kLightGray;
  // An index other than 0 or 1, or no main window, leaves the light gray.
  const int index = fSuspUnsusp.Tabs->TabIndex();
  if (index == 0 || index == 1)
    if (TfmBaseMain* main = TfmBaseMain::MainForm())
      color = GetEntryColor(*main, index == 0 ? QChar(u'S') : QChar(u'B'), kLightGray);
  fSuspUnsusp.Panel->SetFillColor(color);
}

bool TdlgBaseKQSuspUnsusp::DispatchDialogKey(const KeyInput& key) {
  if (key.vk == 9 && (key.shift & ssCtrl) != 0 && ActionMayChange(Mode()) && fSuspUnsusp.Tabs) {
    TTabControlModel& tabs = fSuspUnsusp.Tabs->Tabs();
    // The remainder swaps the two tabs: from 0 it gives 1, from 1 it gives 0.
    tabs.SetTabIndex((tabs.TabIndex() + 1) % 2);
    IndicateSuspUnsusp();
    return true;
  }
  return TdlgBaseKQ::DispatchDialogKey(key);
}

QString TdlgBaseKQSuspUnsusp::SubjectText() const {
  return fSuspUnsusp.Panel ? PanelSubjectText(fSuspUnsusp.Panel) : QString();
}

QString TdlgBaseKQSuspUnsusp::WindowMenuCaption() const {
  QString caption = TdlgBaseKQ::WindowMenuCaption();
  const QString subject = SubjectText();
  const int index = fSuspUnsusp.TabIndex();
  if (subject.isEmpty() || (index != 0 && index != 1))
    return caption;
  return caption + QStringLiteral(" - ") + fSuspUnsusp.Tabs->Tabs().TabText(index) + u' ' + subject;
}

void TdlgBaseKQSuspUnsusp::DisplayParams(TRvsParams* params) {
  // The inherited call comes first because the frames may choose the tab while they show the
  // parameters; the colour must follow that choice.
  TdlgBaseKQ::DisplayParams(params);
  IndicateSuspUnsusp();
}

bool TdlgBaseKQSuspUnsusp::Confirm(TRvsParams* params) {
  const QString question =
      Format(QStringLiteral("%s %s"), fSuspUnsusp.Tabs->ChosenTabText(), SubjectText());
  return ShowConfirmation(question, TransactionName(), params, ConfirmFlags());
}
