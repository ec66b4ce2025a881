// The settings reader and the credentials file, one row per case: which
// stores a run gets from [cache] and the environment, and what a bad value
// turns into.
#include "cache/CacheSettings.h"
#include "cache/Credentials.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {
using namespace kelt::cache;
using namespace std::chrono_literals;

// Runs the settings reader and the credentials reader over two tables, one named case per row. A
// settings row pairs the [cache] values and the environment with the stores expected from them,
// and the test compares a store's details only when that store exists. Bad values are expected to
// leave a usable setting and a line in problems. A credentials row gives a file's content and the
// kind and secret to be read from it, and a failure must name the file without repeating its
// content.
struct SettingsRow {
  const char* name;
  CacheProfile profile;
  CacheEnvironment environment;
  // Expected: the local store's directory ("" for none) and cap.
  std::string localDir;
  // Compared only when a local store results, so the value in KeltCacheOff and NoHome is just a
  // filler.
  std::int64_t maxBytes;
  // The shared store ("" for none), its kind, writable, timeout, token.
  std::string shared;
  // This and the next three fields count only when a shared store is expected; the other rows fill
  // them with Http, false, 5s and "".
  StoreKind kind;
  bool writable;
  // A plain number in the profile means seconds, fractions allowed: "2.5" gives 2500ms. "750ms"
  // carries its own unit.
  std::chrono::milliseconds timeout;
  // The expected path is the expanded one: "~/.kelt-token" becomes a path under the environment's
  // home directory.
  std::string tokenFile;
  // A word the problems must hold ("" for no problem).
  std::string problem;
};

class Settings : public testing::TestWithParam<SettingsRow> {};

TEST_P(Settings, NameTheStores) {
  const SettingsRow& row = GetParam();
  const CacheSettings s = ReadCacheSettings(row.profile, row.environment);
  // A missing store reads as "", so one comparison settles both whether there is a store and where
  // it lies.
  EXPECT_EQ(s.local ? s.local->directory : "", row.localDir);
  if (s.local) {
    EXPECT_EQ(s.local->maxBytes, row.maxBytes);
  }
  // Fatal, unlike the check of the local store: past this point a shared store is the one the row
  // describes, and its details are worth comparing.
  ASSERT_EQ(s.shared ? s.shared->location : "", row.shared);
  if (s.shared) {
    EXPECT_EQ(s.shared->kind, row.kind);
    EXPECT_EQ(s.shared->writable, row.writable);
    EXPECT_EQ(s.shared->timeout, row.timeout);
    EXPECT_EQ(s.shared->tokenFile, row.tokenFile);
  }
  // The problems are joined so that one search covers them and a failure prints the whole list. In
  // BadWritableAndTimeout the search is for the Writable problem alone; the refused "-3" shows in
  // the timeout staying at 5s.
  std::string problems;
  for (const std::string& p : s.problems)
    problems += p + "\n";
  if (row.problem.empty()) {
    EXPECT_TRUE(problems.empty()) << problems;
  } else {
    EXPECT_NE(problems.find(row.problem), std::string::npos) << problems;
  }
}

// Neither a cache setting nor an XDG directory, only a home: the local store then falls to
// .cache/kelt under it.
const CacheEnvironment kHome{"", "", "/home/ann"};
// Taken from the reader's own default, so rows that set no size, or a bad one, follow it if it
// changes.
constexpr std::int64_t k10G = kDefaultMaxSize;

