#pragma once
// Master-detail relations between table windows. Masters and details are named by their
// actions, not by windows: a relation is registered once per pair of actions, and every
// window opened for a detail action is linked when it opens and unlinked when it closes.
// When the master's selection (its filter) changes, every linked window receives the
// master's values as parameters under its own field names, matched by position.
//
// Action codes compare with the ASCII letters folded. GUI thread only.

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IRvsContext;
class IRvsDisplay;
class TDetailPeer;
class TMasterPeer;
class TRvsBrowseAction;
class TRvsContextAction;
class TRvsFilter;
class TRvsTable;
class TStringList;

enum TRelationKind : uint8_t { rkImplicit, rkExplicit };

enum TUpdateOption : uint8_t { uoRemove = 1, uoForce = 2, uoRename = 4 };
using TUpdateOptions = uint8_t;

// A display window whose extra filter is a parameter list (a browse window).
class IRvsLinkedDisplay {
 public:
  virtual TRvsParams* LinkParams() = 0;

 protected:
  ~IRvsLinkedDisplay() = default;
};

class TPeer {
 public:
  // `aFields` is a comma-separated list of field names.
  TPeer(TRvsContextAction* aAction, const QString& aFields);
  virtual ~TPeer();
  TPeer(const TPeer&) = delete;
  TPeer& operator=(const TPeer&) = delete;

  TRvsContextAction* Action() const { return fAction; }
  TStringList* Fields() const { return fFields.get(); }
  QString Code() const;

 private:
  TRvsContextAction* fAction;
  std::unique_ptr<TStringList> fFields;
};

// One open window of a detail.
struct TDetailLink {
  // For explicit relations: the window's own parameter values at link time.
  std::unique_ptr<TRvsParams> Origin = std::make_unique<TRvsParams>();
  // The parameters last passed from the master into the window.
  std::unique_ptr<TRvsParams> Actual = std::make_unique<TRvsParams>();
  IRvsDisplay* Target = nullptr;
};

class TDetailPeer : public TPeer {
 public:
  TDetailPeer(TRvsContextAction* aAction, const QString& aFields);
  ~TDetailPeer() override;

  // Substitute parameters for implicit details while the master gives none; a change of
  // them updates the linked windows.
  TRvsParams* Fakers() const { return fFakers.get(); }
  TMasterPeer* Master() const { return fMaster; }
  TRelationKind Method() const { return fMethod; }
  TRvsParamOptions Options() const { return fOptions; }
  TRvsRelation Relation() const { return fRelation; }
  TUpdateOptions Pending() const { return fPending; }

  // New field names: held back as a pending rename while the master's filter is locked,
  // else passed on at once.
  void SetFields(const QString& fields);

  // Passes the filter's parameters to the linked windows, or to `display` alone.
  void Update(TUpdateOptions options, const TRvsFilter* filter, IRvsDisplay* display);

  void Link(IRvsDisplay* display);
  void Unlink(IRvsDisplay* display);
  int LinkCount() const { return int(fLinked.size()); }
  const TDetailLink& Links(int index) const { return *fLinked[size_t(index)]; }

 private:
  friend class TMasterPeer;

  void UpdateLink(TDetailLink& link, TUpdateOptions options, const TRvsParams& params);

  std::unique_ptr<TRvsParams> fFakers;
  TMasterPeer* fMaster = nullptr;
  TRelationKind fMethod = rkImplicit;
  std::vector<std::unique_ptr<TDetailLink>> fLinked;
  TRvsParamOptions fOptions;
  TRvsRelation fRelation = prEQ;
  TUpdateOptions fPending = 0;
};

class TMasterPeer : public TPeer {
 public:
  TMasterPeer(TRvsBrowseAction* aAction, const QString& aFields);
  ~TMasterPeer() override;

  // An implicit relation needs a browse action as detail ("Implicit relations are valid only
  // for browsers"); a second detail of the same code raises EListError.
  TDetailPeer* Add(TRvsContextAction* aAction, const QString& aFields, TRelationKind aMethod,
                   TRvsParamOptions aOptions, TRvsRelation aRelation);
  TDetailPeer* Find(const QString& aCode) const;
  int Count() const { return int(fItems.size()); }
  TDetailPeer* GetDetail(int index) const { return fItems[size_t(index)].get(); }
  void ClearDetails();

  // The master's selection; its parameters follow the order of the master's fields.
  TRvsFilter* Filter() const { return fFilter.get(); }

 private:
  void FilterChanged();

  std::vector<std::unique_ptr<TDetailPeer>> fItems; // sorted by code
  std::unique_ptr<TRvsFilter> fFilter;
};

class TRelationsManager : public IMDIObserver {
 public:
  // The display window that the frame of an MDI event hosts, or null.
  using TFrameDisplayFunc = std::function<IRvsDisplay*(const TMDIEvent& event)>;

  explicit TRelationsManager(TFrameDisplayFunc frameDisplay = nullptr);
  // How the windows of the desktop's events are found (null: windows are linked only
  // through WindowOpened and WindowClosed).
  void SetFrameDisplay(TFrameDisplayFunc frameDisplay) { fFrameDisplay = std::move(frameDisplay); }
  ~TRelationsManager() override;
  TRelationsManager(const TRelationsManager&) = delete;
  TRelationsManager& operator=(const TRelationsManager&) = delete;

  // The master of the action, created on first use; another field list for a registered
  // code raises EAssertionFailed "Hoops!".
  TMasterPeer* RegisterMaster(TRvsBrowseAction* aAction, const QString& aFields);
  TDetailPeer* RegisterRelation(TRvsBrowseAction* masterAction, const QString& masterFields,
                                TRvsContextAction* detailAction, const QString& detailFields,
                                TRelationKind relationKind, TRvsParamOptions relatOptions);
  TMasterPeer* FindMaster(const IRvsContext* context) const;
  int MasterCount() const { return int(fMasters.size()); }
  TMasterPeer* Masters(int index) const { return fMasters[size_t(index)].get(); }
  void ClearRelations();

  // Replaces `params` (of a window of the context's detail) by copies renamed to the fields
  // of the first sibling detail that shows `table`; empty when none matches.
  void MapLinkedParams(const IRvsContext* context, const TRvsTable* table,
                       TRvsParams* params) const;

  // Windows opening and closing.
  void MDIEvent(const TMDIEvent& event) override;
  void WindowOpened(IRvsDisplay* display);
  void WindowClosed(IRvsDisplay* display);

 private:
  std::vector<std::unique_ptr<TMasterPeer>> fMasters; // sorted by code
  TFrameDisplayFunc fFrameDisplay;
};
