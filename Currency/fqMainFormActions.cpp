/*
 * Lays an edition's XML form over the base window's form and builds the action catalogue from the
 * result. The merge edits the base document in place and moves what the base reader cannot take
 * (markets, masks, parameters, module references) into side lists. The constructor then lets the
 * base class read the merged document and applies those side lists to the finished actions by
 * name, so the order is merge, read, apply. Handlers are bound in a separate step once the
 * catalogue exists. Role rows are merged in a similar way, by folded identifier, and handed on as
 * bytes. A row that breaks a merge rule raises EAssertionFailed through one shared helper.
 */
#include "Currency/fqMainFormActions.h"

#include "Base/zoAccessManager.h"
#include "Currency/fqActionParams.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqNegdealActions.h"
#include "Currency/fqNegdealPort.h"
#include "Currency/fqOrderActions.h"
#include "Currency/fqTableHandlers.h"
#include "Currency/fqTransferActions.h"
#include "Currency/fqWindowHandlers.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <array>
#include <stdexcept>
#include <utility>

// The forms and role files are compiled into static libraries; their resources are registered
// by hand, outside any namespace. Registering one twice is harmless.
static void RegisterCurrencyFormResources() {
  // The lambda runs once, on the first call, so ReadResource can call this before every open at no
  // cost.
  static const bool kRegistered = [] {
    Q_INIT_RESOURCE(CurrencyMainForm);
    Q_INIT_RESOURCE(MainFormActions);
    Q_INIT_RESOURCE(UserRoles);
    return true;
  }();
  (void)kRegistered;
}

namespace {

const QString kBase = QStringLiteral("Base");
const QString kName = QStringLiteral("Name");
const QString kItem = QStringLiteral("Item");
const QString kOwner = QStringLiteral("Owner");
const QString kAction = QStringLiteral("Action");
const QString kEditionOwner = QStringLiteral("Edition");
// The merged role file goes straight to a reader: UTF-8 keeps every text as written, and no
// indentation spares the blank text between elements.
const TXmlSaveOptions kHandOver{TXmlEncoding::Utf8, false, 0};

// MarketOf and ParamsOf end some paths with a call to this and no return statement; the noreturn
// mark is what keeps those paths valid.
[[noreturn]] void Refuse(const QString& message) {
  throw EAssertionFailed(QStringLiteral("Edition main window catalogue: ") + message);
}

// Registration has to come before the open, because a resource path in a static library does not
// exist until its Q_INIT_RESOURCE has run. The bytes come back untouched, as the file is opened
// without text translation.
QByteArray ReadResource(const QString& path) {
  RegisterCurrencyFormResources();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    Refuse(QStringLiteral("the resource \"%1\" is missing").arg(path));
  return file.readAll();
}

// The notation of a row, refused with the action's name.
std::vector<TActionParamSpec> ParamsOf(const QString& notation, const QString& action) {
  // Only std::invalid_argument, the parser's complaint about the notation, is turned into a
  // refusal that names the action; other exceptions pass through unchanged.
  try {
    return ParseActionParams(notation);
  } catch (const std::invalid_argument& e) {
    Refuse(QStringLiteral("%1: %2").arg(action, QString::fromStdString(e.what())));
  }
}

// The parameters as the base reader builds them from Param elements: a "True" or "False"
// value is a Boolean, any other value a text.
void SetParams(TRvsParams& params, const std::vector<TActionParamSpec>& entries) {
  // The entries replace the whole list, so whatever the base reader built for this action has to
  // go first.
  params.Clear();
  for (const TActionParamSpec& entry : entries) {
    TRvsParam* param = params.Add();
    param->SetName(entry.Name);
    // An entry without a value leaves the new parameter's value unset, which differs from giving
    // it an empty text.
    if (entry.HasValue) {
      // The comparison is case-sensitive: "True" becomes a Boolean, while "true" stays a text.
      if (entry.Value == u"True" || entry.Value == u"False")
        param->SetValue(Variant(entry.Value == u"True"));
      else
        param->SetValue(Variant(entry.Value));
    }
    for (const QString& item : entry.Items)
      param->Items()->Add()->SetValue(Variant(item));
    if (entry.HasRelation)
      param->SetRelation(entry.Relation);
    // Empty options are not written, so the parameter keeps the options it was created with.
    if (!entry.Options.Empty())
      param->SetOptions(entry.Options);
    param->SetVisible(entry.Visible);
  }
}

TRvsMarketType MarketOf(const QString& text, const QString& action) {
  // An attribute that is present but empty still counts as given: TakeExtras sets HasMarket, and
  // the constructor then sets mktAnything on the action explicitly.
  if (text.isEmpty())
    return mktAnything;
  if (text == u"mktCurrency")
    return mktCurrency;
  if (text == u"mktNone")
    return mktNone;
  Refuse(QStringLiteral("%1: unknown market \"%2\"").arg(action, text));
}

TMultiActionOptions MultiOptionsOf(const QString& text, const QString& action) {
  TMultiActionOptions options;
  // "maCaption, maBorrowImage" gives both options, as each word is trimmed. An empty part between
  // commas is skipped, but a part of blanks only is not empty before trimming and is refused as an
  // unknown option. An empty text gives an empty set, which the constructor still applies.
  for (const QString& raw : text.split(u',', Qt::SkipEmptyParts)) {
    const QString word = raw.trimmed();
    if (word == u"maCaption")
      options.Include(maCaption);
    else if (word == u"maBorrowImage")
      options.Include(maBorrowImage);
    else
      Refuse(QStringLiteral("%1: unknown multi-action option \"%2\"").arg(action, word));
  }
  return options;
}

// Carries the state of one merge. It holds the result by reference, so the result must outlive it,
// and its methods write straight into that result.
struct TMerger {
  TCurrencyFormMerge& Result;
  // Serves only the duplicate test; ModuleReferences keeps the order, which a hash set would lose.
  QSet<QString> References;

