// The edition's catalogue read straight from the merged document is the catalogue read from
// the document's text: every component, setting, item and handler place, line by line.

#include "Currency/fqMainFormActions.h"

#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Hexadecimal in lower case and without a prefix, so 10 comes out as "a". Colours and option sets
// both go through here, which makes a single differing bit visible in a failed line.
QString Bits(uint64_t bits) {
  return QString::number(bits, 16);
}

// A QMap is walked in ascending key order, so the text doesn't depend on the order in which the
// entries were read. The pairs OnShow=B and OnClose=A come out as "OnClose=A,OnShow=B", and an
// empty map gives an empty cell.
QString Events(const QMap<QString, QString>& events) {
  QStringList parts;
  for (auto it = events.cbegin(); it != events.cend(); ++it)
    parts << it.key() + u'=' + it.value();
  return parts.join(u',');
}

// Keeps the list's own order, so two lists with the same names in a different order count as
// different. The pointer is dereferenced at once and must not be null.
QString List(const TStringList* list) {
  QStringList names;
  for (int i = 0; i < list->Count(); ++i)
    names << (*list)[i];
  return names.join(u',');
}

// Gives "name/options" for each item, in order. An item without an action still takes its place as
// "-", so a lost action shows up as a changed cell and not as a shorter list.
QString ActionItems(const TRvsActionItems* items) {
  QStringList parts;
  for (int i = 0; i < items->Count(); ++i) {
    const TRvsActionItem* item = items->Items(i);
    parts << (item->Action() ? item->Action()->Name() : QStringLiteral("-")) + u'/' +
                 Bits(item->Options().ToBits());
  }
  return parts.join(u',');
}

// Writes an item's line before those of its children. Each level adds one space to the indent, so
// an entry that moves to another depth changes its line even when its cells stay the same.
void DescribeItems(const std::vector<TMainFormItem>& items, const QString& indent,
                   QStringList& out) {
  for (const TMainFormItem& item : items) {
    out << indent + QStringList{QString::number(item.Kind),
                                item.Element,
                                item.Name,
                                item.Action,
                                item.Owner,
                                item.Caption,
                                item.Hint,
                                item.Toolbar,
                                QString::number(item.Visible),
                                QString::number(item.Enabled),
                                Events(item.Events),
                                Events(item.Properties)}
                        .join(u'|');
    // The children follow their parent directly, which ties them to it without naming it in their
    // lines.
    DescribeItems(item.Items, indent + u' ', out);
  }
}

