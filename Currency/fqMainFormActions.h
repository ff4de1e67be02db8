#pragma once
// The currency edition's main-window catalogue: the base window's catalogue with the
// edition's form (the resource "CurrencyMainFormActions") merged over it. The edition's form
// adds the table windows, order, deal and transfer commands, queries, multi actions and
// context groups of the edition, adjusts the base's actions it marks Base="1", and adds its
// entries to the base's menus, tool bars and popup menus (the format is described in the
// resource itself).
//
// The merge is done on the two XML documents; the base reader then reads the merged one, so
// every rule of the base format (known kinds, options, short cuts, actions named by items)
// holds for the edition's rows too. What the base format has no attribute for (markets,
// order-method masks, multi-action options, the table to load) is applied to the actions
// afterwards, and so are the parameters of the edition's rows: their notation is read straight
// into the actions, as the base reader reads Param elements.
//
// Items whose action belongs to an action module (Owner="mdlAdministration" ...) take their
// place once the module is attached; ModuleReferences() lists them. GUI thread only.

#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqActionParams.h"
#include "Platform/Rtl/Xml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

class TfmMain;
class TAccessManager;

// The merged form: the base's XML with the edition's applied, and per action what the base
// format cannot carry and the parameters (read from the notation straight into the actions).
struct TCurrencyFormMerge {
  struct TExtra {
    QString Name;
    bool HasMarket = false;
    TRvsMarketType Market = mktAnything;
    uint32_t OrderMethods = 0;
    bool HasOrderMethods = false;
    bool HasMultiOptions = false;
    TMultiActionOptions MultiOptions;
    QString TableToLoad;
    // The parameters the row writes in the notation; they replace the base's.
    bool HasParams = false;
    std::vector<TActionParamSpec> Params;
  };
  // The base's document with the edition's rows applied.
  TXmlDocument Document;
  std::vector<TExtra> Extras;
  // The names of the edition's rows (new and adjusted), in form order.
  QStringList EditionActions;
  // "module.Action" for every item of a module's action, each once, in form order.
  QStringList ModuleReferences;
};

// Merges `edition` over `base`. Raises EXmlError for text that is no XML and
// EAssertionFailed for an edition row that adjusts a missing base action or group, repeats a
// base name without Base="1", changes an action's kind or writes parameters the notation
// refuses.
TCurrencyFormMerge MergeCurrencyMainForm(QByteArrayView base, QByteArrayView edition);

// The XML texts built into the program: the base window's form and the edition's.
QByteArray BaseMainFormXml();
QByteArray CurrencyMainFormXml();

class TCurrencyMainFormActions : public TBaseMainFormActions {
 public:
  // The built-in base form with the built-in edition form merged over it.
  explicit TCurrencyMainFormActions(TComponent* owner = nullptr);
  TCurrencyMainFormActions(QByteArrayView base, QByteArrayView edition, TComponent* owner);

  // The base window's section, then the edition window's.
  QStringList LocaleSections() const override;

  const QStringList& EditionActions() const { return fEditionActions; }
  const QStringList& ModuleReferences() const { return fModuleReferences; }

 private:
  TCurrencyMainFormActions(TCurrencyFormMerge merge, TComponent* owner);

  QStringList fEditionActions;
  QStringList fModuleReferences;
};

// The handlers the edition's main window provides now: the base window's and the edition's
// order, transfer, negotiated-deal and table-window handlers.
TMainFormHandlers CurrencyMainFormHandlers(TfmMain& form);

// The handlers the edition's rows name that wait for the active table window's services and
// the bank-account filter; the catalogue leaves them unbound.
const QStringList& PendingCurrencyHandlers();

// Binds `handlers` to the catalogue. A name neither bound, nor pending for the base window,
// nor pending for the edition raises EAssertionFailed naming each such handler.
void BindCurrencyHandlers(TBaseMainFormActions& catalogue, const TMainFormHandlers& handlers);

// The role file of the edition: the base's "UserRoles" with the edition's rows
// ("CurrencyUserRoles"), a row of the edition replacing the base's of the same action.
QByteArray CurrencyUserRolesXml();
void LoadCurrencyUserRoles(TAccessManager& access);