  void AddReference(const QString& module, const QString& action) {
    const QString reference = module + u'.' + action;
    if (!References.contains(reference)) {
      References.insert(reference);
      Result.ModuleReferences << reference;
    }
  }

  // Walks depth first and looks at the children, not at the node passed in. Entries owned by
  // "Edition" belong to no module and are passed over, but their own children are still visited.
  void NoteReferences(const TXmlNode& node) {
    for (const TXmlNode& child : node.Children()) {
      const QString owner = child.Attribute(kOwner);
      if (!owner.isEmpty() && owner != kEditionOwner && child.HasAttribute(kAction))
        AddReference(owner, child.Attribute(kAction));
      NoteReferences(child);
    }
  }

  // Copies the edition's children of `from` named `element` in place of the base's.
  static void ReplaceChildren(TXmlNode to, const TXmlNode& from, const QString& element) {
    // A row that has no such element keeps the base's, so leaving an element out never clears it.
    if (!from.Child(element))
      return;
    // RemoveChild takes one child per call and returns false when none is left. With three Item
    // elements in the base and one in the edition, one remains.
    while (to.RemoveChild(element)) {
    }
    for (const TXmlNode& child : from.Children(element))
      to.AppendCopy(child);
  }

  // Only the name and the Item children of an edition group are carried over. The map folds names,
  // so two spellings that fold alike count as the same group.
  void MergeGroups(TXmlNode base, const TXmlNode& edition) {
    QHash<QString, TXmlNode> known;
    for (const TXmlNode& group : base.Children())
      known.insert(FoldIdentifier(group.Attribute(kName)), group);
    for (const TXmlNode& group : edition.Children(QStringLiteral("Group"))) {
      const QString name = group.Attribute(kName);
      const auto found = known.constFind(FoldIdentifier(name));
      const bool adjusts = group.Attribute(kBase) == u"1";
      if (adjusts && found == known.cend())
        Refuse(QStringLiteral("the base has no group %1").arg(name));
      if (!adjusts && found != known.cend())
        Refuse(QStringLiteral("the group %1 repeats the base's without Base=\"1\"").arg(name));
      // An adjusted group stays at its place in the document and loses its old content; a new one
      // goes to the end.
      TXmlNode target = adjusts ? *found : base.AppendChild(QStringLiteral("Group"));
      if (adjusts)
        target.RemoveChildren();
      else
        target.SetAttribute(kName, name);
      for (const TXmlNode& item : group.Children(kItem))
        target.AppendCopy(item);
      // Entering the group at once makes the rules hold within the edition too: a second group of
      // this name is refused unless it is marked Base="1", and then it replaces the content of the
      // first.
      known.insert(FoldIdentifier(name), target);
    }
  }

