#pragma once
// The records that describe levels, tractors and environments, the marker
// components that tag scene objects with one of the game's enumerations, and
// the enumerations themselves.

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/render/scene_render.h"

enum class Vehicle_Type : int { Tractor_1 = 0, Tractor_2 = 1, Tractor_3 = 2, Tractor_4 = 3 };
enum class Mode : int { Day_Mode = 0, Night_Mode = 1 };
enum class Season : int { Autumn = 0, Summer = 1, Winter = 2 };
enum class Weather_Type : int { Snow_Falling = 0 };
enum class LevelCompleteStatus : int { Successful = 0, Fail = 1 };
enum class Object_Type : int {
  Chain = 0,
  Car_1 = 1,
  Car_2 = 2,
  Car_3 = 3,
  Car_4 = 4,
  Car_5 = 5,
  Sign_Boards = 6
};

template <>
struct engine::EnumNames<Vehicle_Type> {
  static constexpr std::array<const char*, 4> names = {"Tractor_1", "Tractor_2", "Tractor_3", "Tractor_4"};
};
template <>
struct engine::EnumNames<Mode> {
  static constexpr std::array<const char*, 2> names = {"Day_Mode", "Night_Mode"};
};
template <>
struct engine::EnumNames<Season> {
  static constexpr std::array<const char*, 3> names = {"Autumn", "Summer", "Winter"};
};
template <>
struct engine::EnumNames<Weather_Type> {
  static constexpr std::array<const char*, 1> names = {"Snow_Falling"};
};
template <>
struct engine::EnumNames<LevelCompleteStatus> {
  static constexpr std::array<const char*, 2> names = {"Successful", "Fail"};
};
template <>
struct engine::EnumNames<Object_Type> {
  static constexpr std::array<const char*, 7> names = {"Chain", "Car_1", "Car_2",      "Car_3",
                                                       "Car_4", "Car_5", "Sign_Boards"};
};

using ObjectRef = engine::Ref<engine::SceneObject>;

/// What the objective screen shows for a level, and what confirming it fires.
struct ObjectiveInfo {
  std::string objectiveText;
  engine::BoundEvent objectiveOkEvent;
  static void describe(engine::FieldTable<ObjectiveInfo>& t) {
    t.field("objectiveText", &ObjectiveInfo::objectiveText)
        .field("objectiveOkEvent", &ObjectiveInfo::objectiveOkEvent);
  }
};

/// One level: where the tractor starts, its time, its content and what it switches on and off.
struct LevelInfo {
  ObjectRef vehiclePosition;
  float levelTime = 60.f;  // seconds on the countdown
  ObjectRef parentLevelObject;
  bool isModelTractors = false;
  Object_Type object_Type = Object_Type::Chain;
  ObjectiveInfo objectiveInfo;
  std::vector<ObjectRef> objectsToEnable;
  std::vector<ObjectRef> objectsToDisable;
  static void describe(engine::FieldTable<LevelInfo>& t) {
    t.field("vehiclePosition", &LevelInfo::vehiclePosition)
        .field("levelTime", &LevelInfo::levelTime)
        .field("parentLevelObject", &LevelInfo::parentLevelObject)
        .field("isModelTractors", &LevelInfo::isModelTractors)
        .field("object_Type", &LevelInfo::object_Type)
        .field("objectiveInfo", &LevelInfo::objectiveInfo)
        .field("objectsToEnable", &LevelInfo::objectsToEnable)
        .field("objectsToDisable", &LevelInfo::objectsToDisable);
  }
};

/// The free-drive layout.
struct FreeModeInfo {
  ObjectRef vehiclePosition;
  ObjectRef parentLevelObject;
  std::vector<ObjectRef> objectsToEnable;
  std::vector<ObjectRef> objectsToDisable;
  static void describe(engine::FieldTable<FreeModeInfo>& t) {
    t.field("vehiclePosition", &FreeModeInfo::vehiclePosition)
        .field("parentLevelObject", &FreeModeInfo::parentLevelObject)
        .field("objectsToEnable", &FreeModeInfo::objectsToEnable)
        .field("objectsToDisable", &FreeModeInfo::objectsToDisable);
  }
};

/// One drivable tractor and its kind.
struct VehiclesWithTypes {
  Vehicle_Type vehicle_Type = Vehicle_Type::Tractor_1;
  ObjectRef vehicle;
  static void describe(engine::FieldTable<VehiclesWithTypes>& t) {
    t.field("vehicle_Type", &VehiclesWithTypes::vehicle_Type).field("vehicle", &VehiclesWithTypes::vehicle);
  }
};

/// A lighting preset: sky, sun colour and ambient colour for day or night.
struct DayNightSetting {
  Mode Day_Night_Mode = Mode::Day_Mode;
  engine::SkyMaterialRef skybox;
  glm::vec4 directionalLightColor{1.f};
  glm::vec4 ambientLight{1.f};
  static void describe(engine::FieldTable<DayNightSetting>& t) {
    t.field("Day_Night_Mode", &DayNightSetting::Day_Night_Mode)
        .field("skybox", &DayNightSetting::skybox)
        .field("directionalLightColor", &DayNightSetting::directionalLightColor)
        .field("ambientLight", &DayNightSetting::ambientLight);
  }
};

/// One environment: its season, its scenery and its two lighting presets.
struct EnvironmentSelection {
  Season season = Season::Summer;
  ObjectRef environment;
  std::vector<DayNightSetting> dayNightSettings;
  static void describe(engine::FieldTable<EnvironmentSelection>& t) {
    t.field("season", &EnvironmentSelection::season)
        .field("environment", &EnvironmentSelection::environment)
        .field("dayNightSettings", &EnvironmentSelection::dayNightSettings);
  }
};

/// Marks the chain and the towable objects of a tractor, and a removable object of an environment.
class ObjectDefiner : public engine::Behaviour {
 public:
  Object_Type object_Type = Object_Type::Chain;
  static void describe(engine::FieldTable<ObjectDefiner>& t) {
    t.field("object_Type", &ObjectDefiner::object_Type);
  }
};

/// Marks a model tractor placed in a level.
class VehiclesDefiner : public engine::Behaviour {
 public:
  Vehicle_Type vehicle_Type = Vehicle_Type::Tractor_1;
  static void describe(engine::FieldTable<VehiclesDefiner>& t) {
    t.field("vehicle_Type", &VehiclesDefiner::vehicle_Type);
  }
};

/// Marks a weather effect carried by a tractor.
class WeatherTypeDefiner : public engine::Behaviour {
 public:
  Weather_Type weather_Type = Weather_Type::Snow_Falling;
  static void describe(engine::FieldTable<WeatherTypeDefiner>& t) {
    t.field("weather_Type", &WeatherTypeDefiner::weather_Type);
  }
};
