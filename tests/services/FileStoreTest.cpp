/*
 * Checks a settings store that keeps bools and ints under text keys in one small file. The
 * constructor reads the file, setters change memory, and flush writes everything to a temp file
 * that is then renamed into place. A damaged file is moved aside under a numbered name, while one
 * that cannot be read stays put and is merged later. Tests that touch the disk work in a scratch
 * folder, collect log lines, make named steps fail through a hook, and open a second store on the
 * same path to see what really reached the disk.
 */
#include "engine/FileStore.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using eng::FileStore;

namespace {

// Collects what a store logs. The function from fn() holds a pointer to this object, so declare
// the Logged before the store that uses it and do not move it while that store lives.
struct Logged {
    std::vector<std::string> lines;
    FileStore::LogFn fn() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
};

} // namespace

TEST(FileStore, RoundTripInTheDocumentedFormat) {
    svc::ScratchDir dir;
    std::string path = dir.path() + "/a/b/" + FileStore::kFileName; // folders made on flush
    Logged log;
    {
        FileStore s(path, log.fn());
        s.setBool("IsLocalAppLanguage", true);
        s.setInt("MyLanguageCode", 9);
        s.setInt("negative", -12);
        s.setBool("isAdColonyAdAvailable", false);
        ASSERT_TRUE(s.flush());
    }
    // Lines are sorted by the bytes of the key, capitals before small letters, and not by the
    // order of the set calls: "negative" was set before "isAdColonyAdAvailable" but comes after
    // it.
    EXPECT_EQ(svc::readText(path), "littlehabits-store 1\n"
                                   "b IsLocalAppLanguage 1\n"
                                   "i MyLanguageCode 9\n"
                                   "b isAdColonyAdAvailable 0\n"
                                   "i negative -12\n"
                                   "end\n");
    FileStore again(path, log.fn());
    EXPECT_TRUE(again.getBool("IsLocalAppLanguage"));
    EXPECT_EQ(again.getInt("MyLanguageCode"), 9);
    EXPECT_EQ(again.getInt("negative"), -12);
    // The fallback is true, so a false answer can come only from the stored 0.
    EXPECT_FALSE(again.getBool("isAdColonyAdAvailable", true));
    // Both stores share this log, so neither the writing nor the reading back may complain.
    EXPECT_TRUE(log.lines.empty());
}

TEST(FileStore, MissingKeysReadFalseAndZeroOrTheFallback) {
    svc::ScratchDir dir;
    // Opening a store whose file does not exist is no error, and the log function may be left out.
    FileStore s(dir.file("none.store"));
    EXPECT_FALSE(s.getBool("IsLocalAppLanguage"));
    EXPECT_EQ(s.getInt("MyLanguageCode"), 0);
    EXPECT_TRUE(s.getBool("x", true));
    EXPECT_EQ(s.getInt("x", 10), 10);
}

TEST(FileStore, BadKeysAreRefusedWithALogLine) {
    svc::ScratchDir dir;
    Logged log;
    FileStore s(dir.file("s.store"), log.fn());
    s.setInt("two words", 1);
    s.setBool("", true);
    EXPECT_EQ(log.lines.size(), 2u);
    // Every control byte, DEL and bytes past ASCII would break the line format or read
    // back as another key.
    const std::string bad[] = {
        "tab\there", "new\nline", "cr\r",     std::string("nul\0x", 5), "\x1f",
        "del\x7f",   "\x7f",      "high\x80", "\xc3\xa9t\xc3\xa9",      "\xff"};
    // Both setters must refuse each key with one log line apiece, so ten keys add 20 lines to the
    // 2 above. The key with a zero byte is built with an explicit length, as it would otherwise
    // end at that byte.
    for (const std::string& k : bad) {
        s.setInt(k, 7);
        s.setBool(k, true);
    }
    EXPECT_EQ(log.lines.size(), 2u + 2 * std::size(bad));
    ASSERT_TRUE(s.flush());
    // Nothing refused has slipped into memory, so the flush writes just the header and the end
    // mark.
    EXPECT_EQ(svc::readText(s.path()), "littlehabits-store 1\nend\n");
    // The printable ends are keys.
    s.setInt("!", 1);
    s.setInt("~", 2);
    // "!" is 0x21 and "~" is 0x7e, the first and last printable characters after the space. The
    // log count stays as it was, so both were accepted.
    EXPECT_EQ(log.lines.size(), 2u + 2 * std::size(bad));
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(svc::readText(s.path()), "littlehabits-store 1\ni ! 1\ni ~ 2\nend\n");
}

