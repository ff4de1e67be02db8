/*
 * Connects an action module to the main window and manages the module's default desktop sheet.
 * Calls that need the window go through NeedMainForm, which raises when there is none. The three
 * sheet operations share one path: ReadDefaultLayout gets the document, FindSheet looks for its
 * sheet on the desktop, and the result decides whether to ask the user, load the document or
 * delete the sheet. TMDIManagerSheets carries those desktop steps out on the desktop manager.
 */
#include "Core/Modules/zoKQBaseActions.h"

#include "Base/TaskDialogs.h"
#include "Core/Connection/zoResourceFiles.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QUuid>

namespace {

// The identifier in the brace form the desktop keeps; empty when the text is no identifier.
QString BraceID(const QString& text) {
  // Text that cannot be parsed gives a null identifier. Otherwise the result is the braced
  // lower-case form, however the document spells it.
  const QUuid id = QUuid::fromString(text.trimmed());
  return id.isNull() ? QString() : id.toString(QUuid::WithBraces);
}

} // namespace

bool TMDIManagerSheets::IsLayerDeleted(const QString& id) const {
  return fManager.IsLayerDeleted(id);
}

TMDISystem& TMDIManagerSheets::Boards() {
  return fManager;
}

// A sheet's index counts within its own board, so that board is activated and then given the
// index.
void TMDIManagerSheets::ActivateLayer(TMDILayer& layer) {
  TMDIBoard* board = layer.Owner();
  fManager.ActivateBoard(board->Index());
  board->SetActive(layer.Index());
}

int TMDIManagerSheets::ActiveLayerIndex() {
  return fManager.ActiveBoard()->Active();
}

void TMDIManagerSheets::LoadReplacingExisting(const TXmlNode& layout) {
  fManager.Load(layout, mdiReplaceExisting);
}

void TMDIManagerSheets::DeleteLayer(TMDILayer& layer) {
  fManager.DeleteLayer(&layer);
}

TmdlKQBaseActions::TmdlKQBaseActions(TComponent* owner) : TmdlBaseActions(owner) {}

TmdlKQBaseActions::~TmdlKQBaseActions() = default;

void TmdlKQBaseActions::Localize() {
  NoDefaultLayout = QStringLiteral("There is no default layout for the \"%s\" module");
  ReplaceLayout =
      QStringLiteral("The default layout for the \"%s\" module is already loaded, replace it?");
  // A translation must keep both places in this order: DeleteDefaultLayoutSheet passes the
  // module's name first and the sheet's caption second.
  DeleteLayout = QStringLiteral("The \"%s\" module is no longer supported. Delete the '%s' sheet "
                                "and close all windows on it?");
  TmdlBaseActions::Localize();
}

// An owner that is not an IKQModuleHost gives null too, even when the module has a host.
IKQModuleHost* TmdlKQBaseActions::BaseMainForm() const {
  return Host() ? dynamic_cast<IKQModuleHost*>(Owner()) : nullptr;
}

IKQModuleHost& TmdlKQBaseActions::NeedMainForm() const {
  IKQModuleHost* mainForm = BaseMainForm();
  if (!mainForm)
    throw EAssertionFailed(
        QStringLiteral("'%1' is not bound to the trading main window").arg(ModuleClassName()));
  return *mainForm;
}

IDefaultSheetDesktop& TmdlKQBaseActions::Desktop() const {
  return NeedMainForm().GetDesktop();
}

TUlsoManager* TmdlKQBaseActions::UlsoManager() const {
  return NeedMainForm().GetUlsoManager();
}

void TmdlKQBaseActions::FirmPositionsUpdate(TBasicAction* sender) {
  NeedMainForm().FirmPositionsUpdate(sender);
}

// With firstIndex 10 and 40 images held before, index 12 becomes 12 - 10 + 40 = 42, while index 9
// stays. Nothing records that an action was moved, so a second call would shift it again.
void TmdlKQBaseActions::AddImagesToMainForm(const TImageList& images, int32_t firstIndex) {
  const int before = NeedMainForm().AppendMainImages(images);
  for (int i = 0; i < Actions()->ActionCount(); ++i) {
    TCustomAction* action = Actions()->Actions(i)->AsCustomAction();
    if (action && action->ImageIndex() >= firstIndex)
      action->SetImageIndex(action->ImageIndex() - firstIndex + before);
  }
}

