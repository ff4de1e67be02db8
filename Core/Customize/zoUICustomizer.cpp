/*
 * Applies the changes an XML document lists for a user role to captions, hints, table columns and
 * records, actions and translated texts. Customize first undoes the former role through Reset,
 * stores the new role and then walks that role's section, one kind of node after another. One
 * static TState holds the role, the documents and the recorded originals, so they are shared by
 * the whole program. The originals of actions and translated texts are kept in sorted lists from
 * which Reset restores them; changes to the interface model and the tables are not recorded.
 */
#include "Core/Customize/zoUICustomizer.h"

#include "Base/zoAccessManager.h"
#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace {

const QString kTextSection = QStringLiteral("CustomizeUI.xml");
const QString kResource = QStringLiteral(":/CustomizeUI");

// The members live for different spans: the role and the two lists belong to one customization and
// are emptied by Reset, while the documents outlast it and are dropped by Finalize.
struct TState {
  QString Role;
  std::vector<TUICustomizer::TPreservedAction> Actions; // sorted by Name
  std::vector<TUICustomizer::TPreservedConst> Consts;   // sorted by Section, then Ident
  std::unique_ptr<TXmlDocument> Injected;
  // An empty optional means the resource was not read yet; one that holds a null pointer means it
  // was looked for and not found. The difference keeps Document from searching again on every
  // call.
  std::optional<std::unique_ptr<TXmlDocument>> Resource; // read once
};

TState& State() {
  static TState state;
  return state;
}

const TXmlDocument* Document() {
  TState& state = State();
  if (state.Injected)
    return state.Injected.get();
  if (!state.Resource) {
    std::unique_ptr<TXmlDocument> document;
    QFile resource(kResource);
    // A resource that is missing or cannot be opened is no error: a null document is stored, and
    // CustomizeForRole then returns false.
    if (resource.exists() && resource.open(QIODevice::ReadOnly))
      document = std::make_unique<TXmlDocument>(TXmlDocument::LoadFromBytes(resource.readAll()));
    state.Resource = std::move(document);
  }
  return state.Resource->get();
}

QString Required(const TXmlNode& node, const QString& name) {
  if (!node.HasAttribute(name))
    throw EXmlError(Format("Required attribute \"%s\" is missing on \"%s\"", name, node.Name()));
  return node.Attribute(name);
}

// "$key" is looked up in the packs' section "CustomizeUI.xml" with `fallback` as its default;
// any other value, an empty one included, stands as it is.
QString Resolve(const QString& value, const QString& fallback) {
  if (!value.startsWith(u'$'))
    return value;
  // The dollar sign is cut off before the look-up, so "$Title" asks for the ident "Title".
  return Translator().Translate(kTextSection, QStringView(value).mid(1), fallback);
}

// The caption / hint pair of the interface model's objects: a new caption clears the hint.
template <class T> void ApplyCaptionHint(const TXmlNode& node, T& object) {
  // Caption goes before Hint, because it empties the description that Hint then fills. A node with
  // both keeps its hint, one with only a caption loses the old hint, and one with only a hint
  // leaves the caption alone. A caption key without a translation falls back to the present
  // caption, a hint key to an empty text.
  if (node.HasAttribute(QStringLiteral("Caption"))) {
    object.SetCaption(Resolve(node.Attribute(QStringLiteral("Caption")), object.Caption()));
    object.Description.clear();
  }
  if (node.HasAttribute(QStringLiteral("Hint")))
    object.Description = Resolve(node.Attribute(QStringLiteral("Hint")), QString());
}