TEST(FileStore, AFileWithAKeyOutsidePrintableAsciiIsCorrupt) {
    // The second key is split into two literals because a hex escape takes in all hex digits that
    // follow: "\x80b" would be read as one number.
    for (const std::string key : {"a\x7f",
                                  "\x80"
                                  "b",
                                  "c\x01"}) {
        svc::ScratchDir dir;
        std::string path = dir.file(FileStore::kFileName);
        svc::writeText(path, "littlehabits-store 1\ni " + key + " 3\ni MyLanguageCode 3\nend\n");
        Logged log;
        FileStore s(path, log.fn());
        // The entry after the bad key is well formed, yet it must read as 0: one bad line makes
        // the whole file count as damaged.
        EXPECT_EQ(s.getInt("MyLanguageCode"), 0) << "read a damaged file";
        EXPECT_FALSE(log.lines.empty());
    }
}

TEST(FileStore, CorruptFileIsKeptAsideReadAsEmptyAndReplacedByTheNextFlush) {
    const std::string good =
        "littlehabits-store 1\nb IsLocalAppLanguage 1\ni MyLanguageCode 3\nend\n";
    // The end mark is what reveals a cut: dropping the last 4 characters removes just "end\n" and
    // leaves complete lines. Cutting at 30 keeps the 21 characters of the header line and "b
    // IsLocal". The later cases are a bool other than 0 or 1, a number too big for a 32-bit int, a
    // key given twice and an entry after the end mark.
    const std::string cases[] = {
        "garbage \x01\x02\xff not a store",
        good.substr(0, good.size() - 4), // cut short before "end"
        good.substr(0, 30),              // cut in the middle of a line
        "littlehabits-store 2\nend\n",   // wrong header
        "littlehabits-store 1\nb k 2\nend\n",
        "littlehabits-store 1\ni k 99999999999\nend\n",
        "littlehabits-store 1\ni k 1\ni k 2\nend\n",
        "littlehabits-store 1\nend\nb k 1\n",
        "",
    };
    for (const auto& text : cases) {
        svc::ScratchDir dir;
        std::string path = dir.file(FileStore::kFileName);
        svc::writeText(path, text);
        Logged log;
        FileStore s(path, log.fn());
        // The line is logged by the constructor, before any value is asked for. ASSERT protects
        // the index on the next line.
        ASSERT_EQ(log.lines.size(), 1u) << text;
        EXPECT_NE(log.lines[0].find("corrupt"), std::string::npos) << log.lines[0];
        EXPECT_FALSE(s.getBool("IsLocalAppLanguage"));
        EXPECT_EQ(s.getInt("MyLanguageCode"), 0);
        // The damaged bytes survive unchanged under the new name, and the old name is free, so the
        // next flush has nothing damaged to replace.
        EXPECT_EQ(svc::readText(path + ".corrupt-1"), text);
        EXPECT_FALSE(std::filesystem::exists(path));

        s.setInt("MyLanguageCode", 5);
        ASSERT_TRUE(s.flush());
        Logged log2;
        FileStore again(path, log2.fn());
        // A clean reopening shows that the flush wrote a complete, valid file.
        EXPECT_TRUE(log2.lines.empty());
        EXPECT_EQ(again.getInt("MyLanguageCode"), 5);
    }
}

TEST(FileStore, SecondCorruptionGetsTheNextNumber) {
    svc::ScratchDir dir;
    std::string path = dir.file(FileStore::kFileName);
    svc::writeText(path, "junk one");
    { FileStore s(path); }
    // Opening the store is enough to move the first damaged file away; no flush is needed. The
    // second one finds .corrupt-1 taken and must not replace it.
    svc::writeText(path, "junk two");
    { FileStore s(path); }
    EXPECT_EQ(svc::readText(path + ".corrupt-1"), "junk one");
    EXPECT_EQ(svc::readText(path + ".corrupt-2"), "junk two");
}