  // What the base format has no attribute for is kept aside; module items of a multi
  // action are kept as references (the base's multi actions hold actions of their own only).
  void TakeExtras(TXmlNode action) {
    // Works on the merged action, after the row's attributes and items have arrived there, because
    // it reads them from the target and then strips them.
    const QString name = action.Attribute(kName);
    TCurrencyFormMerge::TExtra extra;
    extra.Name = name;
    if (action.HasAttribute(QStringLiteral("Market"))) {
      extra.HasMarket = true;
      extra.Market = MarketOf(action.Attribute(QStringLiteral("Market")), name);
    }
    if (action.HasAttribute(QStringLiteral("OrderMethods"))) {
      // toUInt reads decimal digits: "12" is accepted, while "0x0C", "-1" and an empty text are
      // refused.
      bool ok = false;
      extra.OrderMethods = action.Attribute(QStringLiteral("OrderMethods")).toUInt(&ok);
      if (!ok)
        Refuse(QStringLiteral("%1: OrderMethods is no number").arg(name));
      extra.HasOrderMethods = true;
    }
    if (action.HasAttribute(QStringLiteral("MultiOptions"))) {
      extra.HasMultiOptions = true;
      extra.MultiOptions = MultiOptionsOf(action.Attribute(QStringLiteral("MultiOptions")), name);
    }
    extra.TableToLoad = action.Attribute(QStringLiteral("TableToLoad"));
    // These attributes must be gone before the base reader sees the document. Base is among them
    // because it only steers the merge and was copied along with the row.
    static const QString kTaken[] = {kBase, QStringLiteral("Market"),
                                     QStringLiteral("OrderMethods"), QStringLiteral("MultiOptions"),
                                     QStringLiteral("TableToLoad")};
    for (const QString& attribute : kTaken)
      action.RemoveAttribute(attribute);
    for (const TXmlNode& item : action.Children(kItem))
      if (item.HasAttribute(kOwner)) {
        AddReference(item.Attribute(kOwner), item.Attribute(kAction));
        action.RemoveChild(item);
      }
    const QString defaultAction = action.Attribute(QStringLiteral("Default"));
    // A dot marks an action of a module. "mdlX.Open" is split into "mdlX" and "Open"; with more
    // dots everything after the first belongs to the action. A name without a dot stays for the
    // base reader to resolve.
    if (defaultAction.contains(u'.')) {
      AddReference(defaultAction.section(u'.', 0, 0), defaultAction.section(u'.', 1));
      action.RemoveAttribute(QStringLiteral("Default"));
    }
    // Exactly one entry is added per call, even when nothing was set aside, because MergeActions
    // goes on to fill Extras.back() for this same row.
    Result.Extras.push_back(std::move(extra));
  }

  // Each edition row either adjusts a base action or adds one, and both paths leave the merged
  // action in `target` for the common steps that follow.
  void MergeActions(TXmlNode base, const TXmlNode& edition) {
    QHash<QString, TXmlNode> known;
    for (const TXmlNode& action : base.Children(kAction))
      known.insert(FoldIdentifier(action.Attribute(kName)), action);
    for (const TXmlNode& row : edition.Children(kAction)) {
      const QString name = row.Attribute(kName);
      const auto found = known.constFind(FoldIdentifier(name));
      const bool adjusts = row.Attribute(kBase) == u"1";
      if (adjusts && found == known.cend())
        Refuse(QStringLiteral("the base has no action %1").arg(name));
      if (!adjusts && found != known.cend())
        Refuse(QStringLiteral("the action %1 repeats the base's without Base=\"1\"").arg(name));
      TXmlNode target;
      if (adjusts) {
        target = *found;
        // A row may repeat the kind but not change it. The test has to run before the attributes
        // are copied, or it would compare the row with itself.
        if (row.HasAttribute(QStringLiteral("Kind")) &&
            row.Attribute(QStringLiteral("Kind")) != target.Attribute(QStringLiteral("Kind")))
          Refuse(QStringLiteral("%1 changes the kind of the base's action").arg(name));
        // Attributes are merged one at a time, so those the row leaves out keep the base's value.
        // With Caption="A" Hint="B" in the base and Hint="C" in the row, the action ends up with
        // Caption "A" and Hint "C". Params is left out because its notation is not for the base
        // reader.
        for (const QString& attribute : row.AttributeNames())
          if (attribute != u"Params")
            target.SetAttribute(attribute, row.Attribute(attribute));
        for (const QString& element :
             {QStringLiteral("Color"), QStringLiteral("Browser"), QStringLiteral("Item")})
          ReplaceChildren(target, row, element);
      } else {
        target = base.AppendCopy(row);
        target.RemoveAttribute(QStringLiteral("Params"));
        // A later edition row with this name must now carry Base="1", or it is refused as a
        // repeat.
        known.insert(FoldIdentifier(name), target);
      }
      const bool hasParams = row.HasAttribute(QStringLiteral("Params"));
      std::vector<TActionParamSpec> params;
      if (hasParams) {
        // The notation stands for the complete list, so Param elements already on the action are
        // dropped. Without a Params attribute they stay and the base reader handles them.
        while (target.RemoveChild(QStringLiteral("Param"))) {
        }
        params = ParamsOf(row.Attribute(QStringLiteral("Params")), name);
      }
      // Names in the column lists that cannot be columns (".", a lone tab, "-BuySell") go.
      // A list left as it stands is not written again.
      for (const QString& list : {QStringLiteral("Fields"), QStringLiteral("HiddenFields")})
        if (row.HasAttribute(list)) {
          const QString written = row.Attribute(list);
          const QString fields = ParseActionFields(written).join(u',');
          // Both paths above have already copied the list as written, so in effect only a list
          // that the cleaning changed is set again.
          if (fields != written || target.Attribute(list) != written)
            target.SetAttribute(list, fields);
        }
      TakeExtras(target);
      // This is the entry TakeExtras has just added. The parameters are stored here because the
      // target no longer carries the notation.
      Result.Extras.back().HasParams = hasParams;
      Result.Extras.back().Params = std::move(params);
      Result.EditionActions << name;
    }
  }

