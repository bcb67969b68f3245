// The instance lock, the settings store, the data folder and the HTTP client.
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tw::platform;

namespace {

// A private temporary folder, and environment variables restored afterwards.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tw-system-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(dir_);
    }
    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Exit code of a child process that tries to take the lock: 1 when another instance holds it.
int ChildTriesLock(const std::string& shared = "/tmp") {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 2;
        try {
            code = SingleInstance("Tabwell.exe", shared).AnotherInstance() ? 1 : 0;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(SystemTest, InstanceLockExcludesASecondProcessUntilReleased) {
    SetEnv("XDG_RUNTIME_DIR", dir_.string());
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe"), (dir_ / "Tabwell.exe.lock").string());
    {
        SingleInstance first;
        EXPECT_FALSE(first.AnotherInstance());
        EXPECT_TRUE(fs::exists(dir_ / "Tabwell.exe.lock"));
        EXPECT_EQ(ChildTriesLock(), 1);
    }
    EXPECT_EQ(ChildTriesLock(), 0);

    SetEnv("XDG_RUNTIME_DIR", (dir_ / "missing").string());
    EXPECT_THROW(SingleInstance(), std::runtime_error);
}

TEST_F(SystemTest, WithoutARuntimeFolderTheLockIsInAFolderOfTheUsersOwn) {
    const fs::path own = dir_ / ("tabwell-" + std::to_string(geteuid()));
    const std::string lock = (own / "Tabwell.exe.lock").string();
    SetEnv("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe", dir_.string()), lock);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe", dir_.string()), lock);
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe"),
              "/tmp/tabwell-" + std::to_string(geteuid()) + "/Tabwell.exe.lock");

    SetEnv("XDG_RUNTIME_DIR", ""); // empty: as if unset
    {
        SingleInstance first("Tabwell.exe", dir_.string());
        EXPECT_FALSE(first.AnotherInstance());
        struct stat st {};
        ASSERT_EQ(lstat(own.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_TRUE(fs::exists(lock));
        EXPECT_EQ(ChildTriesLock(dir_.string()), 1);
    }
    EXPECT_EQ(ChildTriesLock(dir_.string()), 0); // the folder is there now and is used again
}

// Another user may create the name first; such a folder is refused, never used.
TEST_F(SystemTest, UserFolderThatIsNotPrivateIsRefused) {
    SetEnv("XDG_RUNTIME_DIR", "");
    const std::string name = "tabwell-" + std::to_string(geteuid());
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* message;
        bool needsRoot = false; // giving a folder to another user
    };
    const Case cases[] = {
        {"owned by another user",
         [](const fs::path& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chown(p.c_str(), geteuid() + 4242, getegid()), 0);
         },
         "not private to this user (owner ", true},
        {"open to everybody",
         [](const fs::path& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chmod(p.c_str(), 0777), 0);
         },
         "mode 0777"},
        {"open to the group",
         [](const fs::path& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chmod(p.c_str(), 0750), 0);
         },
         "mode 0750"},
        {"a symlink to a private folder",
         [&](const fs::path& p) { fs::create_directory_symlink(elsewhere, p); },
         "Cannot open the folder"},
        {"a file", [](const fs::path& p) { std::ofstream(p.string()) << "x"; },
         "Cannot open the folder"},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0) continue;
        const fs::path shared = dir_ / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        c.make(shared / name);
        try {
            SingleInstance instance("Tabwell.exe", shared.string());
            ADD_FAILURE() << c.what << ": taken";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find((shared / name).string()), std::string::npos)
                << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
        EXPECT_FALSE(fs::exists(shared / name / "Tabwell.exe.lock")) << c.what;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
    }
}

// A program the running instance starts must not keep the lock once the instance ends.
TEST_F(SystemTest, InstanceLockIsNotInheritedByAProgramItStarts) {
    for (const bool runtime : {true, false}) {
        SetEnv("XDG_RUNTIME_DIR", runtime ? dir_.string() : "");
        pid_t child = -1;
        {
            SingleInstance instance("Tabwell.exe", dir_.string());
            ASSERT_FALSE(instance.AnotherInstance());
            char sleep[] = "sleep";
            char seconds[] = "30";
            char* argv[] = {sleep, seconds, nullptr};
            ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
        }
        const int afterwards = ChildTriesLock(dir_.string());
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        EXPECT_EQ(afterwards, 0) << (runtime ? "runtime folder" : "user's folder");
    }
}

