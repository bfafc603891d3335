#pragma once
// The garage's colour panel: each swatch paints the tractor on show. The
// paint is for the garage visit only; no colour is stored, so the tractor
// drives in its own colours.

#include <string>
#include <vector>

#include "engine/content/registry.h"

class TractorPaint : public engine::Behaviour {
 public:
  /// Names of the model parts that take the paint (the body panels; scene).
  std::vector<std::string> paintedParts{"Body", "Fender L", "Fender R"};

  /// Paints the garage's tractor on show in `colour` ("#RRGGBB"); a bad colour is one error line.
  void Paint(std::string colour);
  static void describe(engine::FieldTable<TractorPaint>& t);
};
