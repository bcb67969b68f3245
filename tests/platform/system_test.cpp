// The instance lock, the settings store, the data folder and the HTTP client.
#include "platform/Display.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

// The test defines curl_easy_setopt itself (below), so the checking macro must not replace it.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
int ChildTriesLock() {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 2;
        try {
            code = SingleInstance("Tabwell.exe").AnotherInstance() ? 1 : 0;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The message of the runtime_error a call throws; empty when it throws none.
std::string LockError(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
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

    // A failure names the lock and its cause in Korean.
    const fs::path missing = dir_ / "missing";
    SetEnv("XDG_RUNTIME_DIR", missing.string());
    EXPECT_EQ(LockError([] { SingleInstance(); }),
              "실행 잠금 파일을 열 수 없습니다: " + (missing / "Tabwell.exe.lock").string() +
                  "\r폴더가 없습니다. (" + std::strerror(ENOENT) + ")");
}

// Without a runtime folder the lock is in the user's cache folder, where no other user can
// create the name first (as anyone can in /tmp).
TEST_F(SystemTest, WithoutARuntimeFolderTheLockIsInTheUsersCacheFolder) {
    const fs::path cache = dir_ / "cache", home = dir_ / "home";
    SetEnv("XDG_RUNTIME_DIR", "");
    SetEnv("XDG_CACHE_HOME", cache.string());
    SetEnv("HOME", home.string());
    const std::string lock = (cache / "tabwell" / "Tabwell.exe.lock").string();
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe"), lock);
    SetEnv("XDG_CACHE_HOME", "relative/cache"); // not a place: the default is taken
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe"),
              (home / ".cache" / "tabwell" / "Tabwell.exe.lock").string());
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(SingleInstance::LockPath("Tabwell.exe"),
              (home / ".cache" / "tabwell" / "Tabwell.exe.lock").string());

    // Taken: the missing folders are made private to the user.
    SetEnv("XDG_CACHE_HOME", cache.string());
    {
        SingleInstance first;
        EXPECT_FALSE(first.AnotherInstance());
        for (const fs::path& folder : {cache, cache / "tabwell"}) {
            struct stat st {};
            ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
            EXPECT_EQ(st.st_uid, geteuid()) << folder;
        }
        EXPECT_TRUE(fs::exists(lock));
        EXPECT_EQ(ChildTriesLock(), 1);
    }
    EXPECT_EQ(ChildTriesLock(), 0); // the folder is there now and is used again
    EXPECT_FALSE(fs::exists(dir_ / "home"));
}

// A lock folder that is not the user's own is refused, never used, and said so in Korean.
TEST_F(SystemTest, LockFolderThatIsNotPrivateIsRefused) {
    SetEnv("XDG_RUNTIME_DIR", "");
    const fs::path cache = dir_ / "cache", folder = cache / "tabwell";
    SetEnv("XDG_CACHE_HOME", cache.string());
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directory(elsewhere);
    fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string message;
        bool needsRoot = false; // giving a folder to another user
    };
    const std::string notPrivate =
        "실행 잠금 폴더가 이 사용자만 쓰는 폴더가 아닙니다: " + folder.string() + "\r소유자 ";
    const std::string cannotOpen = "실행 잠금 폴더를 열 수 없습니다: " + folder.string() +
                                   "\r링크나 파일이 아니라 이 사용자의 폴더여야 합니다. (";
    const Case cases[] = {
        {"owned by another user",
         [](const fs::path& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chown(p.c_str(), geteuid() + 4242, getegid()), 0);
         },
         notPrivate + std::to_string(geteuid() + 4242) + ", 권한 0700", true},
        {"open to everybody",
         [](const fs::path& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chmod(p.c_str(), 0777), 0);
         },
         notPrivate + std::to_string(geteuid()) + ", 권한 0777"},
        {"open to the group",
         [](const fs::path& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chmod(p.c_str(), 0750), 0);
         },
         notPrivate + std::to_string(geteuid()) + ", 권한 0750"},
        {"a symlink to a private folder",
         [&](const fs::path& p) { fs::create_directory_symlink(elsewhere, p); }, cannotOpen},
        {"a file", [](const fs::path& p) { std::ofstream(p.string()) << "x"; }, cannotOpen},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && geteuid() != 0) continue;
        fs::remove_all(cache);
        fs::create_directory(cache);
        c.make(folder);
        const std::string error = LockError([] { SingleInstance instance("Tabwell.exe"); });
        EXPECT_TRUE(error.starts_with(c.message)) << c.what << ": " << error;
        EXPECT_FALSE(fs::exists(folder / "Tabwell.exe.lock")) << c.what;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
    }
}

