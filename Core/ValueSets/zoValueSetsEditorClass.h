#pragma once
// The family of the registered value sets dialog as the main window's core sees it: the dialog
// registers a description of this family under "TdlgValueSets", and the core's command finds
// it by that name and runs it without knowing its widgets.

#include "Platform/Rtl/ClassRegistry.h"

#include <QString>

#include <functional>

class IUlsoManager;
class QObject;
class TRvsStore;
class TValueSets;

class TValueSetsEditorClass : public TRegisteredClass {
 public:
  // Called once the dialog has closed and before it is freed: its working copy of the sets
  // and whether OK closed it.
  using TFinished = std::function<void(TValueSets& working, bool accepted)>;

  // Shows the dialog modally over a copy of `sets` and the tables of `store`, the set
  // `valueSet` and the board `boardId` chosen first (empty: none); `manager` (may be null)
  // loads the sets' tables. `owner` (may be null) is the window the dialog is shown over.
  virtual void Edit(const TValueSets& sets, TRvsStore* store, const QString& valueSet,
                    const QString& boardId, IUlsoManager* manager, bool singleBoardMarket,
                    QObject* owner, const TFinished& finished) const = 0;
};
