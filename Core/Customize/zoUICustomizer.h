#pragma once
// Role-based interface customisation: a document, per user role, of new captions and hints
// for the interface model's enumerations, tables, transactions and fields, captions, hints
// and visibility of the main store's columns, added columns, replaced cell values of single
// rows, new captions, hints and field lists of the main window's actions, and replaced keyed
// texts. What it changes on actions and keyed texts is remembered, so that Reset undoes it.
//
// The document is the resource "CustomizeUI" inside the program (":/CustomizeUI"); the program
// as delivered carries none, and then customisation does nothing. Texts that begin with "$"
// are keys of the language packs' section "CustomizeUI.xml".
//
// Class state, once per process; GUI thread only.

#include <QString>
#include <memory>
#include <vector>

class TComponent;
class TRvsStore;
class TTarvoIface;
class TXmlDocument;

class TUICustomizer {
 public:
  struct TPreservedAction {
    TPreservedAction(QString name, QString caption, QString hint, QString fields,
                     QString hiddenFields)
        : Name(std::move(name)), Caption(std::move(caption)), Hint(std::move(hint)),
          Fields(std::move(fields)), HiddenFields(std::move(hiddenFields)) {}
    QString Name;
    QString Caption;
    QString Hint;
    QString Fields;       // comma text, browse actions only
    QString HiddenFields; // comma text, browse actions only
  };
  struct TPreservedConst {
    TPreservedConst(QString section, QString ident, QString text, bool empty)
        : Section(std::move(section)), Ident(std::move(ident)), Text(std::move(text)),
          Empty(empty) {}
    QString Section;
    QString Ident;
    QString Text;
    bool Empty; // the translator had no such key before the first change
  };

  // With the role of the access manager: when it is not empty and not the current role, the
  // previous role's changes are undone, the role becomes current and its section applies.
  // True when a customisation was applied.
  static bool Customize(TComponent* mainWindow, TRvsStore* store, TTarvoIface* iface);
  static bool Customize(const QString& role, TComponent* mainWindow, TRvsStore* store,
                        TTarvoIface* iface);
  // Applies the document's section for `role`; false when the document, its root or the
  // section is missing. Failures propagate with " [CustomizeUI]" appended to the message.
  static bool CustomizeForRole(const QString& role, TComponent* mainWindow, TRvsStore* store,
                               TTarvoIface* iface);
  // Undoes the preserved action and text changes and clears the current role.
  static void Reset(TComponent* mainWindow);

  static const QString& CurrentRole();
  static const std::vector<TPreservedAction>& PreservedActions();
  static const std::vector<TPreservedConst>& PreservedConsts();

  // The document in force: the resource when the program carries it. A document set here
  // (tests) takes its place; null goes back to the resource.
  static void SetDocument(std::unique_ptr<TXmlDocument> document);
  // Drops the class state (at program end, and between tests).
  static void Finalize();
};
