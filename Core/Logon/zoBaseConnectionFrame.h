#pragma once
// IBaseConnectionFrame: what a profile dialog asks of the frame that edits one connection
// profile: its name as edited, and loading the profile into the frame and saving it back.

#include <QString>

class TKQConnection;

class IBaseConnectionFrame {
 public:
  virtual ~IBaseConnectionFrame() = default;
  virtual QString GetProfileName() const = 0;
  virtual void SetProfileName(const QString& name) = 0;
  virtual void Load(TKQConnection* profile) = 0;
  virtual void Save(TKQConnection* profile) = 0;
};
