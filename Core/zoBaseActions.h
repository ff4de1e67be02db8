#pragma once
// The base of the main window's action modules: a component holding the module's action
// list that hears the broadcasts of the in-process bus through HandleBroadcast.

#include "Core/zoBroadcastManager.h"
#include "Platform/Rtl/ActionList.h"

class TmdlBaseActions : public TComponent, public IBroadcastListener {
 public:
  explicit TmdlBaseActions(TComponent* owner = nullptr) : TComponent(owner) {
    fActions = new TActionList(this);
    fActions->SetName(QStringLiteral("Actions"));
  }

  // The module's actions; owned by the module.
  TActionList* Actions() const { return fActions; }

  void HandleBroadcast(TBroadcast& /*broadcast*/) override {}
  QString GetListenerName() const override { return ClassName(); }
  TComponent* GetComponent() override { return this; }
  TActionList* GetListenerActions() override { return fActions; }

 private:
  TActionList* fActions;
};
