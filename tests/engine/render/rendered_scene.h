#pragma once
// A fixture for render tests: the real offscreen window at a small size, its renderer and render system
// on a runtime of their own, and scenes built from content text (registered render types only).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/core/context.h"
#include "engine/log/log_output.h"
#include "engine/render/scene_render.h"
#include "engine/render/window.h"

namespace render_test {

struct RenderedScene : ::testing::Test {
  /// A window of width x height pixels; `file` names the built scenes in content errors.
  RenderedScene(int width, int height, std::string file)
      : width_(width), height_(height), file_(std::move(file)) {}

  void SetUp() override {
    engine::LogOutput::setEcho(false);
    engine::registerRenderTypes(registry);
    engine::WindowOptions o;
    o.headless = true;
    o.width = width_;
    o.height = height_;
    o.msaaSamples = 0;
    std::string error;
    window = engine::Window::create(o, &error);
    ASSERT_TRUE(window) << error;
    renderer = engine::Renderer::create(*window, &error);
    ASSERT_TRUE(renderer) << error;
    system = std::make_unique<engine::RenderSystem>(renderer.get(), window.get());
    system->setPresent(false);
    context.setContent(&library);
    context.setRegistry(&registry);
    rt = std::make_unique<engine::Runtime>(context);
    rt->setContentProvider(&library);
    rt->addSystem(system.get());
  }
  void TearDown() override {
    if (rt) rt->removeSystem(system.get());
    rt.reset();
  }

  // A fresh runtime on the same context, window and render system.
  void restart() {
    rt->removeSystem(system.get());
    rt.reset();
    rt = std::make_unique<engine::Runtime>(context);
    rt->setContentProvider(&library);
    rt->addSystem(system.get());
  }

  // Builds the objects of a scene file's text and hands them to the runtime.
  void load(const std::string& objects) {
    std::vector<std::shared_ptr<engine::SceneObject>> roots;
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(
        library.buildSceneFromText(rt.get(), file_, R"({"objects": [)" + objects + "]}", roots, errors))
        << (errors.empty() ? "" : errors.front().format());
    rt->adopt(roots);
  }

  engine::Registry registry;
  engine::ContentLibrary library{"/nonexistent", registry};
  engine::Context context;
  std::unique_ptr<engine::Runtime> rt;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::RenderSystem> system;

 private:
  int width_;
  int height_;
  std::string file_;
};

}  // namespace render_test
