#pragma once
// The shader: marks changed records of data tables (rfHighlight of their row flags) for a
// limited time, so that grids paint recently changed securities and indices differently.
// A timer counts the time down in steps of its interval and takes the mark out when it has
// run out. A record its table deletes, or whose table goes, is forgotten without touching
// its flags. GUI thread only.

#include "Core/MainForm/zoBaseInterfaces.h"
#include "Platform/Rtl/Variant.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

class IRvsObserver;
class IRvsSexton;
class TRvsTable;

class TShaderManager : public QObject, public IShaderManager {
 public:
  static constexpr uint32_t kDefaultLifeTime = 5000;
  static constexpr int kDefaultInterval = 1000;

  explicit TShaderManager(QObject* owner = nullptr);
  // Unregisters from the tables of the records still marked; their flags stay set.
  ~TShaderManager() override;
  TShaderManager(const TShaderManager&) = delete;
  TShaderManager& operator=(const TShaderManager&) = delete;

  // Nothing unless the timer runs and LifeTime is at least the interval.
  void Highlight(TRvsRecord* row) override;

  // ms; a change affects records highlighted afterwards.
  uint32_t LifeTime() const { return fLifeTime; }
  void SetLifeTime(uint32_t value) { fLifeTime = value; }
  int Interval() const { return fTimer.interval(); }
  void SetInterval(int ms) { fTimer.setInterval(ms); }
  bool Enabled() const { return fTimer.isActive(); }
  void SetEnabled(bool value);

  // One step of the count-down, as the timer makes it.
  void Tick();

  int Count() const { return int(fRecords.size()); }
  bool Contains(const TRvsRecord* row) const { return IndexOf(row) >= 0; }
  // The remaining time of a marked record (ms); 0 when it is not marked.
  uint32_t Remaining(const TRvsRecord* row) const;

 private:
  class TListener;
  int IndexOf(const TRvsRecord* row) const;
  bool HasTable(const TRvsTable* table) const;
  void Follow(TRvsTable* table);
  void Unfollow(TRvsTable* table);
  void RemoveAt(int index);
  void RecordGone(const TRvsRecord* row);
  void TableGone(TRvsTable* table);

  QTimer fTimer;
  uint32_t fLifeTime = kDefaultLifeTime;
  std::vector<TRvsRecord*> fRecords;
  std::vector<TRvsTable*> fTables; // parallel to fRecords
  std::vector<uint32_t> fTimings;  // parallel to fRecords, ms left
  TListener* fListenerObject;      // owned through fSexton and fObserver
  InterfacePtr<IRvsSexton> fSexton;
  InterfacePtr<IRvsObserver> fObserver;
};