TRvsDataType ColumnType(const QString& name) {
  struct TName {
    const char* Name;
    TRvsDataType Type;
  };
  static const TName kTypes[] = {{"Boolean", dtBoolean},
                                 {"Int32", dtInteger},
                                 {"Int64", dtInt64},
                                 {"UInt32", dtCardinal},
                                 {"UInt64", dtUInt64},
                                 {"Char", dtChars},
                                 {"Double", dtDouble},
                                 {"Currency", dtCurrency},
                                 {"DateTime", dtDateTime},
                                 {"Date", dtDate},
                                 {"Time", dtTime},
                                 {"String", dtString},
                                 {"WideString", dtWideString},
                                 {"MemoString", dtPooledString},
                                 {"Fixed", dtFixed}};
  // Case does not matter: "int32" gives dtInteger and "memostring" gives dtPooledString. A name
  // outside the table throws, so no column is made with a guessed type.
  for (const TName& type : kTypes)
    if (name.compare(QLatin1String(type.Name), Qt::CaseInsensitive) == 0)
      return type.Type;
  throw Exception(QStringLiteral("Invalid rvs-type specified (") + name + u')');
}

void ApplyEnum(const TXmlNode& node, TTarvoIface& iface) {
  // A type or constant the interface does not have is skipped, but a node without its Name or Id
  // throws. The same split holds for messages, tables and columns below.
  TTarvoEnumType* type = iface.Types.FindType(Required(node, QStringLiteral("Name")));
  if (!type)
    return;
  for (const TXmlNode& item : node.Children(QStringLiteral("Enum"))) {
    const TTarvoEnumConst* found = type->Find(Required(item, QStringLiteral("Id")));
    if (!found)
      continue;
    // The constants belong to the type, which is not const: only the look-up is.
    auto& constant = const_cast<TTarvoEnumConst&>(*found);
    if (item.HasAttribute(QStringLiteral("Caption"))) {
      constant.Caption = Resolve(item.Attribute(QStringLiteral("Caption")), constant.Caption);
      constant.Description.clear();
    }
    if (item.HasAttribute(QStringLiteral("Hint")))
      constant.Description = Resolve(item.Attribute(QStringLiteral("Hint")), QString());
  }
}

void ApplyMessage(const TXmlNode& node, TTarvoMessages& messages, bool table) {
  TTarvoMessage* message = messages.FindMessage(Required(node, QStringLiteral("Name")));
  if (!message)
    return;
  ApplyCaptionHint(node, *message);
  // The flag picks the side whose fields are relabelled: Output for a table, Input for a
  // transaction.
  TTarvoFields& fields = table ? message->Output : message->Input;
  for (const TXmlNode& item : node.Children(QStringLiteral("Field"))) {
    TTarvoField* field = fields.FindField(Required(item, QStringLiteral("Name")));
    if (field)
      ApplyCaptionHint(item, *field);
  }
}

