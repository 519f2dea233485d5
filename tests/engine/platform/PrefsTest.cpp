/*
 * Checks the Prefs key-value store from outside: what it holds in memory, what a second store
 * reads back from the same path, and what is left in the folder afterwards. Most checks follow one
 * path: write through one store, save, then open a new store on the file, so that memory cannot
 * stand in for disk. Warnings are counted through a log capture that must exist before the store
 * whose messages it is to see. For the steps inside a save, a recording subclass of the file-call
 * interface logs the order of calls and makes a chosen one fail. The default-path tests change the
 * process environment and put it back afterwards.
 */
#include "engine/platform/Prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tests/engine/platform/PlatformTestSupport.h"

namespace {

using Value = std::variant<int, std::string>;

// One key and the value the store should hold under it.
struct Entry {
  std::string key;
  Value value;
};

// The kind held by the variant picks the setter: get_if gives null for a string entry, which then
// takes the second branch.
void put(eng::Prefs& p, const Entry& e) {
  if (const int* n = std::get_if<int>(&e.value)) {
    p.setInt(e.key, *n);
  } else {
    p.setString(e.key, std::get<std::string>(e.value));
  }
}

// Asks for the key through both getters. The one of the wrong kind must give its fallback, so a
// store that converted 3 to "3", or the reverse, would fail here.
void expectHolds(const eng::Prefs& p, const Entry& e) {
  SCOPED_TRACE("key \"" + e.key + "\"");
  EXPECT_TRUE(p.hasKey(e.key));
  if (const int* n = std::get_if<int>(&e.value)) {
    // The fallback is a number that no table row stores, so a lost key cannot pass for a stored
    // value.
    EXPECT_EQ(p.getInt(e.key, -12345), *n);
    EXPECT_EQ(p.getString(e.key, "fallback"), "fallback");  // an integer is not a string
  } else {
    EXPECT_EQ(p.getString(e.key, "fallback"), std::get<std::string>(e.value));
    EXPECT_EQ(p.getInt(e.key, -12345), -12345);  // a string is not an integer
  }
}

// ---------------------------------------------------------------------------------------------
// Store basics: each case writes some entries, checks them in memory, saves, and checks them
// again in a new store read from the file.

struct BasicsCase {
  const char* name;
  std::vector<Entry> writes;    // in order; later writes to a key replace earlier ones
  std::vector<Entry> expected;  // what the store holds afterwards
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it, failure messages would show the struct as raw bytes.
void PrintTo(const BasicsCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefsBasicsTest : public ::testing::TestWithParam<BasicsCase> {};

TEST_P(PrefsBasicsTest, HoldsValuesInMemoryAndAcrossSaveAndReload) {
  const BasicsCase& c = GetParam();
  test::TempDir dir;
  test::LogCapture log;
  const std::string path = dir.file("prefs.json");
  {
    // The inner scope ends this store before the file is opened again, so what the second store
    // holds can only come from disk.
    eng::Prefs p(path);
    EXPECT_EQ(p.size(), 0u);
    for (const Entry& e : c.writes) put(p, e);
    // Compared with the expected entries, not the writes: two writes to "Level" leave one key, so
    // the size is 1.
    EXPECT_EQ(p.size(), c.expected.size());
    for (const Entry& e : c.expected) expectHolds(p, e);
    ASSERT_TRUE(p.save());
  }
  eng::Prefs reloaded(path);
  EXPECT_FALSE(reloaded.recoveredFromCorruption());
  EXPECT_EQ(reloaded.size(), c.expected.size());
  for (const Entry& e : c.expected) expectHolds(reloaded, e);
  // The capture was set up before both stores, so this covers the first load, the save and the
  // reload.
  EXPECT_TRUE(log.warnings().empty());
}

// Strings with a zero byte are given an explicit length, as a plain literal would end at it:
// "nul\0inside" is 10 bytes, "v\0v" is 3. The control-character literal is split before "end"
// because a hex escape takes as many hex digits as follow, and the "e" would join \x1F.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBasicsTest,
    ::testing::Values(
        BasicsCase{"Empty", {}, {}}, BasicsCase{"OneInt", {{"Level", 3}}, {{"Level", 3}}},
        BasicsCase{
            "OneString", {{"Name", std::string("runner")}}, {{"Name", std::string("runner")}}},
        BasicsCase{"IntBounds",
                   {{"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"neg", -1}},
                   {{"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"neg", -1}}},
        BasicsCase{"OverwriteIntWithInt", {{"Level", 1}, {"Level", 2}}, {{"Level", 2}}},
        BasicsCase{"OverwriteIntWithString",
                   {{"Level", 1}, {"Level", std::string("two")}},
                   {{"Level", std::string("two")}}},
        BasicsCase{"OverwriteStringWithInt",
                   {{"Level", std::string("two")}, {"Level", 7}},
                   {{"Level", 7}}},
        BasicsCase{"EmptyKeyAndEmptyString",
                   {{"", 5}, {"blank", std::string()}},
                   {{"", 5}, {"blank", std::string()}}},
        BasicsCase{"UnicodeKeysAndValues",
                   {{"Niveau \xC3\xA9t\xC3\xA9", 4},
                    {"\xE5\x90\x8D\xE5\x89\x8D", std::string("\xF0\x9F\x8E\xB2 d\xC3\xA9")},
                    {"\xF0\x9F\x92\xB0", std::string("\xE2\x82\xAC 100")}},
                   {{"Niveau \xC3\xA9t\xC3\xA9", 4},
                    {"\xE5\x90\x8D\xE5\x89\x8D", std::string("\xF0\x9F\x8E\xB2 d\xC3\xA9")},
                    {"\xF0\x9F\x92\xB0", std::string("\xE2\x82\xAC 100")}}},
        BasicsCase{"CharactersJsonMustEscape",
                   {{"quote\"back\\slash/", 1},
                    {"line\nbreak\ttab", std::string("ctl\x01\x1F"
                                                     "end")},
                    {std::string("nul\0inside", 10), std::string("v\0v", 3)}},
                   {{"quote\"back\\slash/", 1},
                    {"line\nbreak\ttab", std::string("ctl\x01\x1F"
                                                     "end")},
                    {std::string("nul\0inside", 10), std::string("v\0v", 3)}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Runs on a store without a path. One key is set first, so the fallbacks are seen to come from a
// missing key and not merely from an empty store.
TEST(PrefsTest, MissingKeysGiveTheFallback) {
  eng::Prefs p;
  p.setInt("Level", 2);
  EXPECT_FALSE(p.hasKey("Other"));
  EXPECT_EQ(p.getInt("Other"), 0);
  EXPECT_EQ(p.getInt("Other", 9), 9);
  EXPECT_EQ(p.getString("Other"), "");
  EXPECT_EQ(p.getString("Other", "x"), "x");
  EXPECT_FALSE(p.hasKey("level"));  // keys are exact, case included
}

TEST(PrefsTest, DeleteAllClearsMemoryAndTheFileOnlyAtTheNextSave) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  eng::Prefs p(path);
  p.setInt("Level", 5);
  p.setString("Name", "n");
  ASSERT_TRUE(p.save());

  p.deleteAll();
  EXPECT_EQ(p.size(), 0u);
  EXPECT_FALSE(p.hasKey("Level"));
  EXPECT_EQ(p.getInt("Level"), 0);
  // A separate store reads the file while p is already empty in memory, and still finds the 5 that
  // was saved before deleteAll.
  EXPECT_EQ(eng::Prefs(path).getInt("Level"), 5);  // not saved yet

  ASSERT_TRUE(p.save());
  eng::Prefs reloaded(path);
  // Saving an empty store must still write a file that parses: zero keys and no corruption flag,
  // unlike a file of zero bytes.
  EXPECT_EQ(reloaded.size(), 0u);
  EXPECT_FALSE(reloaded.recoveredFromCorruption());
}

TEST(PrefsTest, MissingFileStartsEmptyQuietly) {
  test::TempDir dir;
  test::LogCapture log;
  // The folder "none" does not exist either, so a load that prepared folders ahead of a save would
  // show up in the listing below.
  eng::Prefs p(dir.file("none/prefs.json"));
  EXPECT_EQ(p.size(), 0u);
  EXPECT_FALSE(p.recoveredFromCorruption());
  EXPECT_TRUE(log.warnings().empty());
  EXPECT_TRUE(dir.entries().empty());  // reading creates nothing
}

TEST(PrefsTest, SaveCreatesMissingFoldersPrivately) {
  test::TempDir dir;
  const std::string path = dir.file("a/b/c/prefs.json");
  eng::Prefs p(path);
  p.setInt("Level", 1);
  ASSERT_TRUE(p.save());
  for (const char* folder : {"a", "a/b", "a/b/c"}) {
    // The mask drops the file-type bits that st_mode also carries. 0700 leaves the owner full
    // access and group and others none, and it is asked of each folder made on the way, not just
    // the last.
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(folder).c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_EQ(eng::Prefs(path).getInt("Level"), 1);
  // Only the file itself and its lock file are left behind: no temporary file.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("a/b/c"))) {
    left.push_back(e.path().filename().string());
  }
  // directory_iterator gives entries in no set order, so they are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"prefs.json", "prefs.json.lock"}));
}

TEST(PrefsTest, SaveThatCannotWriteReturnsFalseWithOneWarningAndKeepsValues) {
  test::TempDir dir;
  // A regular file in the place of a folder makes the save fail for root too, which a folder with
  // its permissions removed would not.
  test::writeAll(dir.file("blocker"), "a file where a folder should be");
  test::LogCapture log;
  eng::Prefs p(dir.file("blocker/prefs.json"));
  p.setInt("Level", 3);
  EXPECT_FALSE(p.save());
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(p.getInt("Level"), 3);
  EXPECT_EQ(test::readAll(dir.file("blocker")), "a file where a folder should be");
}

TEST(PrefsTest, InMemoryStoreSavesNothingAndSucceeds) {
  test::TempDir dir;
  const auto before = std::filesystem::current_path();
  // The working directory becomes the empty temporary folder, so a file written under some
  // relative name would appear in its listing.
  std::filesystem::current_path(dir.path());
  eng::Prefs p;
  p.setInt("Level", 1);
  EXPECT_TRUE(p.save());
  EXPECT_TRUE(p.path().empty());
  EXPECT_EQ(p.getInt("Level"), 1);
  EXPECT_TRUE(dir.entries().empty());
  // The working directory belongs to the whole process, and later tests would inherit it. The
  // checks above are EXPECTs, which do not return on failure, so this line is still reached after
  // a failed one.
  std::filesystem::current_path(before);
}

// The browser copies the file into the page's storage from this hook: it must see every
// written file at once, and never a save that left the old file in place.
TEST(PrefsTest, SavedHookRunsAfterEachWrittenFileOnly) {
  test::TempDir dir;
  std::vector<std::string> seen;
  eng::Prefs p(dir.file("prefs.json"));
  // The hook reads the file at the moment it runs, so each element of seen is what was on disk
  // then. It refers to dir and seen, which are declared before the store and so outlive it.
  p.setSavedHook([&] { seen.push_back(test::readAll(dir.file("prefs.json"))); });
  p.setInt("Level", 1);
  EXPECT_TRUE(p.save());
  p.setInt("Level", 2);
  EXPECT_TRUE(p.save());
  // An ASSERT, because the lines below index both elements.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(eng::Prefs(dir.file("prefs.json")).getInt("Level"), 2);
  EXPECT_NE(seen[0], seen[1]);
  // The last hook run saw the final contents. Had it run before the new file was in place, it
  // would have read the older text.
  EXPECT_EQ(seen[1], test::readAll(dir.file("prefs.json")));

  test::writeAll(dir.file("blocker"), "a file where a folder should be");
  test::LogCapture log;
  eng::Prefs failing(dir.file("blocker/prefs.json"));
  bool called = false;
  failing.setSavedHook([&] { called = true; });
  failing.setInt("Level", 3);
  EXPECT_FALSE(failing.save());
  // A store without a path reports success but writes no file, so success alone must not trigger
  // the hook.
  eng::Prefs memory;
  memory.setSavedHook([&] { called = true; });
  EXPECT_TRUE(memory.save());
  EXPECT_FALSE(called);
}

TEST(PrefsTest, BytesThatAreNotUtf8DoNotBreakTheSave) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  eng::Prefs p(path);
  p.setInt("Level", 6);
  // 0xFF and 0xFE never occur in UTF-8, and 0xC3 opens a two-byte sequence that "v" cannot
  // complete. The checks below ask only that the file parses, that the good key survives and that
  // there are still two keys, not in what form the bad bytes come back.
  p.setString("bad\xFF\xFEkey", "bad\xC3value");
  EXPECT_TRUE(p.save());
  eng::Prefs reloaded(path);
  EXPECT_FALSE(reloaded.recoveredFromCorruption());
  EXPECT_EQ(reloaded.getInt("Level"), 6);
  EXPECT_EQ(reloaded.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Bad files: each is set aside, the store starts empty with one warning, and a later save
// writes a good file.

struct CorruptCase {
  const char* name;
  // Puts the bad file at the path before a store is opened on it.
  std::function<void(const std::string& path)> make;
  // Set for a case that relies on permission bits, which do not stop root from reading.
  bool needsNonRoot = false;
};

void PrintTo(const CorruptCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefsCorruptFileTest : public ::testing::TestWithParam<CorruptCase> {};

// Takes each bad file through the whole recovery: load it, look at the renamed original, save a
// new value, then load again without complaint.
TEST_P(PrefsCorruptFileTest, IsSetAsideAndTheStoreStartsEmpty) {
  const CorruptCase& c = GetParam();
  if (c.needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  c.make(path);
  const bool wasFile = std::filesystem::is_regular_file(path);
  // The bytes are taken before the store opens the path, as the load itself moves the file away.
  const std::string original = wasFile ? test::readAll(path) : std::string();

  test::LogCapture log;
  eng::Prefs p(path);
  EXPECT_EQ(p.size(), 0u);
  EXPECT_FALSE(p.hasKey("Level"));
  EXPECT_EQ(p.getInt("Level"), 0);
  EXPECT_TRUE(p.recoveredFromCorruption());
  ASSERT_EQ(log.warnings().size(), 1u);
  // The warning has to name the file, so that a user can find what was set aside.
  EXPECT_NE(log.warnings()[0].find(path), std::string::npos) << log.warnings()[0];

  // Set aside, untouched.
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_TRUE(std::filesystem::exists(path + ".corrupt"));
  // A file with mode 0 keeps that mode when renamed, so its bytes cannot be read back for
  // comparison. For that case only the existence of the renamed file is checked.
  if (wasFile && !c.needsNonRoot) {
    EXPECT_EQ(test::readAll(path + ".corrupt"), original);
  }

  p.setInt("Level", 2);
  ASSERT_TRUE(p.save());
  // Drops the warning from the first load, so the last check counts only what the reload logs.
  log.clear();
  eng::Prefs reloaded(path);
  EXPECT_FALSE(reloaded.recoveredFromCorruption());
  EXPECT_EQ(reloaded.getInt("Level"), 2);
  EXPECT_TRUE(log.warnings().empty());
}

void writes(const std::string& bytes, const std::string& path) {
  test::writeAll(path, bytes);
}
// Builds the make step for a row. The bytes are captured by value because the returned function is
// kept in the table and runs long after this call has ended.
auto file(std::string bytes) {
  return [bytes](const std::string& path) { writes(bytes, path); };
}

// Each bad value stands alone in its file, so the store must end up empty. The two range rows lie
// one past the limits of a 32-bit int: 2147483647 + 1 and -2147483648 - 1. 2.0 and 1e3 are whole
// numbers but are written as floating point, and that is enough to reject them. In the UTF-8 row,
// 0x28 cannot follow the lead byte 0xC3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsCorruptFileTest,
    ::testing::Values(
        CorruptCase{"GarbageBytes", file(std::string("\x00\xFF\x13garbage\x80\x81", 11))},
        CorruptCase{"TruncatedJson", file("{\n  \"Level\": 3,\n  \"Name\": \"ab")},
        CorruptCase{"TrailingGarbage", file("{\"Level\": 3} {\"Level\": 4}")},
        CorruptCase{"JsonArray", file("[1, 2, 3]")}, CorruptCase{"JsonNumber", file("3")},
        CorruptCase{"JsonNull", file("null")}, CorruptCase{"EmptyFile", file("")},
        CorruptCase{"InvalidUtf8InString", file("{\"Level\": \"\xC3\x28\"}")},
        CorruptCase{"FloatValue", file("{\"Level\": 1.5}")},
        CorruptCase{"WholeFloatValue", file("{\"Level\": 2.0}")},
        CorruptCase{"ExponentValue", file("{\"Level\": 1e3}")},
        CorruptCase{"AboveIntMax", file("{\"Level\": 2147483648}")},
        CorruptCase{"BelowIntMin", file("{\"Level\": -2147483649}")},
        CorruptCase{"HugeNumber", file("{\"Level\": 123456789012345678901234567890}")},
        CorruptCase{"BoolValue", file("{\"Level\": true}")},
        CorruptCase{"NullValue", file("{\"Level\": null}")},
        CorruptCase{"ArrayValue", file("{\"Level\": [1]}")},
        CorruptCase{"ObjectValue", file("{\"Level\": {\"n\": 1}}")},
        CorruptCase{"UnreadableFile",
                    [](const std::string& path) {
                      // The contents are valid on purpose: only the missing read permission makes
                      // this file a bad one.
                      test::writeAll(path, "{\"Level\": 3}");
                      ::chmod(path.c_str(), 0);
                    },
                    true}),
    [](const auto& row) { return std::string(row.param.name); });

// Not a regular file: a folder, a pipe or a device (here reached through a link, as a user
// without root can) is refused without blocking, left exactly as it was, and never replaced.
struct OtherCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  // Tells whether the object is still what make created. It runs after the failed save, while the
  // store is still open.
  std::function<bool(const std::string& path)> unchanged;
};

void PrintTo(const OtherCase& c, std::ostream* os) {
  *os << c.name;
}

class PrefsNotAFileTest : public ::testing::TestWithParam<OtherCase> {};

// Unlike a corrupt file, the object is not renamed out of the way. The store turns itself into a
// memory-only one that reports each save as failed.
TEST_P(PrefsNotAFileTest, IsRefusedAndLeftAsItIs) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  GetParam().make(path);
  test::LogCapture log;
  eng::Prefs p(path);
  EXPECT_TRUE(p.refused());
  EXPECT_FALSE(p.recoveredFromCorruption());
  ASSERT_EQ(log.warnings().size(), 1u);
  // The text after the path goes on to say what kind of object was found, so a general read error
  // would not match.
  EXPECT_NE(log.warnings()[0].find(path + ": is a"), std::string::npos) << log.warnings()[0];
  p.setInt("Level", 2);
  EXPECT_FALSE(p.save());
  EXPECT_EQ(p.getInt("Level"), 2);  // kept in memory
  EXPECT_TRUE(GetParam().unchanged(path));
  // The exact listing also rules out a lock file and a temporary file, so the refused save stopped
  // before creating either.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"prefs.json"});  // nothing set aside
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsNotAFileTest,
    ::testing::Values(
        OtherCase{"Folder",
                  [](const std::string& path) {
                    std::filesystem::create_directory(path);
                    // A file inside the folder shows that the folder was neither emptied nor
                    // recreated.
                    test::writeAll(path + "/inside", "x");
                  },
                  [](const std::string& path) {
                    return std::filesystem::is_directory(path) &&
                           test::readAll(path + "/inside") == "x";
                  }},
        OtherCase{"Pipe", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); },
                  [](const std::string& path) {
                    // Looks only at the type of the entry. Opening a pipe to check it could block
                    // until another process opened the other end.
                    return std::filesystem::is_fifo(std::filesystem::symlink_status(path));
                  }},
        OtherCase{
            "DeviceThroughALink",
            [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
            [](const std::string& path) {
              // symlink_status describes the link itself, where status would follow it to the
              // device. Comparing the target as well shows that the link was not replaced by
              // another.
              return std::filesystem::is_symlink(std::filesystem::symlink_status(path)) &&
                     std::filesystem::read_symlink(path) == "/dev/null";
            }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PrefsTest, SaveDoesNotReplaceAPipeThatTookTheFilesPlace) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  test::writeAll(path, "{\"Level\": 3}");
  // The path holds a good file at this point, so the load does not refuse it. Only a check made
  // during the save can notice the pipe that comes later.
  eng::Prefs p(path);
  ASSERT_EQ(p.getInt("Level"), 3);
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  test::LogCapture log;
  // rename(2) replaces a pipe without an error, so the save cannot count on the system to stop it
  // and must look at the path first.
  EXPECT_FALSE(p.save());
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path)));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prefs.json", "prefs.json.lock"}));
}

TEST(PrefsTest, AFileSetAsideBeforeIsNotOverwritten) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  const char* contents[] = {"first", "second", "third"};
  // Each round opens a new store on an unparsable file at the same path. The first goes to
  // ".corrupt" and the next two find that name taken and get ".1" and ".2", so the oldest copy
  // keeps the plain name.
  for (const char* c : contents) {
    test::writeAll(path, c);
    test::LogCapture log;
    eng::Prefs p(path);
    EXPECT_TRUE(p.recoveredFromCorruption());
    EXPECT_EQ(log.warnings().size(), 1u);
  }
  EXPECT_EQ(test::readAll(path + ".corrupt"), "first");
  EXPECT_EQ(test::readAll(path + ".corrupt.1"), "second");
  EXPECT_EQ(test::readAll(path + ".corrupt.2"), "third");
}

TEST(PrefsTest, GoodValuesNextToBadOnesAreKeptAndStayOnDisk) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  const std::string original =
      "{\"Level\": 4, \"Speed\": 0.5, \"Name\": \"ok\", \"Flag\": false, \"Big\": 99999999999}";
  test::writeAll(path, original);
  test::LogCapture log;
  eng::Prefs p(path);
  EXPECT_TRUE(p.recoveredFromCorruption());
  ASSERT_EQ(log.warnings().size(), 1u);
  // Two of five survive: 0.5 is not an integer, false is neither kind, and 99999999999 does not
  // fit in an int.
  EXPECT_EQ(p.size(), 2u);
  EXPECT_EQ(p.getInt("Level"), 4);
  EXPECT_EQ(p.getString("Name"), "ok");
  EXPECT_FALSE(p.hasKey("Speed"));
  EXPECT_FALSE(p.hasKey("Flag"));
  EXPECT_FALSE(p.hasKey("Big"));
  // The original is kept for inspection; the file holds what survived, so a sudden end before
  // the next save loses nothing that could be read.
  EXPECT_EQ(test::readAll(path + ".corrupt"), original);
  log.clear();
  // No save() was called on p, so this store can only load quietly if the first load itself wrote
  // the surviving values back.
  eng::Prefs again(path);
  EXPECT_FALSE(again.recoveredFromCorruption());
  EXPECT_EQ(again.getInt("Level"), 4);
  EXPECT_EQ(again.getString("Name"), "ok");
  EXPECT_TRUE(log.warnings().empty());
}

// Text is a valid value to the loader, so the mismatch comes to light only when expectInt names
// the key that must be an integer. The file is then set aside as if it had been corrupt.
TEST(PrefsTest, AnIntegerKeyHoldingAnythingElseIsSetAsideLikeACorruptValue) {
  struct Case {
    const char* name;
    std::string file;
    // What the first expectInt returns. An absent key counts as fine; only a value of the wrong
    // kind does not.
    bool fine;
    std::string left;  // the file after expectInt("Level"); "-" when there is none
  };
  for (const Case& c : {
           Case{"an integer", "{\"Level\": 3}", true, "{\"Level\": 3}"},
           Case{"absent", "{\"Name\": \"ok\"}", true, "{\"Name\": \"ok\"}"},
           Case{"text alone", "{\"Level\": \"3\"}", false, "-"},
           Case{"text beside good values", "{\"Level\": \"3\", \"Name\": \"ok\"}", false,
                "{\n  \"Name\": \"ok\"\n}\n"},
       }) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.file("prefs.json");
    test::writeAll(path, c.file);
    test::LogCapture log;
    eng::Prefs p(path);
    int asides = 0;
    // Installed after the load, so it counts only the set-asides that expectInt causes.
    p.setAsideHook([&] { ++asides; });
    EXPECT_EQ(p.expectInt("Level"), c.fine);
    // The first call has removed the offending key, so the second finds it absent and is content.
    // The counts below show that it adds no second warning or hook run.
    EXPECT_EQ(p.expectInt("Level"), true) << "dealt with once";
    EXPECT_EQ(log.warnings().size(), c.fine ? 0u : 1u);
    EXPECT_EQ(asides, c.fine ? 0 : 1);
    EXPECT_EQ(p.recoveredFromCorruption(), !c.fine);
    // Demands that the key is gone only after a mismatch. The fine rows are left out because one
    // of them never had the key.
    EXPECT_FALSE(p.hasKey("Level") && !c.fine);
    // With no good value left, nothing is written back and the path stays empty.
    if (c.left == "-") {
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      // The fine rows compare byte for byte, so a file without a fault is not even reformatted.
      // The rewritten one has the layout of a save: two-space indent and a final newline.
      EXPECT_EQ(test::readAll(path), c.left);
    }
    if (!c.fine) {
      EXPECT_EQ(test::readAll(path + ".corrupt"), c.file);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The file-system calls of a save, seen through a double that records them (temporary names
// shortened to "<file>.tmp") and makes one of them fail. A killed process cannot show that an
// fsync is missing or comes after the rename; the order of the calls can.

class RecordingFiles : public eng::PrefsFiles {
 public:
  std::vector<std::string> calls;
  std::string failing;  // the name of the call that fails, or empty

  // Like the other calls, it is recorded before the chosen failure is applied, so a failed attempt
  // still shows in the list. A negative descriptor stands for no lock.
  int lock(const std::string& path) override {
    calls.push_back("lock " + shortName(path));
    if (fail("lock")) return -1;
    return PrefsFiles::lock(path);
  }
  void unlock(int fd) override {
    // After a failed lock there is nothing to give back, so an "unlock" in the list always pairs
    // with a lock that was really taken.
    if (fd >= 0) calls.push_back("unlock");
    PrefsFiles::unlock(fd);
  }
  int createNew(const std::string& path) override {
    calls.push_back("createNew " + shortName(path));
    if (fail("createNew")) return -1;
    const int fd = PrefsFiles::createNew(path);
    // The later calls receive only a descriptor, so its name is remembered here. The system reuses
    // descriptor numbers, and a new file under an old number overwrites the entry.
    if (fd >= 0) names_[fd] = shortName(path);
    return fd;
  }
  bool write(int fd, std::string_view data) override {
    calls.push_back("write " + names_[fd]);
    // A chosen failure short-circuits the real call, so nothing reaches the file. sync, rename and
    // syncFolder work the same way.
    return !fail("write") && PrefsFiles::write(fd, data);
  }
  bool sync(int fd) override {
    calls.push_back("sync " + names_[fd]);
    return !fail("sync") && PrefsFiles::sync(fd);
  }
  bool close(int fd) override {
    calls.push_back("close " + names_[fd]);
    // The real close comes first, or a simulated failure would leak the descriptor. It also means
    // that the errno set by fail() is the one the caller sees.
    const bool ok = PrefsFiles::close(fd);  // closed either way, as close(2) does
    return !fail("close") && ok;
  }
  bool rename(const std::string& from, const std::string& to) override {
    calls.push_back("rename " + shortName(from) + " " + shortName(to));
    return !fail("rename") && PrefsFiles::rename(from, to);
  }
  bool syncFolder(const std::string& dir) override {
    calls.push_back("syncFolder");
    return !fail("syncFolder") && PrefsFiles::syncFolder(dir);
  }
  // Has no failure switch, so the cleanup of a temporary file after another failed call goes
  // through to the disk.
  bool remove(const std::string& path) override {
    calls.push_back("remove " + shortName(path));
    return PrefsFiles::remove(path);
  }

 private:
  // Sets errno as a real failing system call would, in case the caller builds its warning from it.
  bool fail(const char* call) {
    if (failing != call) return false;
    errno = EIO;
    return true;
  }
  // Cuts the varying end off a temporary name: in "prefs.json.tmp.999999.0" the search finds
  // ".tmp." at 10, and the first 14 characters are "prefs.json.tmp". A name without the second
  // dot, such as "prefs.json.tmp-not-ours", stays whole.
  static std::string shortName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    const auto tmp = name.find(".tmp.");
    if (tmp != std::string::npos) name = name.substr(0, tmp + 4);
    return name;
  }
  std::map<int, std::string> names_;
};

TEST(PrefsFilesTest, SaveWritesSyncsRenamesThenSyncsTheFolderUnderTheLock) {
  test::TempDir dir;
  RecordingFiles files;
  // The store is given a pointer to the recorder, which is declared first and therefore destroyed
  // after it.
  eng::Prefs p(dir.file("prefs.json"), &files);
  EXPECT_TRUE(files.calls.empty());  // reading a missing file takes no lock and writes nothing
  p.setInt("Level", 2);
  ASSERT_TRUE(p.save());
  // The data is synced before the rename, so that after a power cut the final name cannot point to
  // contents that never reached the disk. The folder is synced after it, because the rename is a
  // change to the folder. The lock spans all of it.
  EXPECT_EQ(files.calls, (std::vector<std::string>{
                             "lock prefs.json.lock",
                             "createNew prefs.json.tmp",
                             "write prefs.json.tmp",
                             "sync prefs.json.tmp",
                             "close prefs.json.tmp",
                             "rename prefs.json.tmp prefs.json",
                             "syncFolder",
                             "unlock",
                         }));
  EXPECT_EQ(eng::Prefs(dir.file("prefs.json")).getInt("Level"), 2);
}

// Each failing call: save() says so with one warning, the old file is whole, no temporary file
// is left, the lock is given back (the next save succeeds) and the browser hook is not run.
struct FailCase {
  const char* call;
  // True only for a call that comes after the rename: the save reports failure, yet readers
  // already see the new file.
  bool replaced;  // the new contents are in place all the same
};

class PrefsFilesFailTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(PrefsFilesFailTest, LeavesTheOldFileWholeAndNoTemporary) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  RecordingFiles files;
  eng::Prefs p(path, &files);
  p.setInt("Level", 1);
  // This save runs with no failure chosen and puts Level 1 on disk as the old state. The hook is
  // installed only afterwards, so it does not count this save.
  ASSERT_TRUE(p.save());
  int hooks = 0;
  p.setSavedHook([&] { ++hooks; });
  files.failing = GetParam().call;
  p.setInt("Level", 2);
  test::LogCapture log;
  EXPECT_FALSE(p.save());
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(hooks, 0);
  // This store uses the ordinary file calls and not the recorder, so the chosen failure cannot
  // disturb the check.
  EXPECT_EQ(eng::Prefs(path).getInt("Level"), GetParam().replaced ? 2 : 1);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prefs.json", "prefs.json.lock"}));
  // Being last, the unlock also comes after the removal of the temporary file, so no other process
  // can take the lock while cleanup is still going on.
  EXPECT_EQ(files.calls.back(), "unlock");
  files.failing.clear();
  p.setInt("Level", 3);
  EXPECT_TRUE(p.save());
  EXPECT_EQ(eng::Prefs(path).getInt("Level"), 3);
}

// "lock" is not in the table because a save whose lock fails goes on without it and succeeds, as
// the next test shows.
INSTANTIATE_TEST_SUITE_P(Calls, PrefsFilesFailTest,
                         ::testing::Values(FailCase{"createNew", false}, FailCase{"write", false},
                                           FailCase{"sync", false}, FailCase{"close", false},
                                           FailCase{"rename", false}, FailCase{"syncFolder", true}),
                         [](const auto& row) { return std::string(row.param.call); });

TEST(PrefsFilesTest, TemporariesOfKilledSavesGoAtTheNextLockedSaveOnly) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  test::writeAll(path + ".tmp.999999.0", "{\"Level\": 9");  // a save killed mid-write
  // Resembles a temporary name but lacks the dot after "tmp", so the cleanup must leave it alone.
  test::writeAll(dir.file("prefs.json.tmp-not-ours"), "x");
  RecordingFiles files;
  eng::Prefs p(path, &files);
  p.setInt("Level", 1);
  // Without the lock another process's save may own that file: it stays.
  files.failing = "lock";
  test::LogCapture log;
  // A lock that cannot be had is no error: the save succeeds without a warning and merely skips
  // the cleanup.
  ASSERT_TRUE(p.save());
  EXPECT_TRUE(log.warnings().empty());
  EXPECT_TRUE(std::filesystem::exists(path + ".tmp.999999.0"));
  files.failing.clear();
  files.calls.clear();
  ASSERT_TRUE(p.save());
  // The list was cleared, so entry 0 is the lock and entry 1 is this removal. Old temporaries go
  // after the lock is held and before the save creates its own.
  EXPECT_EQ(files.calls[1], "remove prefs.json.tmp");
  EXPECT_EQ(dir.entries(),
            (std::vector<std::string>{"prefs.json", "prefs.json.lock", "prefs.json.tmp-not-ours"}));
}

TEST(PrefsFilesTest, ACorruptFileIsSetAsideAndWrittenBackUnderTheLock) {
  test::TempDir dir;
  const std::string path = dir.file("prefs.json");
  test::writeAll(path, "{\"Level\": 4, \"Speed\": 0.5}");
  RecordingFiles files;
  test::LogCapture log;
  // The whole repair happens in this constructor; the test never calls save().
  eng::Prefs p(path, &files);
  ASSERT_TRUE(p.recoveredFromCorruption());
  // Guards front() and back() on the list, and asks for more than a bare lock and unlock.
  ASSERT_GE(files.calls.size(), 3u);
  EXPECT_EQ(files.calls.front(), "lock prefs.json.lock");
  EXPECT_EQ(files.calls.back(), "unlock");
  // A single lock covers both setting aside and writing back. Letting go in between would allow
  // another process to save at the free path, only for the write-back to replace it.
  EXPECT_EQ(std::count(files.calls.begin(), files.calls.end(), "lock prefs.json.lock"), 1);
  EXPECT_EQ(std::count(files.calls.begin(), files.calls.end(), "rename prefs.json.tmp prefs.json"),
            1);
  EXPECT_EQ(eng::Prefs(path).getInt("Level"), 4);
}

// ---------------------------------------------------------------------------------------------
// Where the store lives by default.

struct DefaultPathCase {
  const char* name;
  // nullopt removes the variable, while an empty string leaves it set but empty. The table needs
  // both.
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string expected;  // empty: a relative path
};

void PrintTo(const DefaultPathCase& c, std::ostream* os) {
  *os << c.name;
}

// The environment is shared by the whole process, so the fixture saves both variables before each
// case and restores them after it, even when an assertion in the test body has failed.
class PrefsDefaultPathTest : public ::testing::TestWithParam<DefaultPathCase> {
 protected:
  void SetUp() override {
    save("XDG_DATA_HOME", xdg_);
    save("HOME", home_);
  }
  void TearDown() override {
    restore("XDG_DATA_HOME", xdg_);
    restore("HOME", home_);
  }
  // Applies one variable of a case. Unsetting needs its own call, since setenv with an empty
  // string would leave the variable defined.
  static void set(const char* name, const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name, v->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  static void save(const char* name, std::optional<std::string>& slot) {
    const char* v = std::getenv(name);
    // Copies the text, because the pointer from getenv may stop being valid once the test calls
    // setenv. A variable that was not set leaves the slot empty, and restore then unsets it again.
    if (v) slot = v;
  }
  static void restore(const char* name, const std::optional<std::string>& slot) { set(name, slot); }
  std::optional<std::string> xdg_, home_;
};

TEST_P(PrefsDefaultPathTest, FollowsTheEnvironment) {
  const DefaultPathCase& c = GetParam();
  set("XDG_DATA_HOME", c.xdgDataHome);
  set("HOME", c.home);
  const std::string path = eng::Prefs::defaultPath("cashlap");
  if (c.expected.empty()) {
    // With neither variable usable, only the form is fixed: a relative path that ends in the file
    // name.
    EXPECT_NE(path.front(), '/') << path;
    EXPECT_TRUE(path.ends_with("prefs.json")) << path;
  } else {
    EXPECT_EQ(path, c.expected);
  }
}

// An empty or relative XDG_DATA_HOME counts as unset: "data/u" with HOME at "/home/u" gives the
// path under "/home/u/.local/share". If HOME is missing too, the result is relative.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsDefaultPathTest,
    ::testing::Values(
        DefaultPathCase{"XdgSet", "/data/u", "/home/u", "/data/u/cashlap/prefs.json"},
        DefaultPathCase{"XdgSetHomeUnset", "/data/u", std::nullopt, "/data/u/cashlap/prefs.json"},
        DefaultPathCase{"XdgUnset", std::nullopt, "/home/u",
                        "/home/u/.local/share/cashlap/prefs.json"},
        DefaultPathCase{"XdgEmpty", "", "/home/u", "/home/u/.local/share/cashlap/prefs.json"},
        DefaultPathCase{"XdgRelative", "data/u", "/home/u",
                        "/home/u/.local/share/cashlap/prefs.json"},
        DefaultPathCase{"NeitherSet", std::nullopt, std::nullopt, ""},
        DefaultPathCase{"XdgRelativeHomeUnset", "data/u", std::nullopt, ""}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
