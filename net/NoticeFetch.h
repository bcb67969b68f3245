// The notice fetch: the host's notice page is fetched, the notice titles are taken from its
// anchors and left in <prefix>/Temp/broad.txt for the host to read.
#pragma once

#include "job/JobContext.h"
#include "platform/Http.h"

#include <string>
#include <string_view>

namespace tw::net {

// The anchor start tag that opens each notice on the page, exactly as the page writes it.
inline constexpr std::string_view kNoticeMarker =
    R"m(<A style="COLOR: white" href="#" onclick="openWindow()">)m";
// A line holding only this closes a notice without a title.
inline constexpr std::string_view kClosingLine = "</A></FONT></TD>";
inline constexpr std::string_view kNoticeFailed =
    "네트웍이 연결되어있지 않거나 해당 공지가 없습니다.";

// The text without its HTML comments ("<!--" through the next "-->"; an unclosed one runs to
// the end of the text).
std::string RemoveHtmlComments(std::string text);

// The notice lines of a page: each the line after a marker, without comments, keeping the
// carriage return that ended it, followed by CR LF. Empty when the page has no marker.
std::string ExtractNotices(std::string_view page);

// The body as UTF-8 text, decoded by the charset that the Content-Type header or a meta tag of
// the page declares (the EUC-KR labels as CP949, its superset); UTF-8 when none is declared.
std::string DecodePage(std::string_view body, std::string_view contentType);

// The time-outs of the fetch; TABWELL_HTTP_TIMEOUT (seconds, for the whole request) shortens
// them, for tests.
platform::THttpOptions NoticeHttpOptions();

// What a fetch gives: the notice text of the page, or the failure message with the result 1
// and the technical cause of the failure.
struct TNoticeFetch {
    std::string text;
    int result = 0;
    std::string cause;
};

TNoticeFetch FetchNotices(const std::string& address, const platform::THttpOptions& options);

// <prefix>/Temp/broad.txt for the program in <prefix>/bin.
std::string NoticeFileFor(const std::string& programFolder);

// Writes the text as the notice file: the Temp folder is made when missing, the file is
// replaced as a whole (written beside it and renamed). False when it could not be written; no
// partial file is left.
bool WriteNoticeFile(const std::string& path, std::string_view text,
                     std::string* cause = nullptr);

// The notice fetch: fetches the page the parameter "address" names and leaves its notices, or
// the failure message, in the notice file. The result is that of the fetch; a file that cannot
// be written is noted, not reported.
void RunNoticeFetch(TJobContext& form, int code);

} // namespace tw::net
