#pragma once
// The dialogs that a table window's filter commands open, by class name: "Filter..." opens
// the table filter dialog ("TdlgFilterBuilder"), a click on a column header's filter mark the
// column filter ("TdlgColumnFilter"). The window layer registers them at start-up
// (RegisterFilterDialogs in zoFilterDialogs.h); the commands ask for them here, so that the
// table window's rules need no widgets.
//
// GUI thread only.

#include "Platform/Rtl/Geometry.h"
#include "Platform/Rtl/Variant.h"

#include <QString>
#include <functional>

class IRvsFilterBrowser;
class TRvsColumn;

inline const QString kTableFilterDialogClass = QStringLiteral("TdlgFilterBuilder");
inline const QString kColumnFilterDialogClass = QStringLiteral("TdlgColumnFilter");

class TFilterDialogRegistry {
 public:
  // Runs the dialog modally; true when the saved filters of the window's action changed.
  using TTableFilterDialog = std::function<bool(IRvsFilterBrowser* browser)>;
  // Opens the dialog under `anchor` (the header's screen rectangle) with the clicked cell's
  // value (Empty for the header) and returns at once; `closed` gets the dialog's result.
  using TColumnFilterDialog =
      std::function<void(IRvsFilterBrowser* browser, TRvsColumn* column, const TRect& anchor,
                         const Variant& value, std::function<void(int result)> closed)>;

  // An empty function removes the registration.
  static void RegisterTableFilter(const QString& className, const TTableFilterDialog& dialog);
  static void RegisterColumnFilter(const QString& className, const TColumnFilterDialog& dialog);
  static bool HasTableFilter(const QString& className = kTableFilterDialogClass);
  static bool HasColumnFilter(const QString& className = kColumnFilterDialogClass);

  // False (nothing shown) when no dialog of the class is registered.
  static bool ShowTableFilter(IRvsFilterBrowser* browser, bool& changed,
                              const QString& className = kTableFilterDialogClass);
  static bool ShowFieldFilter(IRvsFilterBrowser* browser, TRvsColumn* column, const TRect& anchor,
                              const Variant& value, std::function<void(int result)> closed,
                              const QString& className = kColumnFilterDialogClass);
};
