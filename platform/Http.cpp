#include "platform/Http.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>

namespace tw::platform {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// The body is capped so that a hostile server cannot exhaust memory.
constexpr std::size_t kMaxBody = 64u << 20;

struct Sink {
    std::string body;
    bool tooLarge = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->body.size() + n > kMaxBody) {
        sink->tooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    sink->body.append(data, n);
    return n;
}

} // namespace

THttpResponse HttpGet(const std::string& url, const THttpOptions& options) {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw EHttpError("Cannot start an HTTP request");
    Sink sink;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // A libcurl that refuses the restriction (older than 7.85) would fetch any scheme it knows,
    // a file:// redirect included: no request then.
    if (curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
        throw EHttpError("HTTP GET " + url +
                         ": this libcurl cannot restrict the request to http and https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, options.maxRedirects);
    // Without time-outs a server that accepts and never answers would hold the host forever.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl.get());
    if (sink.tooLarge) throw EHttpError("HTTP GET " + url + ": the response is too large");
    if (rc != CURLE_OK)
        throw EHttpError("HTTP GET " + url + ": " + (error[0] ? error : curl_easy_strerror(rc)));
    // A redirect status that could not be followed (no Location) is no page either.
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw EHttpError("HTTP GET " + url + ": status " + std::to_string(status));
    THttpResponse response;
    const char* type = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.contentType = type;
    response.body = std::move(sink.body);
    return response;
}

} // namespace tw::platform