void ApplyRvsTable(const TXmlNode& node, TRvsStore& store) {
  TRvsTable* table = store.FindTable(Required(node, QStringLiteral("Name")));
  if (!table)
    return;
  if (node.HasAttribute(QStringLiteral("Caption")))
    table->SetCaption(Resolve(node.Attribute(QStringLiteral("Caption")), table->Caption()));
  TRvsTableColumnList* columns = table->Columns();
  // Unlike the kinds at the top level, these nodes run in document order. A Row that fills an
  // added column must therefore stand after its AddColumn.
  for (const TXmlNode& item : node.Children()) {
    const QString kind = item.Name();
    if (kind == u"Column") {
      TRvsColumn* column = columns->FindColumn(Required(item, QStringLiteral("Name")));
      if (!column)
        continue;
      if (item.HasAttribute(QStringLiteral("Caption"))) {
        column->SetDisplayLabel(
            Resolve(item.Attribute(QStringLiteral("Caption")), column->DisplayLabel()));
        column->SetDescription(QString());
      }
      if (item.HasAttribute(QStringLiteral("Hint")))
        column->SetDescription(Resolve(item.Attribute(QStringLiteral("Hint")), QString()));
      if (item.HasAttribute(QStringLiteral("Visible")))
        column->SetVisibility(item.BoolAttribute(QStringLiteral("Visible"), false) ? viRegular
                                                                                   : viNothing);
    } else if (kind == u"AddColumn") {
      const QString name = Required(item, QStringLiteral("Name"));
      // Name and type are both checked before the column is added, so a node that fails here
      // leaves no half-defined column behind.
      const TRvsDataType type = ColumnType(Required(item, QStringLiteral("Type")));
      TRvsColumn* column = columns->Add(name, type);
      // The column's own values serve as defaults, so a node without Size or Precision keeps what
      // the new column started with.
      column->SetLength(item.IntAttribute(QStringLiteral("Size"), column->Length()));
      column->SetDecimals(item.IntAttribute(QStringLiteral("Precision"), column->Decimals()));
      if (item.BoolAttribute(QStringLiteral("ZeroEmpty"), false)) {
        TRvsAttributes attributes = column->Attributes();
        column->SetAttributes(attributes.Include(caZeroEmpty));
      }
      column->SetDisplayLabel(Resolve(item.Attribute(QStringLiteral("Caption")), QString()));
      column->SetDescription(Resolve(item.Attribute(QStringLiteral("Hint")), QString()));
      column->SetExpression(item.Attribute(QStringLiteral("Expression")));
    } else if (kind == u"Row") {
      const QString keyValue = Required(item, QStringLiteral("KeyValue"));
      const QString keyColumn = Required(item, QStringLiteral("KeyColumn"));
      TRvsView* view = table->DefaultView();
      // The result is a position in the default view, so the record must be taken from that view's
      // list. A key that is not found skips the row.
      const int at = view->Find({Variant(keyValue)}, keyColumn);
      if (at < 0)
        continue;
      TRvsRecord* record = (*view->Records())[at];
      record->Edit();
      for (const TXmlNode& data : item.Children(QStringLiteral("Data"))) {
        TRvsColumn* column = columns->FindColumn(Required(data, QStringLiteral("Column")));
        // Read before the column is tested, so a Data node without Value throws even when its
        // column is unknown.
        const QString value = Required(data, QStringLiteral("Value"));
        if (!column)
          continue;
        // A key without a translation keeps the text already in the cell.
        QString text = Resolve(value, TRvsRecordHelper(record).AsString(column));
        // With a length of 10, a text of 14 characters loses its last 4. A length of 0 means that
        // nothing is cut.
        if (column->Length() > 0)
          text.truncate(column->Length());
        record->SetDataC(column, Variant(text));
      }
      record->Post();
    }
  }
}

void PreserveAction(TCustomAction& action) {
  auto& list = State().Actions;
  const QString name = action.Name();
  // One search serves two ends: it finds an existing record, and otherwise gives the place where a
  // new one keeps the list sorted.
  const auto at = std::lower_bound(list.begin(), list.end(), name,
                                   [](const TUICustomizer::TPreservedAction& item,
                                      const QString& key) { return item.Name < key; });
  // Only the first record of a name counts. If two nodes change the same action, the second would
  // otherwise store the customized caption as the original.
  if (at != list.end() && at->Name == name)
    return;
  QString fields;
  QString hidden;
  // Other actions have no field lists; their two strings stay empty, and Reset does not read them.
  if (auto* browse = dynamic_cast<TRvsBrowseAction*>(&action)) {
    fields = browse->Fields()->CommaText();
    hidden = browse->HiddenFields()->CommaText();
  }
  list.emplace(at, name, action.Caption(), action.Hint(), fields, hidden);
}