TEST(FileStore, FlushStoppedBeforeTheRenameLeavesThePreviousValues) {
    svc::ScratchDir dir;
    std::string path = dir.file(FileStore::kFileName);
    {
        FileStore s(path);
        s.setInt("MyLanguageCode", 1);
        s.setBool("IsLocalAppLanguage", true);
        ASSERT_TRUE(s.flush());
        s.setInt("MyLanguageCode", 2);
        s.setBool("IsLocalAppLanguage", false);
        // From here flush stops with the temp file written but not yet renamed, so the real file
        // still holds the values of the first flush.
        s.setCrashBeforeRename(true);
        EXPECT_FALSE(s.flush());
    }
    Logged log;
    FileStore after(path, log.fn());
    // A new store opens without complaint: a leftover temp file is neither read nor taken for
    // damage.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(after.getInt("MyLanguageCode"), 1);
    EXPECT_TRUE(after.getBool("IsLocalAppLanguage"));
    // The leftover temp file does not disturb the next flush.
    after.setInt("MyLanguageCode", 7);
    ASSERT_TRUE(after.flush());
    // Read through a fresh store, so the 7 comes from the disk and not from the memory of the one
    // that set it.
    EXPECT_EQ(FileStore(path).getInt("MyLanguageCode"), 7);
}

TEST(FileStore, FlushIntoAnUnwritablePlaceFailsWithALogLine) {
    svc::ScratchDir dir;
    svc::writeText(dir.file("file"), "x");
    Logged log;
    // "file" is a regular file, so the folder "sub" cannot be made beneath it.
    FileStore s(dir.file("file") + "/sub/settings.store",
                log.fn()); // a file where a folder should be
    s.setInt("k", 1);
    EXPECT_FALSE(s.flush());
    // back() on an empty vector is undefined, so stop here if nothing was logged. Looking at the
    // last line leaves room for earlier ones from opening the store.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("flush failed"), std::string::npos);
    EXPECT_EQ(s.getInt("k"), 1); // nothing lost in memory
}

TEST(FileStore, DataDirPrefersOverrideThenEnvironment) {
    struct Env {
        const char* name;
        std::string saved;
        bool had;
    } env[] = {{"HABITS_DATA_DIR", {}, false}, {"XDG_DATA_HOME", {}, false}, {"HOME", {}, false}};
    // The value is copied because a later setenv may invalidate the pointer getenv returned. The
    // flag tells a variable that was unset from one set to nothing, so each can be put back as it
    // was.
    for (auto& e : env)
        if (const char* v = std::getenv(e.name)) e.saved = v, e.had = true;

    ::setenv("HABITS_DATA_DIR", "/d/habits", 1);
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    ::setenv("HOME", "/home/kid", 1);
    // All three variables are set at first and then removed one by one, so each answer shows which
    // source comes next. The override and HABITS_DATA_DIR are taken as they are.
    EXPECT_EQ(FileStore::dataDir("/over"), "/over");
    EXPECT_EQ(FileStore::dataDir(), "/d/habits");
    ::unsetenv("HABITS_DATA_DIR");
    // XDG_DATA_HOME is shared between programs, so the store's own folder name is added to it;
    // HOME also gets .local/share before that name.
    EXPECT_EQ(FileStore::dataDir(), "/x/data/little-habits");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileStore::dataDir(), "/home/kid/.local/share/little-habits");

    // The environment belongs to the whole process and would leak into later tests. The checks
    // above use EXPECT, which does not return early, so this loop is reached even when one fails.
    for (auto& e : env) {
        if (e.had)
            ::setenv(e.name, e.saved.c_str(), 1);
        else
            ::unsetenv(e.name);
    }
}