// One line per fact of the catalogue; `withExtras` adds what only the edition's loader sets
// (markets, order methods, multi-action options, the table to load).
QStringList Describe(const TBaseMainFormActions& catalogue, bool withExtras) {
  // The order of the sections below is part of the result, because the lines are later compared by
  // position. What is added here is compared by every test that calls this function.
  QStringList out;
  const TMainFormSettings& form = catalogue.Form();
  out << QStringList{form.Name,
                     form.Caption,
                     QString::number(form.ClientWidth),
                     QString::number(form.ClientHeight),
                     QString::number(form.MinWidth),
                     QString::number(form.MinHeight),
                     Bits(form.Fill),
                     form.Position,
                     form.StyleBook,
                     Events(form.Events)}
             .join(u'|');
  out << catalogue.Actions()->Name();
  for (int i = 0; i < catalogue.Actions()->ActionCount(); ++i) {
    // The cast is unchecked: it relies on each entry of the action list being a TCustomAction.
    auto* action = static_cast<TCustomAction*>(catalogue.Actions()->Actions(i));
    // The name as written and its lower-case form must both lead to this very object, so the
    // lookup ignores case. A duplicate name would fail here too, since one name can't return two
    // actions. EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_EQ(catalogue.FindAction(action->Name()), action);
    EXPECT_EQ(catalogue.FindAction(action->Name().toLower()), action);
    const TMainFormActionInfo* info = catalogue.ActionInfo(action->Name());
    EXPECT_NE(info, nullptr) << action->Name().toStdString();
    // The info is dereferenced below, so an action without one is left out after the failure is
    // recorded.
    if (!info)
      continue;
    QStringList shortCuts;
    for (TShortCut shortCut : action->SecondaryShortCuts())
      shortCuts << QString::number(shortCut);
    // The class name comes first, so an action built as another class is told apart even if all
    // its properties agree.
    QStringList line{action->ClassName(),
                     action->Name(),
                     QString::number(info->Kind),
                     QString::number(info->Tag),
                     Events(info->Handlers),
                     action->Category(),
                     action->Caption(),
                     action->Hint(),
                     QString::number(action->ShortCut()),
                     shortCuts.join(u','),
                     QString::number(action->Visible()),
                     QString::number(action->Enabled()),
                     QString::number(action->AutoCheck()),
                     QString::number(action->HelpContext()),
                     QString::number(action->ImageIndex())};
    // The casts from here on are separate tests, not alternatives: an action that passes several
    // of them gets the cells of each, appended to the same line in this order.
    if (const auto* context = dynamic_cast<const TRvsContextAction*>(action)) {
      line << Bits(context->Roles().ToBits());
      if (withExtras)
        line << QString::number(context->Market()) << Bits(context->OrderMethods());
      for (int p = 0; p < context->Params()->Count(); ++p) {
        const TRvsParam* param = context->Params()->Items(p);
        QStringList values;
        for (int v = 0; v < param->Items()->Count(); ++v)
          values << param->Items()->Items(v)->Value().AsString();
        // The variant's type stands beside its text, so a number and a string that read alike
        // still differ. The inner cells are split by ':' and the values by ';', which keeps them
        // apart from the '|' of the whole line.
        line << QStringList{param->Name(),
                            QString::number(param->Value().VarType()),
                            param->Value().AsString(),
                            values.join(u';'),
                            QString::number(param->Relation()),
                            Bits(param->Options().ToBits()),
                            QString::number(param->Visible())}
                    .join(u':');
      }
    }
    if (const auto* styled = dynamic_cast<const TRvsStyledAction*>(action))
      for (int c = 0; c < styled->Colors()->Count(); ++c) {
        const TTarvoCustomColors& colors = styled->Colors()->Items(c);
        line << QStringList{colors.Name(), colors.Caption(), Bits(colors.GetValue(tcvBackColor)),
                            Bits(colors.GetValue(tcvForeColor))}
                    .join(u':');
      }
    if (const auto* browse = dynamic_cast<const TRvsBrowseAction*>(action)) {
      // A browse action without an action list still adds an empty cell here, so the cells after
      // it keep their places.
      line << browse->Table() << browse->Store() << Bits(browse->Options().ToBits())
           << List(browse->Fields()) << List(browse->HiddenFields()) << browse->Order()
           << (browse->Actions() ? browse->Actions()->Name() : QString());
      if (withExtras)
        line << browse->TableToLoad();
    }
    if (const auto* execute = dynamic_cast<const TRvsExecuteAction*>(action))
      line << execute->Transaction() << execute->Confirmation() << execute->Store()
           << Bits(execute->Options().ToBits()) << ActionItems(execute->Browsers());
    if (const auto* multi = dynamic_cast<const TRvsMultiAction*>(action)) {
      // A missing default action is written as an empty cell, in contrast to the "-" of an empty
      // item.
      line << ActionItems(multi->Items())
           << (multi->DefaultAction() ? multi->DefaultAction()->Name() : QString());
      if (withExtras)
        line << Bits(multi->Options().ToBits());
    }
    out << line.join(u'|');
  }
  // A group is described twice in one line: first by the data read from the form, with the owner
  // of each item, then by the items of the component built from it. A fault in either step changes
  // the line.
  for (const TMainFormGroup& group : catalogue.Groups()) {
    QStringList items;
    for (const TMainFormGroupItem& item : group.Items)
      items << item.Owner + u'.' + item.Action + u'/' + Bits(item.Options.ToBits());
    // A group without a component is a failure, but its line is still written with an empty last
    // cell, so the number of lines stays the same.
    const TRvsActionGroup* component = catalogue.FindGroup(group.Name);
    EXPECT_NE(component, nullptr) << group.Name.toStdString();
    out << group.Name + u'|' + items.join(u',') + u'|' +
               (component ? ActionItems(component->Items()) : QString());
  }
  for (const TMainFormDock& dock : catalogue.Docks())
    out << dock.Name + u'|' + dock.Align + u'|' + QString::number(dock.Visible);
  out << catalogue.MainMenu().Name + u'|' + Events(catalogue.MainMenu().Events);
  DescribeItems(catalogue.MainMenu().Items, QStringLiteral(" "), out);
  // Each toolbar writes its own line at the margin, and its items follow indented by one space, as
  // they do for the main menu and the popups.
  for (const TMainFormToolbar& toolbar : catalogue.Toolbars()) {
    out << QStringList{toolbar.Name,
                       toolbar.Caption,
                       toolbar.Dock,
                       toolbar.Align,
                       toolbar.Anchor,
                       QString::number(toolbar.Row),
                       QString::number(toolbar.Position),
                       QString::number(toolbar.ClientWidth),
                       QString::number(toolbar.Floating),
                       QString::number(toolbar.Visible),
                       toolbar.Popup}
               .join(u'|');
    DescribeItems(toolbar.Items, QStringLiteral(" "), out);
  }
  for (const TMainFormMenu& popup : catalogue.Popups()) {
    out << popup.Name + u'|' + Events(popup.Events);
    DescribeItems(popup.Items, QStringLiteral(" "), out);
  }
  for (const TMainFormSaveDialog& dialog : catalogue.SaveDialogs()) {
    QStringList filters;
    for (const TMainFormFileFilter& filter : dialog.Filters)
      filters << filter.Text + u'=' + filter.Mask;
    out << dialog.Name + u'|' + dialog.Title + u'|' + dialog.DefaultExt + u'|' + filters.join(u',');
  }
  // A scheme and all its styles share one line, so a missing style shows as a changed line and not
  // as a changed count.
  for (const TMainFormScheme& scheme : catalogue.Schemes()) {
    QStringList styles;
    for (const TMainFormStyle& style : scheme.Styles)
      styles << style.Name + u':' + style.Caption + u':' + Bits(style.BackColor) + u':' +
                    Bits(style.ForeColor);
    out << scheme.Name + u'|' + scheme.Kind + u'|' + scheme.Caption + u'|' +
               Bits(scheme.GridColor) + u'|' + styles.join(u',');
  }
  for (const TMainFormTimer& timer : catalogue.Timers())
    out << timer.Name + u'|' + QString::number(timer.Interval) + u'|' +
               QString::number(timer.Enabled) + u'|' + timer.OnTimer;
  for (const TMainFormHandlerRef& ref : catalogue.HandlerRefs())
    out << ref.Handler + u'|' + ref.Event + u'|' + ref.Source;
  return out;
}

