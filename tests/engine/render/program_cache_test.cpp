// Shader programs kept as the driver's binaries between renderers, as between runs of the game:
// stored on the first start, loaded on the next, and rebuilt when a stored one is damaged or from
// another driver; every renderer still draws right.

#include "engine/render/detail/program_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/log/log_output.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Renderers are started one after another on one hidden window, and their programCacheReport
// counts are compared. The folder on disk is what passes from one to the next, and inner scopes
// end a renderer before its successor starts, as a game run would end. Each test begins with no
// folder, and tests that need stored binaries skip when the driver gives none. Most also draw a
// box and read the pixels back, since the counts alone would not show a program that loads but
// draws wrongly.
class ProgramCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = fs::path(testing::TempDir()) / ("tractor-programs-" + std::to_string(::getpid()));
    // An earlier process with the same id may have left files here, which would turn a first start
    // into a second one.
    fs::remove_all(folder_);
    WindowOptions options;
    options.headless = true;
    options.width = 64;
    options.height = 48;
    options.vsync = false;
    std::string error;
    window_ = Window::create(options, &error);
    ASSERT_NE(window_, nullptr) << error;
  }
  void TearDown() override {
    // Renderers are locals of the test bodies, so they are already gone when the window they were
    // made on goes.
    window_.reset();
    fs::remove_all(folder_);
  }

  // A renderer on the cache folder, or none if the driver refuses.
  std::unique_ptr<Renderer> start(const fs::path& folder) {
    RendererOptions options;
    options.programCacheFolder = folder.string();
    std::string error;
    auto renderer = Renderer::create(*window_, &error, options);
    // An ASSERT cannot be used here, as it returns without a value and this function has one to
    // return. Callers must therefore check for null themselves.
    EXPECT_NE(renderer, nullptr) << error;
    return renderer;
  }

  std::vector<fs::path> storedFiles() const {
    std::vector<fs::path> files;
    // Iterating over a folder that does not exist would throw, so a missing one counts as empty.
    if (!fs::is_directory(folder_)) return files;
    for (const auto& e : fs::directory_iterator(folder_)) files.push_back(e.path());
    return files;
  }

  // The renderer still draws: a red box in the middle of a dark frame shows red.
  static void expectDrawsARedBox(Renderer& renderer, glm::ivec2 size) {
    FrameSettings s;
    s.skyEnabled = false;
    s.fogEnabled = false;
    s.cameraPosition = {0.f, 0.f, 3.f};
    s.view = glm::lookAt(s.cameraPosition, glm::vec3(0.f), glm::vec3(0, 1, 0));
    s.projection = glm::perspective(glm::radians(60.f), float(size.x) / float(size.y), 0.1f, 50.f);
    s.lightDirection = {0.f, 0.f, -1.f};
    MeshHandle box = renderer.createMesh(makeBox());
    renderer.beginFrame(s);
    renderer.draw(box, Material{glm::vec4(1.f, 0.f, 0.f, 1.f)}, glm::mat4(1.f));
    renderer.endFrame();
    std::vector<std::uint8_t> pixels = renderer.readPixels();
    // Four bytes per pixel: in a picture of 64 by 48 the middle is (24 * 64 + 32) * 4 = 6272, the
    // offset of its red byte.
    std::size_t middle = (static_cast<std::size_t>(size.y / 2) * static_cast<std::size_t>(size.x) +
                          static_cast<std::size_t>(size.x / 2)) *
                         4;
    // The limits are loose because lighting shades the red. A black picture fails the first check
    // and a white one the second.
    EXPECT_GT(pixels[middle], 150);
    EXPECT_LT(pixels[middle + 1], 60);
  }

  fs::path folder_;
  std::unique_ptr<Window> window_;
};

