// Files that take their name only when complete, the temporaries on the way and their removal,
// and the user's private folder.
#include "platform/PrivateFolder.h"
#include "platform/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tw-files-test-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"})
            if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    }
    void TearDown() override {
        TNewFile::UseUnnamedFiles(true);
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) ::unsetenv(name);
        for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::set<std::string> Names(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    }
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Both ways of making the file: unnamed where the file system has such files, a registered name
// where it has not.
TEST_F(FilesTest, TheFileTakesItsNameWhenCompleteAndReplacesALinkThere) {
    for (const bool unnamed : {true, false}) {
        TNewFile::UseUnnamedFiles(unnamed);
        const fs::path victim = dir_ / "victim", target = dir_ / "target";
        Write(victim, "kept");
        fs::create_symlink(victim, target);
        {
            TNewFile file(target.string());
            file.Write("new");
            if (unnamed) {
                EXPECT_EQ(Names(dir_), (std::set<std::string>{"target", "victim"}));
            }
            file.Commit();
        }
        EXPECT_FALSE(fs::is_symlink(target)) << unnamed;
        EXPECT_EQ(Read(target), "new");
        EXPECT_EQ(Read(victim), "kept");
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666 & ~mask));
        EXPECT_EQ(Names(dir_), (std::set<std::string>{"target", "victim"}));
        fs::remove(target);
        fs::remove(victim);
    }
}

TEST_F(FilesTest, AnUnfinishedFileLeavesNothingWhetherDroppedOrStopped) {
    for (const bool unnamed : {true, false}) {
        TNewFile::UseUnnamedFiles(unnamed);
        {
            TNewFile file((dir_ / "a.xls").string());
            file.Write("half");
        }
        EXPECT_TRUE(Names(dir_).empty()) << unnamed;
        TNewFile file((dir_ / "a.xls").string());
        file.Write("half");
        // What a stop by a signal does: the handler removes whatever has a name by now.
        RemoveTempFiles();
        EXPECT_TRUE(Names(dir_).empty()) << unnamed;
    }
}

// Before a file is written, the temporaries a killed process left in its folder go; only ours:
// our name pattern, this user's, a plain file, held by nobody.
TEST_F(FilesTest, StaleTemporariesOfOursAloneAreRemoved) {
    const fs::path outside = dir_ / "outside";
    fs::create_directory(outside);
    Write(outside / "linked", "kept");
    const fs::path folder = dir_ / "out";
    fs::create_directory(folder);
    Write(folder / ".tabwell-0123456789abcdef.tmp", "left"); // removed
    Write(folder / ".tabwell-Ab12Cd", "left by job 25");     // removed
    Write(folder / ".tabwell-fedcba9876543210.tmp", "held");
    Write(folder / ".tabwell-0123.tmp", "not our pattern");
    Write(folder / "user.tmp", "the user's");
    fs::create_symlink(outside / "linked", folder / ".tabwell-1111111111111111.tmp");
    std::set<std::string> kept = {".tabwell-fedcba9876543210.tmp", ".tabwell-0123.tmp", "user.tmp",
                                  ".tabwell-1111111111111111.tmp", "new"};
    if (::geteuid() == 0) {
        Write(folder / ".tabwell-2222222222222222.tmp", "another user's");
        ASSERT_EQ(::chown((folder / ".tabwell-2222222222222222.tmp").c_str(), 65534, 65534), 0);
        kept.insert(".tabwell-2222222222222222.tmp");
    }
    const int held = ::open((folder / ".tabwell-fedcba9876543210.tmp").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    {
        TNewFile file((folder / "new").string());
        file.Commit();
    }
    ::close(held);
    EXPECT_EQ(Names(folder), kept);
    EXPECT_EQ(Read(outside / "linked"), "kept");
}

TEST_F(FilesTest, TheFolderTestLeavesTheFolderAsItWas) {
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const bool unnamed : {true, false}) {
        TNewFile::UseUnnamedFiles(unnamed);
        fs::last_write_time(dir_, before);
        EXPECT_EQ(FolderObstacle(dir_.string()), 0);
        EXPECT_TRUE(Names(dir_).empty());
        if (unnamed) {
            EXPECT_EQ(fs::last_write_time(dir_), before);
        }
        EXPECT_EQ(FolderObstacle((dir_ / "missing").string()), ENOENT);
    }
}

TEST_F(FilesTest, ThePrivateFolderIsTheUsersOwnAndNoLink) {
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    fs::create_directory(dir_ / "run");
    EXPECT_EQ(PrivateFolder("tabwell-reports"), (dir_ / "run" / "tabwell-reports").string());
    EXPECT_EQ(fs::status(dir_ / "run" / "tabwell-reports").permissions(), fs::perms(0700));

    // Without a runtime folder (or with one that is gone): the cache folder, from
    // XDG_CACHE_HOME or the home folder.
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "gone").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    EXPECT_EQ(PrivateFolder("tabwell-reports"), (dir_ / "cache" / "tabwell-reports").string());
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    const fs::path own = dir_ / "home" / ".cache" / "tabwell-reports";
    EXPECT_EQ(PrivateFolder("tabwell-reports"), own.string());

    // One of ours that others could enter is closed to them.
    fs::permissions(own, fs::perms(0777));
    PrivateFolder("tabwell-reports");
    EXPECT_EQ(fs::status(own).permissions(), fs::perms(0700));

    // A link planted under the name is refused, and what it leads to is left alone.
    fs::remove(own);
    fs::create_directory(dir_ / "planted");
    fs::permissions(dir_ / "planted", fs::perms(0755));
    fs::create_directory_symlink(dir_ / "planted", own);
    EXPECT_THROW(PrivateFolder("tabwell-reports"), std::runtime_error);
    EXPECT_EQ(fs::status(dir_ / "planted").permissions(), fs::perms(0755));
    fs::remove(own);

    if (::geteuid() == 0) { // another user's folder under the name
        fs::create_directory(own);
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        EXPECT_THROW(PrivateFolder("tabwell-reports"), std::runtime_error);
    }
}

} // namespace
} // namespace tw::platform
