// Rich-text colour tags: names and hex colours, nesting, and everything that
// is not a well-formed colour tag shown as written.

#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine {

// GoogleTest finds this through argument-dependent lookup when it prints a TextRun, so it sits
// directly in engine and not in the unnamed namespace below, where that lookup would miss it.
void PrintTo(const TextRun& run, std::ostream* out) {
  *out << "\"" << run.text << "\" (" << run.color.r << ", " << run.color.g << ", " << run.color.b << ", "
       << run.color.a << ")";
}

namespace {

const glm::vec4 kWhite{1.f};
const glm::vec4 kRed{1.f, 0.f, 0.f, 1.f};
// Channels are written as n / 255 because the named colours are later compared exactly; 128 / 255
// is about 0.50196, so a plain 0.5 would not match.
const glm::vec4 kGreen{0.f, 128.f / 255.f, 0.f, 1.f};
const glm::vec4 kBlue{0.f, 0.f, 1.f, 1.f};
const glm::vec4 kYellow{1.f, 1.f, 0.f, 1.f};
const glm::vec4 kPurple{128.f / 255.f, 0.f, 128.f / 255.f, 1.f};

struct ParseCase {
  const char* name;
  const char* source;
  // Colour of text outside tags. Its alpha also reaches tagged text: purple over a base alpha of
  // 0.5 is expected at alpha 0.5.
  glm::vec4 base;
  std::vector<TextRun> expected;
};

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParse, SplitsIntoColouredRuns) {
  const ParseCase& c = GetParam();
  std::vector<TextRun> runs = parseRichText(c.source, c.base);
  // Stops here on a wrong count, since the loop indexes both lists by the same i.
  ASSERT_EQ(runs.size(), c.expected.size()) << c.source;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, c.expected[i].text) << "run " << i;
    // The tolerance allows float rounding but is smaller than one 8-bit step (1 / 255, about
    // 0.0039), so a channel off by one still fails.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(runs[i].color[k], c.expected[i].color[k], 1e-3f) << "run " << i;
  }
}

// A rejected opening tag stays in the text together with its closing tag, and the whole string
// remains one run. Closing a nested tag returns to the enclosing colour, not the base: "d" is red
// again after the blue "c". Runs merge by resulting colour, so red and #FF0000 give a single "ab".
// The lambda turns each name into part of the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        ParseCase{"Plain", "Level 3", kWhite, {{"Level 3", kWhite}}},
        ParseCase{
            "NamedThenPlain", "<color=red>Fuel</color> low", kWhite, {{"Fuel", kRed}, {" low", kWhite}}},
        ParseCase{"NestedRestoresOuter",
                  "a<color=red>b<color=#0000FF>c</color>d</color>e",
                  kWhite,
                  {{"a", kWhite}, {"b", kRed}, {"c", kBlue}, {"d", kRed}, {"e", kWhite}}},
        ParseCase{
            "HexWithAlpha", "<color=#FFFF0080>x</color>", kWhite, {{"x", {1.f, 1.f, 0.f, 128.f / 255.f}}}},
        ParseCase{"BaseAlphaFadesTags",
                  "<color=purple>p</color>q",
                  {1.f, 1.f, 1.f, 0.5f},
                  {{"p", {kPurple.r, kPurple.g, kPurple.b, 0.5f}}, {"q", {1.f, 1.f, 1.f, 0.5f}}}},
        ParseCase{"CaseAndQuotesIgnored", "<COLOR=\"Green\">g</Color>", kWhite, {{"g", kGreen}}},
        ParseCase{
            "UnclosedRunsToTheEnd", "go <color=yellow>now", kWhite, {{"go ", kWhite}, {"now", kYellow}}},
        ParseCase{"UnknownTagShown", "<b>bold</b>", kWhite, {{"<b>bold</b>", kWhite}}},
        ParseCase{"UnknownColourShown", "<color=teal>x</color>", kWhite, {{"<color=teal>x</color>", kWhite}}},
        ParseCase{"BadHexShown", "<color=#12345>x</color>", kWhite, {{"<color=#12345>x</color>", kWhite}}},
        ParseCase{"StrayCloseShown", "a</color>b", kWhite, {{"a</color>b", kWhite}}},
        ParseCase{"LoneBracketsShown", "1 < 2 > 0", kWhite, {{"1 < 2 > 0", kWhite}}},
        ParseCase{"TagAfterLiteralBracket", "<<color=blue>b</color>", kWhite, {{"<", kWhite}, {"b", kBlue}}},
        ParseCase{
            "SameColourRunsMerge", "<color=red>a</color><color=#FF0000>b</color>", kWhite, {{"ab", kRed}}},
        ParseCase{"EmptyTagsLeaveNothing", "<color=red></color>", kWhite, {}},
        ParseCase{"EmptyText", "", kWhite, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(RichTextColor, KnowsTheNamedColoursAndRejectsOthers) {
  struct Named {
    const char* name;
    glm::vec4 color;
  };
  const Named named[] = {{"red", kRed},       {"green", kGreen}, {"blue", kBlue},        {"purple", kPurple},
                         {"yellow", kYellow}, {"white", kWhite}, {"black", {0, 0, 0, 1}}};
  for (const Named& n : named) {
    std::optional<glm::vec4> c = richTextColor(n.name);
    ASSERT_TRUE(c.has_value()) << n.name;
    EXPECT_EQ(*c, n.color) << n.name;
  }
  // Covers an empty name, a hash without digits, non-hex digits, seven digits, a known name with
  // extra letters and a name outside the set.
  for (const char* bad : {"", "#", "#GG0000", "#FF00001", "reddish", "orange"})
    EXPECT_FALSE(richTextColor(bad).has_value()) << bad;
}

}  // namespace
}  // namespace engine