TEST(FileStore, ALinkInTheTempFilesPlaceIsSetAsideNeverWrittenThrough) {
    struct Case {
        const char* name;
        bool targetExists;
    } cases[] = {{"link to a file", true}, {"dangling link", false}};
    for (const auto& c : cases) {
        svc::ScratchDir dir;
        std::string path = dir.file(FileStore::kFileName);
        std::string victim = dir.file("victim");
        if (c.targetExists) svc::writeText(victim, "precious");
        // The link sits at the very name flush uses for its temp file. Opening that name in the
        // plain way would overwrite the target or, with a dangling link, create it.
        std::filesystem::create_symlink(victim, path + ".tmp");
        Logged log;
        FileStore s(path, log.fn());
        s.setInt("MyLanguageCode", 3);
        ASSERT_TRUE(s.flush()) << c.name;
        if (c.targetExists)
            EXPECT_EQ(svc::readText(victim), "precious") << c.name;
        else
            EXPECT_FALSE(std::filesystem::exists(victim)) << c.name;
        // symlink_status does not follow links, so this fails if the link itself had been renamed
        // into the store's place.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)))
            << c.name;
        EXPECT_EQ(FileStore(path).getInt("MyLanguageCode"), 3) << c.name;
        // The link is moved, not deleted, and its new name comes from the store's path without the
        // .tmp.
        EXPECT_TRUE(std::filesystem::is_symlink(path + ".corrupt-1")) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find("a link"), std::string::npos) << log.lines[0];
    }
}

TEST(FileStore, AFailingStepLeavesTheOldValuesUntilTheFileIsInPlace) {
    struct Case {
        const char* step;
        bool written; // the flush reports the values written
    } cases[] = {{"open-temp", false}, {"write", false},  {"fsync", false},
                 {"close", false},     {"rename", false}, {"open-folder", true},
                 {"sync-folder", true}};
    for (const auto& c : cases) {
        svc::ScratchDir dir;
        std::string path = dir.file(FileStore::kFileName);
        Logged log;
        FileStore s(path, log.fn());
        s.setInt("MyLanguageCode", 1);
        ASSERT_TRUE(s.flush());
        s.setInt("MyLanguageCode", 2);
        std::string step = c.step;
        // The hook gets the name of each step and makes that step fail by returning true. It is
        // set after the first flush, so the value 1 is safely on disk before anything breaks.
        s.setFaultForTesting([&step](const char* at) { return step == at; });
        // Up to and including the rename, a failure leaves the old file in force and flush returns
        // false. After the rename the new values are already in place, so trouble with the folder
        // is logged but flush still returns true.
        EXPECT_EQ(s.flush(), c.written) << c.step;
        ASSERT_EQ(log.lines.size(), 1u) << c.step;
        EXPECT_NE(log.lines[0].find(c.written ? "written, but" : "flush failed"), std::string::npos)
            << log.lines[0];
        EXPECT_EQ(FileStore(path).getInt("MyLanguageCode"), c.written ? 2 : 1) << c.step;
        // A failed flush clears away its temp file, unlike one stopped by setCrashBeforeRename.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << c.step;
    }
}