  // Switches off the base's entries of `menu` (at any depth) with that name, action or caption.
  static bool Hide(TXmlNode menu, const QString& attribute, const QString& value) {
    // All matching entries are switched off, not just the first, and the comparison is exact,
    // including case.
    bool hidden = false;
    for (TXmlNode child : menu.Children()) {
      if (child.Attribute(attribute) == value) {
        child.SetAttribute(QStringLiteral("Visible"), QStringLiteral("0"));
        hidden = true;
      }
      // The recursive call must stand left of the || operator. The other way round, a match found
      // earlier would skip the call and leave matching entries deeper down visible.
      hidden = Hide(child, attribute, value) || hidden;
    }
    return hidden;
  }

  // Menus and popups of the same name take the edition's caption and items after their own.
  static void MergeMenus(TXmlNode base, const TXmlNode& edition, const QString& what) {
    for (const TXmlNode& menu : edition.Children()) {
      const QString name = menu.Attribute(kName);
      // A menu without a name cannot be matched, so it is appended as a new one.
      TXmlNode target =
          name.isEmpty() ? TXmlNode() : base.ChildByAttribute(menu.Name(), kName, name);
      if (!target) {
        base.AppendCopy(menu);
        continue;
      }
      if (menu.HasAttribute(QStringLiteral("Caption")))
        target.SetAttribute(QStringLiteral("Caption"), menu.Attribute(QStringLiteral("Caption")));
      for (const TXmlNode& child : menu.Children()) {
        // Children are taken in form order, so a Hide also matches edition entries that were
        // appended to this menu before it.
        if (child.Name() != u"Hide") {
          target.AppendCopy(child);
          continue;
        }
        // An entry is found by its name, else (for the items of an action, which have
        // none) by its action, else by its caption.
        const QString attribute = child.HasAttribute(kName) ? kName
                                  : child.HasAttribute(QStringLiteral("Action"))
                                      ? QStringLiteral("Action")
                                      : QStringLiteral("Caption");
        // Finding nothing to hide is an error, so an entry renamed in the base is noticed instead
        // of quietly showing up again.
        if (!Hide(target, attribute, child.Attribute(attribute)))
          Refuse(QStringLiteral("%1 %2 has no entry %3 to hide")
                     .arg(what, name, child.Attribute(attribute)));
      }
    }
  }

  // Tool bars can only be added. Each one is appended before the next is checked, so two edition
  // tool bars of one name clash as well.
  static void MergeToolbars(TXmlNode base, const TXmlNode& edition) {
    for (const TXmlNode& toolbar : edition.Children()) {
      if (base.ChildByAttribute(toolbar.Name(), kName, toolbar.Attribute(kName)))
        Refuse(QStringLiteral("the tool bar %1 repeats the base's").arg(toolbar.Attribute(kName)));
      base.AppendCopy(toolbar);
    }
  }
};

} // namespace

