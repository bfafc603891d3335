#pragma once
// Around the tractor's driving: the control-scheme switch (on-screen buttons,
// on-screen steering wheel, tilt) and the cab's steering wheel model that
// follows the steering input.

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/components.h"
#include "game/gameplay/level_records.h"

class CarControls : public engine::Behaviour {
 public:
  static inline engine::Ref<CarControls> Instance;
  ObjectRef steerIcon;     // shown while the buttons scheme is on
  ObjectRef tiltIcon;      // shown while the steering-wheel scheme is on
  ObjectRef arrowIcon;     // shown while the tilt scheme is on
  int currentControl = 0;  // 0 buttons, 1 steering wheel, 2 tilt

  void onCreate() override { Instance = engine::Ref<CarControls>(this); }
  /// Starts on the scheme the player chose in the options.
  void onStart() override;
  /// The next scheme round; the options remember it.
  void changeControls();
  /// Puts a scheme on: 0 buttons, 1 steering wheel, 2 tilt.
  void useControl(int control);
  static void describe(engine::FieldTable<CarControls>& t);

 private:
  void setSimpleButtonsControls();
  void setSteeringControls();
  void setAccelerometerControls();
  void showIcons(bool arrow, bool steer, bool tilt);
};

class SteeringWheelRotation : public engine::Behaviour {
 public:
  float angleChangeTimer = 0.f;        // s until the next random shake
  float steerwheelOffset = 0.f;        // degrees of shake added to the wheel
  float lowestSpeedAtSteer = 45.f;     // m/s where the range reaches its high-speed value
  float currentSteerAngle = 0.f;       // degrees
  float steerWheelRotateFactor = 1.f;  // smoothing rate, per second
  float lowSpeedSteerAngle = 32.f;     // degrees of range at standstill
  float highSpeedSteerAngle = 1.f;     // degrees of range at speed
  float speed = 0.f;                   // km/h
  float timer = 0.f;
  float oldAngle = 0.f;
  float newAngle = 0.f;
  float steerWheelAngle = 0.f;
  ObjectRef steerWheel;
  glm::quat rot{1.f, 0.f, 0.f, 0.f};
  bool controlled = true;
  engine::Ref<engine::RigidBody> RB;

  void onStart() override;
  void onFrame() override;
  /// The source of uniform random numbers in [lo, hi] (tests make it predictable).
  static void describe(engine::FieldTable<SteeringWheelRotation>& t);
};