TXmlDocument TmdlKQBaseActions::ReadDefaultLayout(const QString& resName) const {
  QString name = resName;
  if (name.isEmpty()) {
    name = ModuleClassName();
    // A class named TmdlOrders, for example, looks for "Orders_sheet_layout".
    if (name.startsWith(QLatin1String("Tmdl"), Qt::CaseInsensitive))
      name.remove(0, 4);
    name += QStringLiteral("_sheet_layout");
  }
  const QString path = FindResourceFile(name);
  if (path.isEmpty())
    return {};
  try {
    TXmlDocument document = TXmlDocument::LoadFromFile(path);
    if (document.DocumentElement().Name() == QLatin1String("Layout"))
      return document;
  } catch (const Exception&) {
    // A document that cannot be read is no layout; nobody is asked about it.
  }
  return {};
}

QString TmdlKQBaseActions::DisplayName(const QString& moduleName) const {
  return moduleName.isEmpty() ? GetModuleName() : moduleName;
}

TmdlKQBaseActions::TFound TmdlKQBaseActions::FindSheet(const TXmlNode& layout, bool checkAll,
                                                       bool activate) const {
  IDefaultSheetDesktop& desktop = Desktop();
  for (const TXmlNode& board : layout.Children(QStringLiteral("Board")))
    for (const TXmlNode& sheet :
         board.Child(QStringLiteral("Sheets")).Children(QStringLiteral("Sheet"))) {
      const QString id = BraceID(sheet.Attribute(QStringLiteral("ID")));
      if (id.isEmpty())
        continue;
      // This check precedes the search of the boards, and the first hit ends the whole search:
      // without checkAll, a deleted first sheet counts as found even if a later sheet of the
      // document is on a board.
      if (!checkAll && desktop.IsLayerDeleted(id))
        return {true, nullptr};
      TMDISystem& boards = desktop.Boards();
      for (int i = 0; i < boards.Count(); ++i) {
        TMDIBoard* candidate = boards.Item(i);
        const int index = candidate->FindLayerID(id);
        if (index < 0)
          continue;
        TMDILayer* layer = candidate->Item(index);
        if (activate)
          desktop.ActivateLayer(*layer);
        return {true, layer};
      }
    }
  return {};
}

void TmdlKQBaseActions::LoadDefaultLayoutSheet(const QString& resName, const QString& moduleName,
                                               bool force) {
  const TXmlDocument document = ReadDefaultLayout(resName);
  const TXmlNode layout = document.DocumentElement();
  if (!layout) {
    if (force)
      TaskMessageDlg(Format(NoDefaultLayout, DisplayName(moduleName)), zoInformation, {mrClose});
    return;
  }
  // Passing force as checkAll makes a sheet the user deleted count as missing, so a forced load
  // brings it back without a question. Unforced, a deleted or present sheet ends the call
  // silently.
  if (FindSheet(layout, force, force).Found) {
    if (!force)
      return;
    // The default answer is No, since loading replaces the sheet as it stands on the desktop.
    if (TaskMessageDlg(Format(ReplaceLayout, DisplayName(moduleName)), zoInformation, {mrYes, mrNo},
                       0, mrNo) != mrYes)
      return;
  }
  Desktop().LoadReplacingExisting(layout);
}

void TmdlKQBaseActions::UpdateDefaultLayoutSheet(const QString& resName) {
  TXmlDocument document = ReadDefaultLayout(resName);
  TXmlNode layout = document.DocumentElement();
  // With checkAll set, only a sheet on a board counts, so an update does not bring back one that
  // was deleted. Nothing is activated and nobody is asked.
  if (!layout || !FindSheet(layout, true, false).Found)
    return;
  IDefaultSheetDesktop& desktop = Desktop();
  layout.Child(QStringLiteral("Board"))
      .SetIntAttribute(QStringLiteral("Active"), desktop.ActiveLayerIndex() - 1);
  desktop.LoadReplacingExisting(layout);
}

void TmdlKQBaseActions::DeleteDefaultLayoutSheet(const QString& resName, const QString& moduleName,
                                                 bool silent) {
  const TXmlDocument document = ReadDefaultLayout(resName);
  const TXmlNode layout = document.DocumentElement();
  if (!layout)
    return;
  // With checkAll set, a found sheet comes with its Layer, so testing Layer is enough. Unless
  // silent, the sheet is activated before the question so that the user sees what would go; it
  // stays active if the answer is No.
  const TFound found = FindSheet(layout, true, !silent);
  if (!found.Layer)
    return;
  if (!silent &&
      TaskMessageDlg(Format(DeleteLayout, DisplayName(moduleName), found.Layer->Caption()),
                     zoWarning, {mrYes, mrNo}, 0, mrYes) != mrYes)
    return;
  Desktop().DeleteLayer(*found.Layer);
}
