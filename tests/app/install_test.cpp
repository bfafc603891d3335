// Installs the build into a staging folder as a packager would, moves the staged tree elsewhere, and runs
// the installed game from an unrelated folder: it must find its own content, not the source tree's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"
#include "tests/e2e/run_tractor.h"

namespace fs = std::filesystem;
using app_test::quoted;

namespace {

class Installed : public testing::Test {
 protected:
  // One install for every test of the suite: it copies the whole content folder.
  static void SetUpTestSuite() {
    stage_ = new e2e::TempDir("tractor-stage");
    const app_test::Run install =
        app_test::run("DESTDIR=" + quoted(stage_->path) + " " + quoted(TRACTOR_CMAKE) + " --install " +
                      quoted(TRACTOR_BUILD_DIR) + " --prefix /usr");
    installOutput_ = new std::string(install.output);
    installStatus_ = install.status;
    // Moved after installing, as a package is unpacked somewhere the build never knew.
    moved_ = new e2e::TempDir("tractor-moved");
    std::error_code ec;
    fs::rename(stage_->path / "usr", moved_->path / "usr", ec);
  }
  static void TearDownTestSuite() {
    delete stage_;
    delete moved_;
    delete installOutput_;
  }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << *installOutput_; }

  static fs::path prefix() { return moved_->path / "usr"; }
  static fs::path data() { return prefix() / TRACTOR_INSTALL_DATADIR; }

  static e2e::TempDir* stage_;
  static e2e::TempDir* moved_;
  static std::string* installOutput_;
  static int installStatus_;
};

e2e::TempDir* Installed::stage_ = nullptr;
e2e::TempDir* Installed::moved_ = nullptr;
std::string* Installed::installOutput_ = nullptr;
int Installed::installStatus_ = -1;

TEST_F(Installed, TheGameRunsHeadlessFromAnotherFolderOnItsInstalledContent) {
  e2e::TempDir elsewhere("tractor-elsewhere");
  const fs::path shot = elsewhere.path / "shot.png";
  // No TRACTOR_CONTENT, a home of its own, and a working folder with nothing in it.
  const app_test::Run r = app_test::run(
      "cd " + quoted(elsewhere.path) + " && env -u TRACTOR_CONTENT HOME=" + quoted(elsewhere.path) +
      " XDG_STATE_HOME=" + quoted(elsewhere.path / "state") + " " +
      quoted(prefix() / TRACTOR_INSTALL_BINDIR / "tractor") +
      " --headless --verbose --scene Showcase --frames 3 --fixed-dt 0.02 --data-dir " +
      quoted(elsewhere.path / "data") + " --screenshot " + quoted(shot));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string content = (data() / "tractor/content").lexically_normal().string();
  EXPECT_NE(r.output.find("content: " + content + " (installed)"), std::string::npos) << r.output;
  EXPECT_EQ(app_test::pngSize(shot), glm::ivec2(1280, 720));
  EXPECT_GT(fs::file_size(shot), 10000u) << "a lit scene, not an empty picture";
}

TEST_F(Installed, ContentFontLicenceAndManPageAreInPlace) {
  EXPECT_TRUE(fs::is_regular_file(data() / "tractor/content/scenes/Showcase.json"));
  EXPECT_TRUE(fs::is_regular_file(data() / "tractor/content/fonts/DejaVuSans.ttf"))
      << "the UI font ships in content";
  EXPECT_TRUE(fs::is_regular_file(data() / "doc/tractor/LICENSE"));
  if (TRACTOR_HAS_MAN_PAGE) {
    const app_test::Run man = app_test::run("gzip -dc " + quoted(data() / "man/man6/tractor.6.gz"));
    ASSERT_EQ(man.status, 0) << man.output;
    EXPECT_NE(man.output.find("\\-\\-seed"), std::string::npos) << "the man page is made from --help";
    EXPECT_NE(man.output.find(".SH \"EXIT STATUS\""), std::string::npos) << "a section of its own";
  }
}

TEST_F(Installed, IconsAreTheTractorAtEachHicolorSize) {
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string side = std::to_string(size);
    const fs::path icon = data() / "icons/hicolor" / (side + "x" + side) / "apps/org.vantrel.tractor.png";
    EXPECT_EQ(app_test::pngSize(icon), glm::ivec2(size, size)) << icon;
  }
}

struct Validator {
  const char* name;
  const char* command;  // the file's path follows
  const char* file;     // below the data folder
};

class Validated : public Installed, public testing::WithParamInterface<Validator> {};

TEST_P(Validated, TheDesktopFilesPassTheirValidator) {
  const Validator& v = GetParam();
  const fs::path file = data() / v.file;
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  const app_test::Run r = app_test::run(std::string(v.command) + " " + quoted(file));
  // 127: the shell found no such program; tools/install-deps.sh installs both.
  ASSERT_NE(r.status, 127) << v.command << " is missing: run tools/install-deps.sh";
  EXPECT_EQ(r.status, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Files, Validated,
                         testing::Values(Validator{"DesktopEntry", "desktop-file-validate",
                                                   "applications/org.vantrel.tractor.desktop"},
                                         Validator{"Metainfo", "appstreamcli validate --no-net",
                                                   "metainfo/org.vantrel.tractor.metainfo.xml"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
