// Outbound links: which ones may be opened, what a desktop opens for a store
// deep link, and how query values are encoded.

#include <gtest/gtest.h>

#include "engine/log/log_output.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {

// Runs tables of links and values through Platform's static URL functions, then checks openUrl
// itself on a Platform whose opener is replaced. The tables cover three separate questions:
// whether a link may be opened, what a desktop opens in its place, and how a query value is
// escaped. Each row becomes its own named test, so a new case needs just a new row.
struct AllowCase {
  const char* name;
  const char* url;
  bool allowed;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type.
void PrintTo(const AllowCase& c, std::ostream* os) { *os << c.name; }
struct Allowed : ::testing::TestWithParam<AllowCase> {};

TEST_P(Allowed, OnlyPlainWebAndStoreLinksMayBeOpened) {
  EXPECT_EQ(Platform::isAllowedUrl(GetParam().url), GetParam().allowed) << GetParam().url;
}

// The scheme match is case-sensitive, a bare scheme with nothing after it is refused, and a space
// or newline anywhere refuses the whole link. Row names become test names, so they must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Links, Allowed,
    ::testing::Values(AllowCase{"Https", "https://vantrel.org/privacy-policy", true},
                      AllowCase{"Http", "http://vantrel.org/", true},
                      AllowCase{"StoreDeepLink", "market://details?id=org.vantrel.tractor", true},
                      AllowCase{"File", "file:///etc/passwd", false},
                      AllowCase{"Script", "javascript:alert(1)", false},
                      AllowCase{"SchemeOnly", "https://", false}, AllowCase{"Empty", "", false},
                      AllowCase{"UpperCaseLookAlike", "HTTPS://x.org", false},
                      AllowCase{"SpaceSplitsIt", "https://x.org/a b", false},
                      AllowCase{"NewlineInside", "https://x.org/\n--help", false},
                      AllowCase{"OptionLike", "--version", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DesktopCase {
  const char* name;
  const char* url;
  const char* opened;
};
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }
struct Desktop : ::testing::TestWithParam<DesktopCase> {};

TEST_P(Desktop, AStoreDeepLinkOpensTheStoresWebPage) {
  EXPECT_EQ(Platform::desktopUrl(GetParam().url), GetParam().opened);
}

// What follows the store scheme, path and query, is carried over as it stands: the %20 is not
// escaped a second time. Web links pass through untouched.
INSTANTIATE_TEST_SUITE_P(
    Links, Desktop,
    ::testing::Values(DesktopCase{"Details", "market://details?id=org.vantrel.tractor",
                                  "https://play.google.com/store/apps/details?id=org.vantrel.tractor"},
                      DesktopCase{"Developer", "market://developer?id=Vantrel%20Games",
                                  "https://play.google.com/store/apps/developer?id=Vantrel%20Games"},
                      DesktopCase{"WebLinkUnchanged", "https://vantrel.org/privacy-policy",
                                  "https://vantrel.org/privacy-policy"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  const char* value;
  const char* encoded;
};
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
struct Encode : ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, QueryValuesArePercentEncoded) {
  EXPECT_EQ(Platform::encodeQueryValue(GetParam().value), GetParam().encoded);
}

// Escaping works byte by byte, so a two-byte UTF-8 letter becomes two escapes, in upper-case hex.
// A space becomes %20, not a plus sign, while - _ . and ~ stay. In the Utf8 row the t can follow
// \xA9 directly because it is not a hex digit and so ends the escape.
INSTANTIATE_TEST_SUITE_P(Values, Encode,
                         ::testing::Values(EncodeCase{"Plain", "org.vantrel.tractor", "org.vantrel.tractor"},
                                           EncodeCase{"Space", "Vantrel Games", "Vantrel%20Games"},
                                           EncodeCase{"QueryCharacters", "a&b=c?d#e", "a%26b%3Dc%3Fd%23e"},
                                           EncodeCase{"Unreserved", "A-z_0.9~", "A-z_0.9~"},
                                           EncodeCase{"Utf8", "\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenUrl, ARefusedLinkIsOneErrorLineAndStartsNothing) {
  LogCapture logs;
  Platform platform;
  int started = 0;
  platform.overrideUrlOpener([&](const std::string&) { return ++started, true; });
  EXPECT_FALSE(platform.openUrl("file:///etc/passwd"));
  EXPECT_EQ(started, 0);
  int errors = 0;
  // The comparison adds 1 for an error entry and 0 for others, so entries of other types do not
  // affect the count.
  for (const LogEntry& e : logs.entries()) errors += e.type == LogType::Error;
  EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace engine