// The parameters of the edition's rows as Param elements of the base format, for the base
// reader to read them as it reads its own.
void WriteParams(TXmlNode actions, const TCurrencyFormMerge& merge) {
  // Indexed directly by the relation's number, so the order here must be that of the enumeration:
  // 0 gives "prEQ" and 11, the last, gives "prBW". A relation added to the enumeration needs its
  // name here as well.
  static const char* const kRelations[] = {"prEQ", "prNE", "prGT", "prGE", "prLT", "prLE",
                                           "prCS", "prNS", "prEN", "prNN", "prEE", "prBW"};
  // The position of a name is the number of its option. The loop below runs to 9, the length of
  // this table, and both must grow together.
  static const char* const kOptions[] = {"poStorable",  "poNoLookup",  "poFirmId",
                                         "poCriteria",  "poStoreNull", "poPartial",
                                         "poNoCompare", "poSkipNull",  "poAuxiliary"};
  for (const TCurrencyFormMerge::TExtra& extra : merge.Extras) {
    if (!extra.HasParams)
      continue;
    // The element is found by its Name attribute, so the row's action must already be in the
    // merged document.
    TXmlNode action =
        actions.ChildByAttribute(QStringLiteral("Action"), QStringLiteral("Name"), extra.Name);
    // A failed ASSERT leaves this function only. The calling test goes on with a document whose
    // parameters are partly written, so look at this failure before any differing lines.
    ASSERT_TRUE(action) << extra.Name.toStdString();
    // An action that already has Param elements would end up with both sets, and the reader would
    // see parameters the row doesn't have.
    ASSERT_FALSE(action.Child(QStringLiteral("Param"))) << extra.Name.toStdString();
    for (const TActionParamSpec& entry : extra.Params) {
      TXmlNode param = action.AppendChild(QStringLiteral("Param"));
      param.SetAttribute(QStringLiteral("Name"), entry.Name);
      if (entry.HasValue) {
        // Only the exact spellings "True" and "False" count as flags. "True" becomes
        // Type="Boolean" with Value="1", whereas "7" is written as Value="7" with no Type.
        const bool flag = entry.Value == u"True" || entry.Value == u"False";
        if (flag)
          param.SetAttribute(QStringLiteral("Type"), QStringLiteral("Boolean"));
        param.SetAttribute(QStringLiteral("Value"), !flag                    ? entry.Value
                                                    : entry.Value == u"True" ? QStringLiteral("1")
                                                                             : QStringLiteral("0"));
      }
      for (const QString& item : entry.Items)
        param.AppendChild(QStringLiteral("Macro")).SetAttribute(QStringLiteral("Value"), item);
      // The attribute is left out when the row names no relation, so the reader's own default
      // applies.
      if (entry.HasRelation)
        param.SetAttribute(QStringLiteral("Relation"),
                           QString::fromLatin1(kRelations[entry.Relation]));
      // The names are joined in the order of the table: a set of poPartial and poFirmId is written
      // as "poFirmId,poPartial". An empty set writes no attribute.
      QStringList options;
      for (int i = 0; i < 9; ++i)
        if (entry.Options.Contains(TRvsParamOption(i)))
          options << QString::fromLatin1(kOptions[i]);
      if (!options.isEmpty())
        param.SetAttribute(QStringLiteral("Options"), options.join(u','));
      // Only a hidden parameter is marked; a visible one carries no attribute.
      if (!entry.Visible)
        param.SetAttribute(QStringLiteral("Visible"), QStringLiteral("0"));
    }
  }
}

