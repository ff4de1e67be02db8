#pragma once
// The shader's service as the action modules and grids reach it, without its class.

class TRvsRecord;

class IShaderManager {
 public:
  virtual ~IShaderManager() = default;
  // Marks `row` as recently changed for the shader's life time (again from now when it is
  // marked already).
  virtual void Highlight(TRvsRecord* row) = 0;
};