void ApplyAction(const TXmlNode& node, TComponent& mainWindow) {
  TComponent* component = mainWindow.FindComponent(Required(node, QStringLiteral("Name")));
  if (!component)
    return;
  // An unknown name is skipped above, but a component that exists and is not an action of both
  // classes is an error in the document.
  auto* contained = dynamic_cast<TContainedAction*>(component);
  auto* action = dynamic_cast<TCustomAction*>(component);
  if (!contained || !action)
    throw Exception(QStringLiteral("Invalid class typecast"));
  // Must come before the first setter below, since it reads the caption, hint and field lists from
  // the action itself.
  PreserveAction(*action);
  if (node.HasAttribute(QStringLiteral("Caption"))) {
    action->SetCaption(Resolve(node.Attribute(QStringLiteral("Caption")), action->Caption()));
    action->SetHint(QString());
  }
  if (node.HasAttribute(QStringLiteral("Hint")))
    action->SetHint(Resolve(node.Attribute(QStringLiteral("Hint")), QString()));
  auto* browse = dynamic_cast<TRvsBrowseAction*>(action);
  if (!browse)
    return;
  if (node.HasAttribute(QStringLiteral("Fields"))) {
    TStringList fields;
    fields.SetCommaText(node.Attribute(QStringLiteral("Fields")));
    browse->SetFields(fields);
  }
  if (node.HasAttribute(QStringLiteral("HiddenFields"))) {
    QString value = node.Attribute(QStringLiteral("HiddenFields"));
    // A leading plus adds to the present list instead of replacing it: with "A,B" hidden, "+C"
    // gives "A,B,C". With nothing hidden the comma is left out and the result is "C".
    if (value.startsWith(u'+')) {
      const QString old = browse->HiddenFields()->CommaText();
      value = old + (old.isEmpty() ? QString() : QStringLiteral(",")) + value.mid(1);
    }
    TStringList hidden;
    hidden.SetCommaText(value);
    browse->SetHiddenFields(hidden);
  }
}

void ApplyConst(const TXmlNode& node) {
  const QString section = Required(node, QStringLiteral("Section"));
  const QString ident = Required(node, QStringLiteral("Ident"));
  // The fallback is empty, so a key without a translation ends in the return below and the
  // constant keeps its text.
  const QString text = Resolve(Required(node, QStringLiteral("Text")), QString());
  if (text.isEmpty())
    return;
  TTarvoTranslator& translator = Translator();
  // Must be asked before Replace puts the text in. The negated answer goes into the record, and
  // Reset uses it to choose between deleting an entry that was not there before and putting the
  // old text back.
  const bool known = translator.Contains(section, ident);
  const QString old = translator.Replace(section, ident, text);
  auto& list = State().Consts;
  const auto less = [](const TUICustomizer::TPreservedConst& item,
                       const std::pair<QString, QString>& key) {
    // The section decides first and the ident only within equal sections, so (A, z) sorts before
    // (B, a). The search relies on the list being kept in this order.
    return item.Section != key.first ? item.Section < key.first : item.Ident < key.second;
  };
  const auto key = std::make_pair(section, ident);
  const auto at = std::lower_bound(list.begin(), list.end(), key, less);
  // A constant replaced twice keeps its first record; the text returned by the second Replace is
  // already a customized one.
  if (at != list.end() && at->Section == section && at->Ident == ident)
    return;
  list.emplace(at, section, ident, old, !known);
}

} // namespace

bool TUICustomizer::Customize(TComponent* mainWindow, TRvsStore* store, TTarvoIface* iface) {
  return Customize(AccessManager().UserRoleSafe(), mainWindow, store, iface);
}

bool TUICustomizer::Customize(const QString& role, TComponent* mainWindow, TRvsStore* store,
                              TTarvoIface* iface) {
  // An empty role leaves the present customization in force; Reset is what removes it. The current
  // role is not applied twice.
  if (role.isEmpty() || role == State().Role)
    return false;
  // Reset clears the role, so the new one is stored after it. It is stored before the document is
  // consulted, so a role without a section still becomes the current one and a repeated call
  // returns at once.
  Reset(mainWindow);
  State().Role = role;
  return CustomizeForRole(role, mainWindow, store, iface);
}