// A program the running instance starts must not keep the lock once the instance ends.
TEST_F(SystemTest, InstanceLockIsNotInheritedByAProgramItStarts) {
    SetEnv("XDG_CACHE_HOME", (dir_ / "cache").string());
    for (const bool runtime : {true, false}) {
        SetEnv("XDG_RUNTIME_DIR", runtime ? dir_.string() : "");
        pid_t child = -1;
        {
            SingleInstance instance("Tabwell.exe");
            ASSERT_FALSE(instance.AnotherInstance());
            char sleep[] = "sleep";
            char seconds[] = "30";
            char* argv[] = {sleep, seconds, nullptr};
            ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
        }
        const int afterwards = ChildTriesLock();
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

// The option that the libcurl under the test refuses, as a libcurl too old to know it does;
// 0: none.
std::atomic<int> g_refusedOption{0};

} // namespace

// Every setopt of the program passes through here on its way to libcurl.
extern "C" CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...) {
    using TSetopt = CURLcode (*)(CURL*, CURLoption, ...);
    static const auto real = reinterpret_cast<TSetopt>(dlsym(RTLD_NEXT, "curl_easy_setopt"));
    if (option == g_refusedOption.load()) return CURLE_UNKNOWN_OPTION;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = real(curl, option, va_arg(args, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        rc = real(curl, option, va_arg(args, curl_off_t));
    else
        rc = real(curl, option, va_arg(args, void*));
    va_end(args);
    return rc;
}

// A libcurl that does not take the restriction to http and https must not be used without it.
TEST(Http, ARestrictionLibcurlRefusesIsNoRequest) {
    for (const CURLoption option : {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR}) {
        OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
        g_refusedOption = option;
        EXPECT_THROW(HttpGet(server.Url()), EHttpError) << option;
        g_refusedOption = 0;
        EXPECT_EQ(HttpGet(server.Url()).body, "ok"); // the one request the server waits for
    }
}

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

namespace tw::platform {
namespace {

// DISPLAY as X clients read it; forms this does not know are left to Qt.
TEST(XDisplay, WhereDisplayPoints) {
    const struct {
        const char* display;
        bool known, local;
        const char* host;
        int port;
        const char* socket;
    } cases[] = {
        {":0", true, true, "", 0, "/tmp/.X11-unix/X0"},
        {":12.1", true, true, "", 0, "/tmp/.X11-unix/X12"},
        {"unix:3", true, true, "", 0, "/tmp/.X11-unix/X3"},
        {"localhost:10.0", true, false, "localhost", 6010, "/tmp/.X11-unix/X10"},
        {"[::1]:1", true, false, "[::1]", 6001, "/tmp/.X11-unix/X1"},
        {"/private/tmp/launch-x/org.xquartz:0", false, false, "", 0, ""},
        {"", false, false, "", 0, ""},
        {":", false, false, "", 0, ""},
        {":x", false, false, "", 0, ""},
        {":1x", false, false, "", 0, ""},
        {"host", false, false, "", 0, ""},
    };
    for (const auto& c : cases) {
        const auto a = ParseXDisplay(c.display);
        ASSERT_EQ(a.has_value(), c.known) << c.display;
        if (!a) continue;
        EXPECT_EQ(a->local, c.local) << c.display;
        EXPECT_EQ(a->host, c.host) << c.display;
        EXPECT_EQ(a->port, c.port) << c.display;
        EXPECT_EQ(a->socketPath, c.socket) << c.display;
    }
}

// A display answers while something listens on its abstract socket (as Xvfb and Xwayland do),
// and not once it has gone; a TCP display answers while its port listens.
TEST(XDisplay, AnswersOnlyWhileListened) {
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(70000 + ::getpid() % 20000);
    const auto address = ParseXDisplay(":" + name.substr(name.rfind('X') + 1));
    ASSERT_TRUE(address);
    EXPECT_FALSE(XDisplayAnswers(*address));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path + 1, name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length), 0) << errno;
        ASSERT_EQ(::listen(fd, 4), 0);
        EXPECT_TRUE(XDisplayAnswers(*address));
        ::close(fd);
    }
    EXPECT_FALSE(XDisplayAnswers(*address));

    const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(tcp, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int display = 900; display < 1000; ++display) {
        in.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
        if (::bind(tcp, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) continue;
        ASSERT_EQ(::listen(tcp, 4), 0);
        const auto remote = ParseXDisplay("127.0.0.1:" + std::to_string(display));
        ASSERT_TRUE(remote);
        EXPECT_TRUE(XDisplayAnswers(*remote, 2000));
        ::close(tcp);
        EXPECT_FALSE(XDisplayAnswers(*remote, 2000));
        return;
    }
    ::close(tcp);
    GTEST_SKIP() << "no free TCP port for a display";
}

} // namespace
} // namespace tw::platform
