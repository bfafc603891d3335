// The real content folder, broken one file at a time the way a careless or hostile edit would,
// given to the real game: the checker and a headless run must end (no crash, no hang), and the
// checker must exit 2 whenever the edit surely broke the file.
//
// TRACTOR_MUTANTS=N runs N mutants of each kind instead of the few CI runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "run_tractor.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Every value below `j` that `keep` accepts, with the JSON pointer to it.
void leaves(const Json& j, const std::string& at, bool (*keep)(const Json&), std::vector<std::string>& out) {
  if (keep(j) && !at.empty()) out.push_back(at);
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string key = it.key();
      // JSON pointer escapes for keys with '~' or '/'.
      for (std::size_t p = 0; (p = key.find('~', p)) != std::string::npos; p += 2) key.replace(p, 1, "~0");
      for (std::size_t p = 0; (p = key.find('/', p)) != std::string::npos; p += 2) key.replace(p, 1, "~1");
      leaves(it.value(), at + "/" + key, keep, out);
    }
  if (j.is_array())
    for (std::size_t i = 0; i < j.size(); ++i) leaves(j[i], at + "/" + std::to_string(i), keep, out);
}

// A value the file surely reads: component fields, names, types and transforms, not free-form keys.
bool isReadLeaf(const Json& j) { return j.is_string() || j.is_number() || j.is_boolean(); }

struct Mutation {
  const char* name;
  /// Whether the changed file is surely broken (the checker must exit 2).
  bool surelyBroken;
  /// Changes `text` of `file` (a file of the content folder `root`); false if it does not apply.
  bool (*apply)(const fs::path& root, const fs::path& file, std::string& text, std::mt19937& random);
};

bool pickLeaf(const std::string& text, std::mt19937& random, Json& j, Json::json_pointer& where,
              bool (*keep)(const Json&)) {
  j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return false;
  std::vector<std::string> found;
  leaves(j, "", keep, found);
  // Keep to what components read: values under "components" are read by a field reader each.
  std::erase_if(found, [](const std::string& p) { return p.find("/components/") == std::string::npos; });
  if (found.empty()) return false;
  where = Json::json_pointer(found[random() % found.size()]);
  return true;
}

const Mutation kMutations[] = {
    {"TypeFlipped", true,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937& random) {
       Json j;
       Json::json_pointer where;
       if (!pickLeaf(text, random, j, where, isReadLeaf)) return false;
       // An object where a leaf was: no field reader takes an object for a leaf value.
       j[where] = Json::object({{"flipped", true}});
       text = j.dump(1);
       return true;
     }},
    {"NumberBeyondADouble", true,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937& random) {
       Json j;
       Json::json_pointer where;
       if (!pickLeaf(text, random, j, where, [](const Json& v) { return v.is_number(); })) return false;
       j[where] = "@@huge@@";
       text = j.dump(1);
       text.replace(text.find("\"@@huge@@\""), 10, "1e400");
       return true;
     }},
    {"IntegerBeyondAnyInt", false,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937& random) {
       Json j;
       Json::json_pointer where;
       if (!pickLeaf(text, random, j, where, [](const Json& v) { return v.is_number_integer(); }))
         return false;
       j[where] = 18446744073709551615ull;
       text = j.dump(1);
       return true;
     }},
    {"LongString", true,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937& random) {
       Json j;
       Json::json_pointer where;
       if (!pickLeaf(text, random, j, where, [](const Json& v) { return v.is_string(); })) return false;
       j[where] = std::string(200'000, 'w');
       text = j.dump(1);
       return true;
     }},
    {"Truncated", true,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937& random) {
       if (text.size() < 4) return false;
       // Cut before the last closing brace: the text can no longer be a whole JSON value.
       const std::size_t last = text.find_last_of('}');
       if (last == std::string::npos || last == 0) return false;
       text.resize(1 + random() % last);
       return true;
     }},
    {"Junk", true,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937& random) {
       text.assign(1 + random() % 4096, '\0');
       for (char& c : text) c = static_cast<char>(random() & 0xff);
       text[0] = '#';
       return true;
     }},
    {"UnknownTopLevelKey", true,
     [](const fs::path&, const fs::path&, std::string& text, std::mt19937&) {
       Json j = Json::parse(text, nullptr, false);
       if (!j.is_object()) return false;
       j["notAKey"] = 1;
       text = j.dump(1);
       return true;
     }},
    {"TemplateIncludingItself", true,
     [](const fs::path&, const fs::path& file, std::string& text, std::mt19937& random) {
       Json j = Json::parse(text, nullptr, false);
       if (file.parent_path().filename() != "templates" || !j.is_object() || !j.contains("object"))
         return false;
       Json& object = j["object"];
       Json child = {{"template", file.stem().string()}};
       // Once makes a chain; twice makes a tree that doubles with every level.
       for (unsigned n = 0; n < 1 + random() % 2; ++n) object["children"].push_back(child);
       text = j.dump(1);
       return true;
     }},
};

std::vector<fs::path> contentFiles() {
  std::vector<fs::path> files;
  for (const char* folder : {"scenes", "templates", "settings"})
    for (const auto& e : fs::directory_iterator(fs::path(TRACTOR_CONTENT_DIR) / folder))
      if (e.path().extension() == ".json") files.push_back(fs::path(folder) / e.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

class MutatedContent : public ::testing::TestWithParam<Mutation> {};

TEST_P(MutatedContent, NeverCrashesOrHangsAndSurelyBrokenFilesFailTheCheck) {
  const char* configured = std::getenv("TRACTOR_MUTANTS");
  const int mutants = configured ? std::atoi(configured) : 3;
  const std::vector<fs::path> files = contentFiles();
  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(GetParam().name)));
  e2e::TempDir dir("tractor-mutant");
  const fs::path root = dir.path / "content";
  int tried = 0;
  for (int attempt = 0; tried < mutants && attempt < mutants * 20; ++attempt) {
    const fs::path relative = files[random() % files.size()];
    std::string text = readFile(fs::path(TRACTOR_CONTENT_DIR) / relative);
    fs::remove_all(root);
    fs::copy(TRACTOR_CONTENT_DIR, root, fs::copy_options::recursive);
    if (!GetParam().apply(root, root / relative, text, random)) continue;
    writeFile(root / relative, text);
    ++tried;
    e2e::Result check = e2e::runTractor("--validate --content " + root.string());
    EXPECT_TRUE(check.status == 0 || check.status == 2) << relative << ": " << check.output.substr(0, 2000);
    if (GetParam().surelyBroken) {
      EXPECT_EQ(check.status, 2) << relative << ": " << check.output.substr(0, 2000);
    }
    EXPECT_LT(check.output.size(), 200'000u) << relative;
    // A headless run of a scene with the mutant in place, for one mutant in three.
    if (tried % 3 == 1) {
      const std::string scene = relative.parent_path() == "scenes" ? relative.stem().string() : "MainMenu";
      e2e::Result run =
          e2e::runTractor("--headless --frames 20 --fixed-dt 0.02 --scene \"" + scene + "\" --content " +
                          root.string() + " --data-dir " + (dir.path / "data").string());
      EXPECT_TRUE(run.status == 0 || run.status == 2) << relative << ": " << run.output.substr(0, 2000);
    }
  }
  EXPECT_EQ(tried, mutants) << "the mutation found too few files it applies to";
  std::printf("mutants tried: %d (%s)\n", tried, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Content, MutatedContent, ::testing::ValuesIn(kMutations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