TCurrencyFormMerge MergeCurrencyMainForm(QByteArrayView base, QByteArrayView edition) {
  TCurrencyFormMerge result{TXmlDocument::LoadFromBytes(base), {}, {}, {}};
  const TXmlDocument form = TXmlDocument::LoadFromBytes(edition);
  // The node points into result.Document, so the merge steps below change the returned document
  // directly.
  TXmlNode root = result.Document.DocumentElement();
  const TXmlNode own = form.DocumentElement();
  if (!root || root.Name() != u"MainForm" || !own || own.Name() != u"MainForm")
    Refuse(QStringLiteral("the root element is not \"MainForm\""));
  TMerger merger{result, {}};
  merger.MergeGroups(root.NeedChild(QStringLiteral("Groups")), own.Child(QStringLiteral("Groups")));
  merger.MergeActions(root.NeedChild(QStringLiteral("Actions")),
                      own.Child(QStringLiteral("Actions")));
  TMerger::MergeMenus(root.NeedChild(QStringLiteral("MainMenu")),
                      own.Child(QStringLiteral("MainMenu")), QStringLiteral("the menu"));
  TMerger::MergeToolbars(root.NeedChild(QStringLiteral("Toolbars")),
                         own.Child(QStringLiteral("Toolbars")));
  TMerger::MergeMenus(root.NeedChild(QStringLiteral("Popups")), own.Child(QStringLiteral("Popups")),
                      QStringLiteral("the popup menu"));
  // Runs after the merges, so items of the base form are listed too. Actions is not walked here,
  // because TakeExtras has already noted the references of the rows it handled; those therefore
  // come first in the list.
  merger.NoteReferences(root.Child(QStringLiteral("Groups")));
  merger.NoteReferences(root.Child(QStringLiteral("MainMenu")));
  merger.NoteReferences(root.Child(QStringLiteral("Toolbars")));
  merger.NoteReferences(root.Child(QStringLiteral("Popups")));
  return result;
}

// The resources never change while the program runs: each is read (and unpacked) once.
QByteArray BaseMainFormXml() {
  // If the read raises, the static stays uninitialised and the next call tries again.
  static const QByteArray kText = ReadResource(QStringLiteral(":/BaseMainFormActions"));
  return kText;
}

QByteArray CurrencyMainFormXml() {
  static const QByteArray kText = ReadResource(QStringLiteral(":/CurrencyMainFormActions"));
  return kText;
}

QStringList TCurrencyMainFormActions::LocaleSections() const {
  return TBaseMainFormActions::LocaleSections() << QStringLiteral("Main");
}

// The two texts are temporaries. They live until the delegated constructor has finished, so the
// views passed on stay valid throughout the merge.
TCurrencyMainFormActions::TCurrencyMainFormActions(TComponent* owner)
    : TCurrencyMainFormActions(BaseMainFormXml(), CurrencyMainFormXml(), owner) {}

TCurrencyMainFormActions::TCurrencyMainFormActions(QByteArrayView base, QByteArrayView edition,
                                                   TComponent* owner)
    : TCurrencyMainFormActions(MergeCurrencyMainForm(base, edition), owner) {}

// The base class is built first, from the merged document, and only then are the two name lists
// moved out. Extras stays in `merge` for the body, which needs the actions the base class has
// created.
TCurrencyMainFormActions::TCurrencyMainFormActions(TCurrencyFormMerge merge, TComponent* owner)
    : TBaseMainFormActions(merge.Document, owner), fEditionActions(std::move(merge.EditionActions)),
      fModuleReferences(std::move(merge.ModuleReferences)) {
  for (const TCurrencyFormMerge::TExtra& extra : merge.Extras) {
    TCustomAction* action = FindAction(extra.Name);
    // The three casts are tested independently, since one action can match several. A null action
    // fails them all, so an extra that carries a market, mask, option or table for it is refused.
    if (auto* context = dynamic_cast<TRvsContextAction*>(action)) {
      if (extra.HasParams)
        SetParams(*context->Params(), extra.Params);
      if (extra.HasMarket)
        context->SetMarket(extra.Market);
      if (extra.HasOrderMethods)
        context->SetOrderMethods(extra.OrderMethods);
    } else if (extra.HasMarket || extra.HasOrderMethods) {
      Refuse(QStringLiteral("%1 takes no market or order methods").arg(extra.Name));
    }
    if (auto* multi = dynamic_cast<TRvsMultiAction*>(action)) {
      if (extra.HasMultiOptions)
        multi->SetOptions(extra.MultiOptions);
    } else if (extra.HasMultiOptions) {
      Refuse(QStringLiteral("%1 is no multi action").arg(extra.Name));
    }
    if (auto* browse = dynamic_cast<TRvsBrowseAction*>(action)) {
      // There is no separate flag for the table: an empty text means none was given, so a row
      // cannot clear a table this way.
      if (!extra.TableToLoad.isEmpty())
        browse->SetTableToLoad(extra.TableToLoad);
    } else if (!extra.TableToLoad.isEmpty()) {
      Refuse(QStringLiteral("%1 is no table action").arg(extra.Name));
    }
  }
}

