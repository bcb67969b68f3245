#include "net/NoticeFetch.h"

#include "platform/Paths.h"
#include "platform/TempFiles.h"
#include "platform/UniqueFd.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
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

TNoticeFetch FetchNotices(const std::string& address, const platform::THttpOptions& options) {
    try {
        const platform::THttpResponse page = platform::HttpGet(address, options);
        return {ExtractNotices(DecodePage(page.body, page.contentType)), 0, {}};
    } catch (const platform::EHttpError& e) {
        return {std::string(kNoticeFailed), 1, e.what()};
    } catch (const codepage::EConversionError& e) {
        return {std::string(kNoticeFailed), 1, e.what()};
    }
}

std::string NoticeFileFor(const std::string& programFolder) {
    std::filesystem::path folder(programFolder);
    if (!folder.has_filename()) folder = folder.parent_path(); // "/p/bin/" as "/p/bin"
    return (folder.parent_path() / "Temp" / "broad.txt").string();
}

bool WriteNoticeFile(const std::string& path, std::string_view text, std::string* cause) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (cause) *cause = folder.string() + ": " + ec.message();
        return false;
    }
    // Written in full under no name, then named in one step: a stop leaves nothing behind.
    try {
        platform::TNewFile file(path);
        file.Write(text);
        file.Commit();
    } catch (const std::system_error& e) {
        if (cause) *cause = e.what();
        return false;
    }
    return true;
}

void RunNoticeFetch(TJobContext& form, int) {
    const TNoticeFetch fetch = FetchNotices(form.params.Text("address"), NoticeHttpOptions());
    if (fetch.result != 0) form.iJobResult = fetch.result;
    // The file holds the fixed failure text; why the fetch failed is left for whoever looks.
    if (!fetch.cause.empty()) form.ui.Note(fetch.cause);
    // The main form's memo takes the text as lines, and saving it ends every line with CR LF.
    std::string Memo1 = fetch.text;
    if (!Memo1.ends_with("\r\n")) Memo1 += "\r\n";
    // The host reads the file if it is there; a place that cannot take it is not reported.
    try {
        std::string why;
        if (!WriteNoticeFile(NoticeFileFor(platform::ProgramFolder()), Memo1, &why))
            form.ui.Note(why);
    } catch (const std::exception& e) {
        form.ui.Note(e.what());
    }
}

} // namespace tw::net