TEST_F(ProgramCacheTest, NoFolderCompilesEveryProgramAndWritesNothing) {
  // An empty path turns the cache off.
  auto renderer = start({});
  ASSERT_NE(renderer, nullptr);
  ProgramCacheReport report = renderer->programCacheReport();
  EXPECT_FALSE(report.enabled);
  EXPECT_GT(report.compiled, 0);
  EXPECT_EQ(report.loaded + report.stored, 0);
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(ProgramCacheTest, ALitVariantIsCompiledOnItsFirstDrawAndOnlyThen) {
  auto renderer = start({});
  ASSERT_NE(renderer, nullptr);
  const int atStart = renderer->programCacheReport().compiled;
  expectDrawsARedBox(*renderer, window_->drawableSize());
  EXPECT_EQ(renderer->programCacheReport().compiled, atStart + 1) << "the matte variant, for its first draw";
  // The second round makes a new mesh with an equal material, so the variant must not depend on
  // which mesh is drawn.
  expectDrawsARedBox(*renderer, window_->drawableSize());
  EXPECT_EQ(renderer->programCacheReport().compiled, atStart + 1) << "and not again";
}

TEST_F(ProgramCacheTest, SecondStartLoadsWhatTheFirstStored) {
  int programs = 0;
  {
    auto first = start(folder_);
    ASSERT_NE(first, nullptr);
    ProgramCacheReport report = first->programCacheReport();
    if (!report.enabled) GTEST_SKIP() << "this driver hands out no program binaries";
    programs = report.compiled;
    EXPECT_GT(programs, 0);
    // The folder started empty, so each compiled program must have been stored, and each in a file
    // of its own.
    EXPECT_EQ(report.stored, programs);
    EXPECT_EQ(report.loaded, 0);
    EXPECT_EQ(static_cast<int>(storedFiles().size()), programs);
  }
  auto second = start(folder_);
  ASSERT_NE(second, nullptr);
  // The counts are copied before anything is drawn. The first renderer never drew, so a lit
  // variant needed by the draw below may have to be compiled, which would upset the zero.
  ProgramCacheReport report = second->programCacheReport();
  EXPECT_EQ(report.loaded, programs);
  EXPECT_EQ(report.compiled, 0);
  EXPECT_EQ(report.rejected, 0);
  expectDrawsARedBox(*second, window_->drawableSize());
}

// Ways a stored binary goes bad; each is refused, deleted and rebuilt, and drawing goes on.
struct Damage {
  const char* name;
  std::function<void(const std::vector<fs::path>&)> apply;
};

// Runs the change on the whole content in memory and writes it back. The inner scope closes the
// reader before the same file is truncated.
void rewrite(const fs::path& file, const std::function<void(std::string&)>& change) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  change(bytes);
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the next renderer looks.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The same change to every stored file.
std::function<void(const std::vector<fs::path>&)> eachFile(std::function<void(std::string&)> change) {
  return [change](const std::vector<fs::path>& files) {
    for (const fs::path& f : files) rewrite(f, change);
  };
}

// Where the driver's binary starts: past the tag, the format, the key's length, the key and the checksum.
std::size_t bodyStart(const std::string& b) {
  std::uint32_t keyLength = 0;
  std::copy_n(b.data() + 8, sizeof(keyLength), reinterpret_cast<char*>(&keyLength));
  return 12 + keyLength + 8;
}

const Damage kDamages[] = {
    {"cut short", eachFile([](std::string& b) { b.resize(b.size() / 2); })},
    {"binary scrambled", eachFile([](std::string& b) {
       for (std::size_t i = b.size() / 2; i < b.size(); ++i) b[i] = static_cast<char>(b[i] ^ 0x5a);
     })},
    // One flipped bit the driver might well accept and then draw wrong.
    {"one bit of the binary flipped", eachFile([](std::string& b) { b[b.size() - 7] ^= 0x01; })},
    // The driver's name is the start of the key, just past the tag, format and key length.
    {"another driver's", eachFile([](std::string& b) { b[12] = static_cast<char>(b[12] ^ 0x20); })},
    {"empty file", eachFile([](std::string& b) { b.clear(); })},
    // Each file keeps its own header, key and checksum but carries the next program's binary.
    {"another program's binary",
     [](const std::vector<fs::path>& files) {
       std::vector<std::string> bodies;
       for (const fs::path& f : files)
         rewrite(f, [&](std::string& b) { bodies.push_back(b.substr(bodyStart(b))); });
       for (std::size_t i = 0; i < files.size(); ++i)
         rewrite(files[i],
                 [&](std::string& b) { b = b.substr(0, bodyStart(b)) + bodies[(i + 1) % bodies.size()]; });
     }},
};

TEST_F(ProgramCacheTest, DamagedOrForeignBinariesAreRebuilt) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(folder_);
    int programs = 0;
    {
      auto first = start(folder_);
      ASSERT_NE(first, nullptr);
      if (!first->programCacheReport().enabled) GTEST_SKIP() << "this driver hands out no program binaries";
      programs = first->programCacheReport().stored;
    }
    std::vector<fs::path> files = storedFiles();
    ASSERT_FALSE(files.empty());
    damage.apply(files);
    {
      auto second = start(folder_);
      ASSERT_NE(second, nullptr);
      ProgramCacheReport report = second->programCacheReport();
      EXPECT_EQ(report.rejected + report.loaded, programs);
      EXPECT_GT(report.rejected, 0);
      EXPECT_EQ(report.compiled, report.rejected);
      EXPECT_EQ(report.stored, report.rejected) << "rebuilt programs are stored again";
      expectDrawsARedBox(*second, window_->drawableSize());
    }
    auto third = start(folder_);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->programCacheReport().loaded, programs) << "the rebuilt binaries load";
  }
}

