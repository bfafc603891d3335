#pragma once
// Marks which part of a cross-promotion widget an object is. Nothing in the
// game reads it yet; the widget's content carries it for later use.

#include <array>

#include "engine/content/registry.h"

/// The parts of a cross-promotion widget.
enum class Promotion_Object { Parent, GameIcon, CrossBtn, ClickBtn };

template <>
struct engine::EnumNames<Promotion_Object> {
  static constexpr std::array<const char*, 4> names = {"Parent", "GameIcon", "CrossBtn", "ClickBtn"};
};

/// A marker on an object of a cross-promotion widget.
class PromotionDefiners : public engine::Behaviour {
 public:
  Promotion_Object promotion_Object = Promotion_Object::Parent;  // which part this object is

  static void describe(engine::FieldTable<PromotionDefiners>& t) {
    t.field("promotion_Object", &PromotionDefiners::promotion_Object);
  }
};