// The sizes are compared first, which keeps the index valid for both lists. The loop then stops at
// the first differing line, and the strings are converted so that a failure prints them as
// readable text.
void ExpectSameLines(const QStringList& expected, const QStringList& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (qsizetype i = 0; i < expected.size(); ++i)
    ASSERT_EQ(expected[i].toStdString(), actual[i].toStdString()) << "line " << i;
}

// The edition's catalogue beside the base reader's reading of the merged form written out as
// text, the rows' parameters as Param elements.
TEST(CurrencyCatalogueIdentity, TheMergedFormReadsAsItsText) {
  const TCurrencyMainFormActions catalogue;
  TCurrencyFormMerge merge = MergeCurrencyMainForm(BaseMainFormXml(), CurrencyMainFormXml());
  // The parameters must be in the document before SaveToBytes below, or the text would lack them.
  // This merge belongs to the test, so changing its document doesn't touch the catalogue above.
  WriteParams(merge.Document.DocumentElement().Child(QStringLiteral("Actions")), merge);
  const TBaseMainFormActions fromText(merge.Document.SaveToBytes(), nullptr);
  // Described without the extras, because the base reader on the other side doesn't set them.
  const QStringList lines = Describe(catalogue, false);
  // Every component of the edition is there, not a part of it.
  EXPECT_GT(lines.size(),
            catalogue.Actions()->ActionCount() + qsizetype(catalogue.Groups().size()));
  ExpectSameLines(Describe(fromText, false), lines);
}

// Both sides are read by the same class here, so the extras are compared too.
TEST(CurrencyCatalogueIdentity, TheBaseReadsTheSameFromItsResourceAndItsText) {
  const TBaseMainFormActions builtIn;
  const TBaseMainFormActions fromText(BaseMainFormXml(), nullptr);
  ExpectSameLines(Describe(builtIn, true), Describe(fromText, true));
}

// Two catalogues built one after the other hold the same: nothing of the first is shared or
// left over for the second.
TEST(CurrencyCatalogueIdentity, EveryBuildIsTheSame) {
  // Holds plain text, so it stays valid after the catalogue it describes is destroyed at the end
  // of the inner block and before the second one is built.
  QStringList first;
  {
    const TCurrencyMainFormActions catalogue;
    first = Describe(catalogue, true);
  }
  const TCurrencyMainFormActions second;
  ExpectSameLines(first, Describe(second, true));
}

// The lookups by name forget a component freed while the catalogue lives: no freed action or
// group is handed out.
TEST(CurrencyCatalogueIdentity, AFreedActionOrGroupIsNotFound) {
  TCurrencyMainFormActions catalogue;
  ASSERT_FALSE(catalogue.Groups().empty());
  // Copied out first, because the name is still needed for the lookup after the group's component
  // is deleted.
  const QString groupName = catalogue.Groups().front().Name;
  TCustomAction* action = catalogue.FindAction(QStringLiteral("Secs"));
  ASSERT_NE(action, nullptr);
  ASSERT_NE(catalogue.FindGroup(groupName), nullptr);
  const int count = catalogue.Actions()->ActionCount();
  // The components are deleted directly, without telling the catalogue, so it has to notice by
  // itself that they are gone.
  delete action;
  delete catalogue.FindGroup(groupName);
  EXPECT_EQ(catalogue.FindAction(QStringLiteral("Secs")), nullptr);
  // The same action through the other lookup and in another case, so no second path may still lead
  // to it.
  EXPECT_EQ(catalogue.FindContextAction(QStringLiteral("SECS")), nullptr);
  EXPECT_EQ(catalogue.FindGroup(groupName), nullptr);
  // Exactly one less: deleting the group doesn't take any of its actions along.
  EXPECT_EQ(catalogue.Actions()->ActionCount(), count - 1);
  EXPECT_NE(catalogue.FindAction(QStringLiteral("Orders")), nullptr);
}

} // namespace