// What is not a file of ours where a stored program should be: refused without blocking or throwing,
// compiled instead, and left where it is.
struct Squatter {
  const char* name;
  std::function<void(const fs::path&)> make;
  fs::file_type type;
};
const Squatter kSquatters[] = {
    {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, fs::file_type::fifo},
    {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, fs::file_type::directory},
    {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
     fs::file_type::symlink},
};

TEST_F(ProgramCacheTest, WhatIsNotARegularFileInTheCacheIsRefusedAndLeftAlone) {
  for (const Squatter& squatter : kSquatters) {
    SCOPED_TRACE(squatter.name);
    fs::remove_all(folder_);
    {
      auto first = start(folder_);
      ASSERT_NE(first, nullptr);
      if (!first->programCacheReport().enabled) GTEST_SKIP() << "this driver hands out no program binaries";
    }
    const std::vector<fs::path> files = storedFiles();
    ASSERT_FALSE(files.empty());
    fs::remove(files.front());
    squatter.make(files.front());
    auto second = start(folder_);
    ASSERT_NE(second, nullptr);
    ProgramCacheReport report = second->programCacheReport();
    EXPECT_EQ(report.rejected, 1);
    EXPECT_EQ(report.compiled, 1);
    expectDrawsARedBox(*second, window_->drawableSize());
    EXPECT_EQ(fs::symlink_status(files.front()).type(), squatter.type);
  }
}

TEST_F(ProgramCacheTest, AFolderThatCannotBeMadeCostsOneWarningAndNothingElse) {
  bool driverKeepsBinaries = false;
  {
    auto probe = start(folder_ / "probe");
    ASSERT_NE(probe, nullptr);
    driverKeepsBinaries = probe->programCacheReport().enabled;
  }
  if (!driverKeepsBinaries) GTEST_SKIP() << "this driver hands out no program binaries";
  // A plain file where the folder's parent should be.
  std::ofstream(folder_ / "not-a-folder") << "x";
  std::vector<std::string> warnings;
  auto handle = LogOutput::subscribe([&](const LogEntry& e) {
    if (e.type == LogType::Warning) warnings.push_back(e.text);
  });
  auto renderer = start(folder_ / "not-a-folder" / "programs");
  LogOutput::unsubscribe(handle);
  ASSERT_NE(renderer, nullptr);
  ProgramCacheReport report = renderer->programCacheReport();
  EXPECT_FALSE(report.enabled);
  EXPECT_GT(report.compiled, 0);
  EXPECT_EQ(report.stored, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings.front().find("cannot make the shader cache folder"), std::string::npos)
      << warnings.front();
  expectDrawsARedBox(*renderer, window_->drawableSize());
}

TEST(ProgramCacheHashTest, DifferentSourcesGetDifferentFiles) {
  // Equal text must give an equal hash, or a stored program would not be found again; a single
  // trailing space must already change it.
  EXPECT_EQ(render_detail::hashHex("lit"), render_detail::hashHex("lit"));
  EXPECT_NE(render_detail::hashHex("lit"), render_detail::hashHex("lit "));
  // The length is fixed at 16 hex digits, 64 bits, even for empty text.
  EXPECT_EQ(render_detail::hashHex("").size(), 16u);
}

}  // namespace
}  // namespace engine::test
