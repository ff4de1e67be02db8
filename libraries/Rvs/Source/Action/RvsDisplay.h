#pragma once
// What the windows that show tables offer to the engine's actions: a display window (any
// data window opened by a context) and a browser (a table window with a grid). Windows are
// components and implement these beside their other interfaces; callers find them by
// climbing the owner chain (FindOwnerInterface) and never own them.
//
// GUI thread only.

#include "Platform/Rtl/Variant.h"

#include <cstdint>

class IRvsContext;
class TRvsGridBookmarks;
class TRvsParams;
class TRvsRecord;
class TRvsView;

class IRvsDisplay {
 public:
  virtual ~IRvsDisplay() = default;
  // Copies the window's selection as text, with a line of column names when asked.
  virtual void CopyToClipboard(bool withNames) = 0;
  // The context the window was opened with; its code names the window's content.
  virtual InterfacePtr<IRvsContext> GetContext() const = 0;
  // Done once, right after the window is created.
  virtual void SetContext(const InterfacePtr<IRvsContext>& context) = 0;
  // Clears `params` and copies the enabled parameters of the context, then the window's.
  virtual void CopyParams(TRvsParams* params) = 0;
  // Adds what the window's current state gives (its current record) to `params`.
  virtual void FillParams(TRvsParams* params) = 0;
  // The order methods allowed where the window stands (a bit mask; 0 for none).
  virtual uint32_t GetMethods() const = 0;
  virtual QString LayoutCode() const = 0;
};

class IRvsBrowser : public IRvsDisplay {
 public:
  // The record under the grid's focus; none when the grid has no current row.
  virtual TRvsRecord* GetCurrent() const = 0;
  // The view the grid shows; none before the table arrives.
  virtual TRvsView* GetDataSet() const = 0;
  // The records marked in the grid; none when the grid has no multi-row selection.
  virtual TRvsGridBookmarks* GetSelection() const = 0;
};