TEST_F(SystemTest, SettingsStoreRoundTrip) {
    SetEnv("XDG_CONFIG_HOME", dir_.string());
    const fs::path file = dir_ / "My Company" / "My Program.conf";
    EXPECT_EQ(SettingsFilePath(), file.string());
    EXPECT_EQ(ReadCompanyReg(), "");
    EXPECT_FALSE(fs::exists(file)); // reading creates nothing

    WriteCompanyReg("123-45-67890 (주)한빛");
    EXPECT_EQ(ReadCompanyReg(), "123-45-67890 (주)한빛");
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[Settings]"), std::string::npos) << text;
    EXPECT_NE(text.find("CompanyReg="), std::string::npos) << text;

    // A second program (or the host) may write the file by hand.
    std::ofstream(file) << "[Settings]\nCompanyReg=999-88-77777\n";
    EXPECT_EQ(ReadCompanyReg(), "999-88-77777");

    SetEnv("XDG_CONFIG_HOME", (dir_ / "other").string());
    EXPECT_EQ(ReadCompanyReg(), "");

    fs::create_directories(dir_ / "ro");
    std::ofstream(dir_ / "ro" / "My Company"); // a file where the folder should be
    SetEnv("XDG_CONFIG_HOME", (dir_ / "ro").string());
    EXPECT_THROW(WriteCompanyReg("1"), std::runtime_error);
}

TEST_F(SystemTest, DataFolderIsBesideTheProgramFolder) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(ProgramFolder(), program.parent_path().string());
    EXPECT_EQ(DataFolder(), (program.parent_path().parent_path() / "data").string());
    EXPECT_EQ(DataFolderFor("/opt/tabwell/bin"), "/opt/tabwell/data");
    EXPECT_EQ(DataFolderFor("/opt/tabwell/bin/"), "/opt/tabwell/data");
}

TEST_F(SystemTest, UserPathsAreTakenFromTheStartFolder) {
    struct Restore {
        fs::path folder = fs::current_path();
        ~Restore() { SetStartFolder(folder.string()); }
    } restore;
    SetStartFolder("/home/u/work");
    EXPECT_EQ(StartFolder(), "/home/u/work");
    const std::pair<const char*, const char*> cases[] = {
        {"ans", "/home/u/work/ans"},
        {"./out/", "/home/u/work/out/"},
        {"../bids/bid.db", "/home/u/bids/bid.db"},
        {"/abs/./x", "/abs/x"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(FromStartFolder(given), expected) << given;
    // A start folder that could not be read leaves relative paths as they are, rather than
    // taking them from whatever folder is current later.
    SetStartFolder("");
    EXPECT_EQ(FromStartFolder("a/b"), "a/b");
}

namespace {

// A one-shot HTTP server on the loopback interface that answers one request with `response`.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 1);
        thread_ = std::thread([this] {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            (void)!write(client, response_.data(), response_.size());
            close(client);
        });
    }
    ~OneShotServer() {
        thread_.join();
        close(fd_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/notice"; }

private:
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(Http, GetReturnsTheBodyAndFailsOnErrors) {
    {
        const std::string body = "<A>공지</A>\r\n";
        OneShotServer server("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body);
        const THttpResponse got = HttpGet(server.Url());
        EXPECT_EQ(got.body, body);
        EXPECT_EQ(got.contentType, "text/html; charset=utf-8");
    }
    // An error status, and a redirect that names no place to go: neither is the page.
    for (const char* head : {"HTTP/1.0 404 Not Found", "HTTP/1.0 302 Found"}) {
        OneShotServer server(std::string(head) + "\r\nContent-Length: 0\r\n\r\n");
        EXPECT_THROW(HttpGet(server.Url()), EHttpError) << head;
    }
    // Nothing listens on a port that was just released.
    std::string refused;
    {
        OneShotServer server("HTTP/1.0 200 OK\r\n\r\n");
        refused = server.Url();
        EXPECT_NO_THROW(HttpGet(refused));
    }
    EXPECT_THROW(HttpGet(refused), EHttpError);
    EXPECT_THROW(HttpGet("file:///etc/passwd"), EHttpError);
}