bool TUICustomizer::CustomizeForRole(const QString& role, TComponent* mainWindow, TRvsStore* store,
                                     TTarvoIface* iface) {
  // False from here on means that there was nothing to apply: no document, a root of another name
  // or no section for the role. A section that is found gives true, even if none of its nodes
  // matched anything.
  const TXmlDocument* document = Document();
  if (!document)
    return false;
  const TXmlNode root = document->DocumentElement();
  if (!root || root.Name() != u"CustomizeUI")
    return false;
  const TXmlNode section =
      root.ChildByAttribute(QStringLiteral("Role"), QStringLiteral("Id"), role);
  if (!section)
    return false;
  try {
    // Kinds in a fixed order, whatever their order in the document.
    if (iface) {
      for (const TXmlNode& node : section.Children(QStringLiteral("IfaceEnum")))
        ApplyEnum(node, *iface);
      for (const TXmlNode& node : section.Children(QStringLiteral("IfaceTable")))
        ApplyMessage(node, iface->Tables, true);
      for (const TXmlNode& node : section.Children(QStringLiteral("IfaceTransaction")))
        ApplyMessage(node, iface->Transactions, false);
    }
    if (store)
      for (const TXmlNode& node : section.Children(QStringLiteral("RvsTable")))
        ApplyRvsTable(node, *store);
    if (mainWindow)
      for (const TXmlNode& node : section.Children(QStringLiteral("Action")))
        ApplyAction(node, *mainWindow);
    for (const TXmlNode& node : section.Children(QStringLiteral("Const")))
      ApplyConst(node);
  } catch (Exception& e) {
    // The exception is caught by reference and rethrown with a bare throw, so callers get the same
    // object, with its own type and the longer message. Actions and constants changed before the
    // failure are already recorded, and a later Reset can restore them.
    e.SetMessage(Format("%s [CustomizeUI]", e.Message()));
    throw;
  }
  return true;
}

void TUICustomizer::Reset(TComponent* mainWindow) {
  TState& state = State();
  for (const TPreservedAction& preserved : state.Actions) {
    // Actions are looked up again by name, as no pointers are kept, and one that no longer exists
    // is skipped. The list is emptied afterwards in either case, so pass the window whose actions
    // were customized; with null no action is restored.
    TComponent* component = mainWindow ? mainWindow->FindComponent(preserved.Name) : nullptr;
    auto* action = dynamic_cast<TCustomAction*>(component);
    if (!action)
      continue;
    action->SetCaption(preserved.Caption);
    action->SetHint(preserved.Hint);
    if (auto* browse = dynamic_cast<TRvsBrowseAction*>(action)) {
      TStringList fields;
      fields.SetCommaText(preserved.Fields);
      browse->SetFields(fields);
      TStringList hidden;
      hidden.SetCommaText(preserved.HiddenFields);
      browse->SetHiddenFields(hidden);
    }
  }
  state.Actions.clear();
  TTarvoTranslator& translator = Translator();
  for (const TPreservedConst& preserved : state.Consts) {
    // Empty marks a constant that had no entry before. Writing back its old text would leave an
    // entry where there was none.
    if (preserved.Empty)
      translator.Delete(preserved.Section, preserved.Ident);
    else
      translator.Replace(preserved.Section, preserved.Ident, preserved.Text);
  }
  state.Consts.clear();
  // With the role emptied, the next Customize may apply the same role again.
  state.Role.clear();
}

// The reference follows the live state and changes with the next Customize, Reset or Finalize;
// copy the value to keep it.
const QString& TUICustomizer::CurrentRole() {
  return State().Role;
}

const std::vector<TUICustomizer::TPreservedAction>& TUICustomizer::PreservedActions() {
  return State().Actions;
}

const std::vector<TUICustomizer::TPreservedConst>& TUICustomizer::PreservedConsts() {
  return State().Consts;
}

// Takes ownership. The document goes before the resource, and passing null brings the resource
// back. Nothing is applied here: to see the new document under the current role, call Reset and
// then Customize, which would otherwise return early.
void TUICustomizer::SetDocument(std::unique_ptr<TXmlDocument> document) {
  State().Injected = std::move(document);
}

// Drops the records without restoring anything, so Reset must come first if the originals are
// wanted back.
void TUICustomizer::Finalize() {
  TState& state = State();
  state.Role.clear();
  state.Actions.clear();
  state.Consts.clear();
  state.Injected.reset();
  // Empties the optional itself and not just the pointer in it, so a later use reads the resource
  // again.
  state.Resource.reset();
}