// The profile values stand in the order URL, Dir, Writable, token file, MaxSize, Timeout, project
// directory; the environment's are the cache setting, the XDG directory and the home. Sizes use
// binary units: "500M" is 500 * 2^20 bytes, and "1.5G" is 1.5 * 2^30 = 3 * 2^29. The relative
// "../team-cache" is resolved against the project, /work/p, giving /work/team-cache. An
// environment location replaces the profile's URL, and with both URL and Dir set the URL wins with
// a problem reported. Size "0" drops the local store silently, while "lots" keeps the default and
// is reported.
INSTANTIATE_TEST_SUITE_P(
    Rows, Settings,
    testing::Values(
        SettingsRow{"NothingSet",
                    {},
                    kHome,
                    "/home/ann/.cache/kelt",
                    k10G,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    ""},
        // Off: no store at all, whatever [cache] names.
        SettingsRow{"KeltCacheOff",
                    {"https://cache.example/kelt/", "", "1", "", "", "", ""},
                    {"off", "/var/cache/ann", "/home/ann"},
                    "",
                    k10G,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    ""},
        SettingsRow{"XdgCacheHome",
                    {},
                    {"", "/var/cache/ann", "/home/ann"},
                    "/var/cache/ann/kelt",
                    k10G,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    ""},
        SettingsRow{"RelativeXdgIgnored",
                    {},
                    {"", "cache", "/home/ann"},
                    "/home/ann/.cache/kelt",
                    k10G,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    ""},
        SettingsRow{"NoHome",
                    {},
                    {},
                    "",
                    0,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    "no local cache"},
        SettingsRow{"TeamUrl",
                    {"https://cache.example/kelt/", "", "1", "~/.kelt-token",
                     "500M", "2.5", "/p"},
                    kHome,
                    "/home/ann/.cache/kelt",
                    500LL << 20,
                    "https://cache.example/kelt/",
                    StoreKind::Http,
                    true,
                    2500ms,
                    "/home/ann/.kelt-token",
                    ""},
        SettingsRow{
            "SharedDirRelativeToProject",
            {"", "../team-cache", "yes", "", "1.5G", "750ms", "/work/p"},
            kHome,
            "/home/ann/.cache/kelt",
            3LL << 29,
            "/work/team-cache",
            StoreKind::SharedDirectory,
            true,
            750ms,
            "",
            ""},
        SettingsRow{"EnvironmentOverProfile",
                    {"https://cache.example/", "", "", "", "", "", "/p"},
                    {"/net/cache", "", "/home/ann"},
                    "/home/ann/.cache/kelt",
                    k10G,
                    "/net/cache",
                    StoreKind::SharedDirectory,
                    false,
                    5s,
                    "",
                    ""},
        SettingsRow{"EnvironmentUrl",
                    {},
                    {"HTTP://cache:8080/k", "", "/h"},
                    "/h/.cache/kelt",
                    k10G,
                    "HTTP://cache:8080/k",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    ""},
        SettingsRow{"UrlAndDir",
                    {"http://a/", "/b", "", "", "", "", ""},
                    kHome,
                    "/home/ann/.cache/kelt",
                    k10G,
                    "http://a/",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    "both URL and Dir"},
        SettingsRow{"ZeroSizeTurnsLocalOff",
                    {"", "", "", "", "0", "", ""},
                    kHome,
                    "",
                    0,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    ""},
        SettingsRow{"BadSize",
                    {"", "", "", "", "lots", "", ""},
                    kHome,
                    "/home/ann/.cache/kelt",
                    k10G,
                    "",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    "MaxSize=lots"},
        SettingsRow{"BadWritableAndTimeout",
                    {"http://a/", "", "maybe", "", "", "-3", ""},
                    kHome,
                    "/home/ann/.cache/kelt",
                    k10G,
                    "http://a/",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    "Writable=maybe"},
        SettingsRow{"TimeoutTooLong",
                    {"http://a/", "", "", "", "", "3600", ""},
                    kHome,
                    "/home/ann/.cache/kelt",
                    k10G,
                    "http://a/",
                    StoreKind::Http,
                    false,
                    5s,
                    "",
                    "Timeout=3600"}),
    [](const auto& row) { return std::string(row.param.name); });

// One credentials file and what must come of it. Kind None stands for every refusal, and the test
// then expects an error text and an empty secret.
struct CredentialsRow {
  const char* name;
  const char* content; // nullptr: no file
  Credentials::Kind kind;
  // The secret without its scheme word; for Basic it is the whole user:password pair, spaces in
  // the password included.
  std::string secret;
};

class CredentialsFile : public testing::TestWithParam<CredentialsRow> {};

TEST_P(CredentialsFile, IsReadWithoutShowingIt) {
  const CredentialsRow& row = GetParam();
  TempDir dir;
  // A null content writes nothing and names a path in the fresh directory that does not exist,
  // which is a different case from the empty file of the row "Empty".
  const std::string path =
      row.content ? dir.Write("token", row.content) : dir / "absent";
  std::string error;
  const Credentials c = ReadCredentials(path, error);
  EXPECT_EQ(c.kind, row.kind);
  EXPECT_EQ(c.secret, row.secret);
  // An error must be present exactly when no credentials were read: a message beside a good token
  // fails, and so does a silent refusal.
  EXPECT_EQ(error.empty(), row.kind != Credentials::Kind::None) << error;
  if (!error.empty()) {
    // The message has to say which file is at fault, since its content may not be quoted.
    EXPECT_NE(error.find(path), std::string::npos);
    // Empty content is left out because find("") succeeds at position 0 in any message and would
    // fail the row; null content cannot be searched for at all.
    if (row.content && *row.content) {
      EXPECT_EQ(error.find(row.content), std::string::npos) << error;
    }
  }
}

// The scheme word is taken in either case and cut off. A bare token counts as Bearer: from "
// abc123\r\nignored\n" the leading blanks, the line end and the second line are dropped, leaving
// "abc123". "two words" is refused because a token without a scheme may hold no space, and Basic
// is refused without a colon.
INSTANTIATE_TEST_SUITE_P(
    Rows, CredentialsFile,
    testing::Values(CredentialsRow{"Bearer", "bearer abc123\n",
                                   Credentials::Kind::Bearer, "abc123"},
                    CredentialsRow{"BareToken", "  abc123\r\nignored\n",
                                   Credentials::Kind::Bearer, "abc123"},
                    CredentialsRow{"Basic", "Basic ann:pass word\n",
                                   Credentials::Kind::Basic, "ann:pass word"},
                    CredentialsRow{"BasicWithoutColon", "basic annpassword",
                                   Credentials::Kind::None, ""},
                    CredentialsRow{"TokenWithSpace", "two words",
                                   Credentials::Kind::None, ""},
                    CredentialsRow{"Empty", "", Credentials::Kind::None, ""},
                    CredentialsRow{"NoFile", nullptr, Credentials::Kind::None,
                                   ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::test