// A read error is not damage: the intact file is neither set aside nor written over; the
// changes wait in memory and the flush after the file can be read again writes them over
// the file's own keys.
TEST(FileStore, AFileThatCannotBeReadIsKeptAndWrittenOnceItCanBe) {
    const std::string good =
        "littlehabits-store 1\nb IsLocalAppLanguage 1\ni MyLanguageCode 3\nend\n";
    for (const char* step : {"stat", "open", "read"}) {
        svc::ScratchDir dir;
        std::string path = dir.file(FileStore::kFileName);
        svc::writeText(path, good);
        // The hook captures this flag by reference, so clearing it later makes the file readable
        // for the same store. It is declared before the store because the store keeps the hook.
        bool broken = true;
        Logged log;
        // The hook goes in through the constructor because that is where the file is first read;
        // setting it afterwards would be too late.
        FileStore s(path, log.fn(),
                    [&](const char* at) { return broken && std::string(at) == step; });
        EXPECT_TRUE(s.unread()) << step;
        ASSERT_EQ(log.lines.size(), 1u) << step;
        EXPECT_NE(log.lines[0].find("left as it is"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("Input/output error"), std::string::npos) << log.lines[0];
        s.setBool("isAdColonyAdAvailable", true);
        // flush fails although the hook breaks only reading: writing without knowing the file's
        // keys would lose them.
        EXPECT_FALSE(s.flush()) << step;
        EXPECT_NE(log.lines.back().find("not written over"), std::string::npos) << log.lines.back();
        EXPECT_EQ(svc::readText(path), good) << step;
        EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1")) << step;
        EXPECT_TRUE(s.getBool("isAdColonyAdAvailable")) << step;

        broken = false;
        s.setInt("MyLanguageCode", 5);
        ASSERT_TRUE(s.flush()) << step;
        EXPECT_FALSE(s.unread());
        // The merge in numbers: the bool comes from the file, the 5 set in memory wins over the
        // file's 3, and the key set while the file was unreadable is added.
        EXPECT_EQ(svc::readText(path), "littlehabits-store 1\n"
                                       "b IsLocalAppLanguage 1\n"
                                       "i MyLanguageCode 5\n"
                                       "b isAdColonyAdAvailable 1\n"
                                       "end\n")
            << step;
    }
}

TEST(FileStore, AFileOverTheSizeCapIsSetAsideUnread) {
    svc::ScratchDir dir;
    std::string path = dir.file(FileStore::kFileName);
    std::string big = "littlehabits-store 1\n";
    // Adds well-formed entries with distinct keys until the text passes the cap, so its size is
    // the one reason to refuse it.
    for (int i = 0; big.size() <= FileStore::kMaxFileBytes; ++i)
        big += "i k" + std::to_string(i) + " 1\n";
    big += "end\n";
    svc::writeText(path, big);
    Logged log;
    FileStore s(path, log.fn());
    // k0 was stored as 1, so 0 shows that nothing was taken from the file.
    EXPECT_EQ(s.getInt("k0"), 0);
    ASSERT_EQ(log.lines.size(), 1u);
    // The limit is spelled out in the message, so a change to kMaxFileBytes must be followed here.
    EXPECT_NE(log.lines[0].find("larger than 65536 bytes"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt-1"));
}

// Settings kept elsewhere through a link: read through it, written through it (the temp
// file beside the target), the link left in place; a damaged target is set aside beside
// itself, the link kept.
TEST(FileStore, AStoreThatIsALinkIsWrittenThroughIt) {
    for (bool relative : {false, true}) {
        svc::ScratchDir dir;
        std::filesystem::create_directories(dir.file("elsewhere"));
        std::string path = dir.file(FileStore::kFileName);
        std::string real = dir.file("elsewhere/real.store");
        svc::writeText(real, "littlehabits-store 1\ni MyLanguageCode 3\nend\n");
        // A relative target counts from the folder that holds the link, not from the working
        // directory, so the store must resolve it that way.
        std::filesystem::create_symlink(relative ? "elsewhere/real.store" : real, path);
        Logged log;
        {
            FileStore s(path, log.fn());
            EXPECT_EQ(s.getInt("MyLanguageCode"), 3);
            s.setInt("MyLanguageCode", 4);
            ASSERT_TRUE(s.flush());
        }
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_EQ(svc::readText(real), "littlehabits-store 1\ni MyLanguageCode 4\nend\n");
        // No temp file may remain beside the link or beside the target.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(real + ".tmp"));

        svc::writeText(real, "junk");
        FileStore s(path, log.fn());
        EXPECT_EQ(s.getInt("MyLanguageCode"), 0);
        // The set-aside name is built from the target's path, so the damaged bytes stay in the
        // folder they were in.
        EXPECT_EQ(svc::readText(real + ".corrupt-1"), "junk");
        s.setInt("MyLanguageCode", 6);
        ASSERT_TRUE(s.flush());
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_EQ(FileStore(real).getInt("MyLanguageCode"), 6);
        // The log serves both stores opened on the link, so one line in all means that just the
        // damage was reported.
        ASSERT_EQ(log.lines.size(), 1u);
    }
}
