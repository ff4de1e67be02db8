#pragma once
// What the filter dialogs and the lookup editor need of the table window they filter: its
// view and table, the filter it applies, which columns the user may filter, the parameters
// that restrict what it shows, and the caption and code of the action that opened it.
// Table windows implement it beside IRvsBrowser; the dialogs never own it.
//
// GUI thread only.

#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <QString>
#include <QStringList>

class TRvsColumn;
class TRvsFilter;
class TRvsTable;
class TRvsView;

class IRvsFilterBrowser {
 public:
  virtual ~IRvsFilterBrowser() = default;
  // The view the grid shows; none before the table arrives.
  virtual TRvsView* GetDataSet() const = 0;
  // The table of the window's browse context.
  virtual TRvsTable* GetTable() const = 0;
  // The filter of the window's browse context: editing it refilters the window.
  virtual TRvsFilter* GetFilter() const = 0;
  virtual bool CanFilter(TRvsColumn* column) const = 0;
  // Clears `params` and copies the enabled parameters of the context, then the window's.
  virtual void CopyParams(TRvsParams* params) = 0;
  // Names of the columns the window hides.
  virtual QStringList GetHiddenFields() const = 0;
  // The display caption and the code of the window's action.
  virtual QString ActionCaption() const = 0;
  virtual QString ActionCode() const = 0;
  // The main window may add parameters that restrict a lookup's offered rows.
  virtual void PrepareLookupFilter(TRvsColumn* column, TRvsParams* params) = 0;
  // Replaces `params` (copied by CopyParams) by those that the relations between windows
  // carry from this window to a browse window of `table`, each under the name of the linked
  // column of `table` (the relations manager's MapLinkedParams for the window's context). A
  // window without relations carries none.
  virtual void MapLinkedParams(const TRvsTable* table, TRvsParams* params) {
    static_cast<void>(table);
    params->Clear();
  }
};
