#pragma once
// The analytics vocabulary of the game: the events and parameter names that the
// analytics gateway sends. A member's name is exactly what the service receives.

#include <array>

#include "engine/content/codec.h"

/// Events the game reports; the member's name is the event name sent.
enum class GameEvent {
  GameStart,
  PlayBtn,
  SettingBtn,
  RateUsBtn,
  MoreGameBtn,
  PrivacyBtn,
  ExitBtn,
  ShopBtn,
  ModeSelect,
  LevelSelect,
  ItemSelect,
  LevelPlay,
  LevelComplete,
  LevelFail,
  RewardAdShowBtn,
  RewardAdShowSuccess,
  PauseBtn,
  ResumeBtn,
  RetryBtn,
  NextBtn,
  HomeBtn,
  Cross_Promotion_AD_Clicked,
  Cross_Promotion_AD_Crossed,
  No_Internet_Opened,
  No_Internet_Closed,
  Cross_Promo_Inters_Show,
  Cross_Promo_Inters_Clicked,
  CP_Box_Banner_Clicked,
  CP_Box_Banner_Show,
  CP_Custom_Std_Banner_Clicked,
  CP_Custom_Std_Banner_Show,
  Tractor,
};

/// Names of event parameters; the member's name is the parameter name sent.
enum class EventParameter { Level, Click, Select, Unlocked };

template <>
struct engine::EnumNames<GameEvent> {
  static constexpr std::array<const char*, 32> names = {
      "GameStart",
      "PlayBtn",
      "SettingBtn",
      "RateUsBtn",
      "MoreGameBtn",
      "PrivacyBtn",
      "ExitBtn",
      "ShopBtn",
      "ModeSelect",
      "LevelSelect",
      "ItemSelect",
      "LevelPlay",
      "LevelComplete",
      "LevelFail",
      "RewardAdShowBtn",
      "RewardAdShowSuccess",
      "PauseBtn",
      "ResumeBtn",
      "RetryBtn",
      "NextBtn",
      "HomeBtn",
      "Cross_Promotion_AD_Clicked",
      "Cross_Promotion_AD_Crossed",
      "No_Internet_Opened",
      "No_Internet_Closed",
      "Cross_Promo_Inters_Show",
      "Cross_Promo_Inters_Clicked",
      "CP_Box_Banner_Clicked",
      "CP_Box_Banner_Show",
      "CP_Custom_Std_Banner_Clicked",
      "CP_Custom_Std_Banner_Show",
      "Tractor",
  };
};

template <>
struct engine::EnumNames<EventParameter> {
  static constexpr std::array<const char*, 4> names = {"Level", "Click", "Select", "Unlocked"};
};
