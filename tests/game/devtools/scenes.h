#pragma once
// Scenes made in code for the developer tools' tests: each scene is a function that fills the roots.

#include <functional>
#include <map>
#include <string>

#include "engine/core/runtime.h"

namespace devtools_test {

class Scenes : public engine::ContentProvider {
 public:
  using Build = std::function<void(engine::Runtime&, std::vector<std::shared_ptr<engine::SceneObject>>&)>;
  std::map<std::string, Build> scenes;

  bool buildScene(engine::Runtime& rt, std::string_view name,
                  std::vector<std::shared_ptr<engine::SceneObject>>& roots, std::string& error) override {
    auto it = scenes.find(std::string(name));
    if (it == scenes.end()) return error = "no scene " + std::string(name), false;
    it->second(rt, roots);
    return true;
  }
  std::shared_ptr<engine::SceneObject> buildTemplate(engine::Runtime&, std::string_view name,
                                                     std::string& error) override {
    error = "no template " + std::string(name);
    return nullptr;
  }
};

}  // namespace devtools_test