TMainFormHandlers CurrencyMainFormHandlers(TfmMain& form) {
  // The base's set comes first, and each of the calls below adds to that same set.
  TMainFormHandlers handlers = BaseMainFormHandlers(form);
  AddOrderActionHandlers(form, handlers);
  AddTransferActionHandlers(form, handlers);
  AddNegdealActionHandlers(form, handlers, std::make_shared<TDesktopNegdealPort>(form));
  AddTableHandlers(form, handlers);
  AddWindowHandlers(form, handlers);
  return handlers;
}

const QStringList& PendingCurrencyHandlers() {
  // The list is empty, so no name is currently excused on the edition's behalf and the loop that
  // adds pending names in BindCurrencyHandlers does nothing.
  static const QStringList kPending;
  return kPending;
}

void BindCurrencyHandlers(TBaseMainFormActions& catalogue, const TMainFormHandlers& handlers) {
  const QStringList& pending = PendingCurrencyHandlers();
  // Missing names are gathered first, each once, so that one error reports them all.
  QStringList unknown;
  for (const TMainFormHandlerRef& ref : catalogue.HandlerRefs())
    if (!handlers.Binds(ref.Handler) && !PendingMainFormHandlers().contains(ref.Handler) &&
        !pending.contains(ref.Handler) && !unknown.contains(ref.Handler))
      unknown << ref.Handler;
  if (!unknown.isEmpty())
    Refuse(QStringLiteral("no handler %1").arg(unknown.join(QStringLiteral(", "))));
  // The edition's handlers to come are accepted by name; nothing is bound to their places.
  TMainFormHandlers bound = handlers;
  // A pending name that already has a handler keeps it. The names go into a copy, so the caller's
  // set is unchanged.
  for (const QString& name : pending)
    if (!bound.Binds(name))
      bound.Window.insert(name);
  catalogue.Bind(bound);
}

QByteArray CurrencyUserRolesXml() {
  TXmlDocument merged = TXmlDocument::LoadFromBytes(ReadResource(QStringLiteral(":/UserRoles")));
  const TXmlDocument rows =
      TXmlDocument::LoadFromBytes(ReadResource(QStringLiteral(":/CurrencyUserRoles")));
  TXmlNode actions = merged.DocumentElement().NeedChild(QStringLiteral("Actions"));
  // Rows are matched by folded Id, so a difference in spelling that folding removes still counts
  // as the same action.
  QHash<QString, TXmlNode> known;
  for (const TXmlNode& row : actions.Children(kAction))
    known.insert(FoldIdentifier(row.Attribute(QStringLiteral("Id"))), row);
  for (const TXmlNode& row :
       rows.DocumentElement().Child(QStringLiteral("Actions")).Children(kAction)) {
    const QString id = FoldIdentifier(row.Attribute(QStringLiteral("Id")));
    // The map must take the node returned by the replacement, because the old one has left the
    // document. A second edition row with the same Id then replaces the first.
    if (const auto found = known.constFind(id); found != known.cend())
      known.insert(id, actions.ReplaceChild(*found, row));
    else
      known.insert(id, actions.AppendCopy(row));
  }
  return merged.SaveToBytes(kHandOver);
}

void LoadCurrencyUserRoles(TAccessManager& access) {
  // The roles are merged anew on each call, unlike the form texts, which are kept after the first
  // read.
  access.LoadFromStream(CurrencyUserRolesXml());
}
