#include "net/NoticeFetch.h"

#include "platform/Paths.h"
#include "platform/UniqueFd.h"
#include "platform/codepage.h"
#include "xls/TempFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tw::net {
namespace {

constexpr std::size_t kMaxLineChars = 9999;
// Lines without CR LF take 9999 characters each, whatever markers they hold, so a hostile page
// could make the text some hundred times its own size: the notices stop at this size.
constexpr std::size_t kMaxNoticeBytes = 4u << 20;

// Blanks and line breaks, as the page's text is trimmed: every byte up to the space.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The byte length of the first `count` characters of UTF-8 text, so that no character is cut.
std::size_t Utf8PrefixLength(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size() && n < count; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of the first "charset=" in text such as "text/html; charset=euc-kr", lower case;
// empty when there is none.
std::string CharsetIn(std::string_view text) {
    const std::string lower = Lower(text);
    for (std::size_t at = lower.find("charset"); at != std::string::npos;
         at = lower.find("charset", at + 1)) {
        std::size_t i = at + 7;
        while (i < lower.size() && IsBlank(lower[i])) ++i;
        if (i >= lower.size() || lower[i] != '=') continue;
        ++i;
        while (i < lower.size() && (IsBlank(lower[i]) || lower[i] == '"' || lower[i] == '\'')) ++i;
        std::size_t end = i;
        while (end < lower.size() && (std::isalnum(static_cast<unsigned char>(lower[end])) ||
                                      std::strchr("-_.:", lower[end])))
            ++end;
        if (end > i) return lower.substr(i, end - i);
    }
    return {};
}

// The charset that a meta tag in the head of the page declares, either form:
// <meta charset="euc-kr"> or <meta http-equiv="Content-Type" content="…; charset=euc-kr">.
std::string MetaCharset(std::string_view body) {
    const std::string head = Lower(body.substr(0, 4096));
    for (std::size_t at = head.find("<meta"); at != std::string::npos;
         at = head.find("<meta", at + 5)) {
        const std::size_t end = head.find('>', at);
        const std::string charset =
            CharsetIn(std::string_view(head).substr(at, end == std::string::npos ? end : end - at));
        if (!charset.empty()) return charset;
    }
    return {};
}

// The code page of a charset label, 0 for UTF-8 and for labels not known here. The Korean
// labels all mean CP949, as browsers read them: pages that say EUC-KR use its extensions.
int CodePageOf(const std::string& label) {
    static const std::pair<int, std::string_view> labels[] = {
        {949, "euc-kr euckr cseuckr cp949 ms949 uhc windows-949 x-windows-949 ks_c_5601-1987 "
              "ks_c_5601-1989 ksc5601 ksc_5601 csksc56011987 iso-ir-149 korean"},
        {1252, "iso-8859-1 latin1 us-ascii ascii windows-1252 cp1252"},
        {932, "shift_jis sjis windows-31j cp932"},
        {936, "gbk gb2312 cp936"},
        {950, "big5 cp950"},
        {1250, "windows-1250"},
        {1251, "windows-1251"},
        {1253, "windows-1253"},
        {1254, "windows-1254"},
        {1255, "windows-1255"},
        {1256, "windows-1256"},
        {1257, "windows-1257"},
        {1258, "windows-1258"},
    };
    if (label.empty()) return 0;
    for (const auto& [codePage, names] : labels)
        for (std::size_t at = names.find(label); at != std::string_view::npos;
             at = names.find(label, at + 1)) {
            const std::size_t end = at + label.size();
            if ((at == 0 || names[at - 1] == ' ') && (end == names.size() || names[end] == ' '))
                return codePage;
        }
    return 0;
}

// Unlinks the temporary file unless it was renamed into place.
class TPendingFile {
public:
    TPendingFile(std::string path, platform::UniqueFd fd)
        : path_(std::move(path)), fd_(std::move(fd)), slot_(xls::RegisterTempFile(path_)) {}
    ~TPendingFile() {
        fd_.Reset();
        if (!kept_) ::unlink(path_.c_str());
        xls::UnregisterTempFile(slot_);
    }
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    int Fd() const { return fd_.Get(); }
    const std::string& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    platform::UniqueFd fd_;
    int slot_;
    bool kept_ = false;
};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string RemoveHtmlComments(std::string text) {
    for (std::size_t at = text.find("<!--"); at != std::string::npos; at = text.find("<!--", at)) {
        const std::size_t close = text.find("-->", at + 4);
        text.erase(at, close == std::string::npos ? std::string::npos : close + 3 - at);
    }
    return text;
}

std::string ExtractNotices(std::string_view page) {
    std::string notices;
    for (std::size_t at = page.find(kNoticeMarker);
         at != std::string_view::npos && notices.size() < kMaxNoticeBytes;
         at = page.find(kNoticeMarker)) {
        page = TrimLeft(page.substr(at + kNoticeMarker.size()));
        const std::size_t crlf = page.find("\r\n");
        std::string line = RemoveHtmlComments(std::string(page.substr(
            0, crlf != std::string_view::npos ? crlf + 1 : Utf8PrefixLength(page, kMaxLineChars))));
        if (Trim(line) == kClosingLine) line = "\r\n";
        notices += line;
        notices += "\r\n";
    }
    return notices;
}

std::string DecodePage(std::string_view body, std::string_view contentType) {
    std::string charset;
    if (body.starts_with("\xEF\xBB\xBF")) {
        body.remove_prefix(3);
        charset = "utf-8";
    } else {
        charset = CharsetIn(contentType);
        if (charset.empty()) charset = MetaCharset(body);
    }
    const int codePage = CodePageOf(charset);
    if (codePage != 0) return codepage::CodePageToUtf8(body, codePage);
    // UTF-8, with any malformed bytes as U+FFFD: every text inside the program is valid UTF-8.
    return codepage::Utf16ToUtf8(codepage::Utf8ToUtf16(body));
}

platform::THttpOptions NoticeHttpOptions() {
    platform::THttpOptions options;
    if (const char* value = std::getenv("TABWELL_HTTP_TIMEOUT")) {
        char* end = nullptr;
        const double seconds = std::strtod(value, &end);
        if (end != value && *end == '\0' && seconds > 0 && seconds <= 3600) {
            options.timeoutMs = std::max(1L, static_cast<long>(seconds * 1000));
            options.connectTimeoutMs = std::min(options.connectTimeoutMs, options.timeoutMs);
        }
    }
    return options;
}

std::string FetchNotices(const std::string& address, const platform::THttpOptions& options,
                         int& iJobResult, std::string* cause) {
    try {
        const platform::THttpResponse page = platform::HttpGet(address, options);
        return ExtractNotices(DecodePage(page.body, page.contentType));
    } catch (const platform::EHttpError& e) {
        if (cause) *cause = e.what();
    } catch (const codepage::EConversionError& e) {
        if (cause) *cause = e.what();
    }
    iJobResult = 1;
    return std::string(kNoticeFailed);
}

std::string NoticeFileFor(const std::string& programFolder) {
    std::filesystem::path folder(programFolder);
    if (!folder.has_filename()) folder = folder.parent_path(); // "/p/bin/" as "/p/bin"
    return (folder.parent_path() / "Temp" / "broad.txt").string();
}

bool WriteNoticeFile(const std::string& path, std::string_view text) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    xls::RemoveStaleTempFiles(folder.string() + "/");

    std::string temp;
    int handle = -1;
    for (int attempt = 0; handle < 0; ++attempt) {
        temp = xls::TempNameBeside(path);
        handle = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (handle < 0 && (errno != EEXIST || attempt > 100)) return false;
        // Locked while written, so that another run's housekeeping leaves it alone; one that
        // took it before the lock removes it, and the next name is tried.
        if (handle >= 0 && !xls::LockNewTempFile(handle)) {
            ::close(handle);
            handle = -1;
            if (attempt > 100) return false;
        }
    }
    TPendingFile pending(temp, platform::UniqueFd(handle));
    if (!WriteAll(pending.Fd(), text) || ::fsync(pending.Fd()) != 0) return false;
    if (::rename(pending.Path().c_str(), path.c_str()) != 0) return false;
    pending.Keep();
    return true;
}

void Job33NoticeFetch(TJobContext& form, int) {
    std::string cause;
    const std::string text =
        FetchNotices(form.sParam2, NoticeHttpOptions(), form.iJobResult, &cause);
    // The file holds the fixed failure text; why the fetch failed is left for whoever looks.
    if (!cause.empty()) form.ui.Note(cause);
    // The main form's memo takes the text as lines, and saving it ends every line with CR LF.
    std::string Memo1 = text;
    if (!Memo1.ends_with("\r\n")) Memo1 += "\r\n";
    // The host reads the file if it is there; a place that cannot take it is not reported.
    try {
        WriteNoticeFile(NoticeFileFor(platform::ProgramFolder()), Memo1);
    } catch (const std::exception& e) {
        form.ui.Note(e.what());
    }
}

} // namespace tw::net
