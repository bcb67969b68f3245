// A blocking HTTP GET (libcurl).
#pragma once

#include <stdexcept>
#include <string>

namespace tw::platform {

class EHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct THttpOptions {
    long connectTimeoutMs = 10'000; // to have the connection
    long timeoutMs = 30'000;        // for the whole request, redirects included
    long maxRedirects = 5;
};

struct THttpResponse {
    std::string body;
    std::string contentType; // the Content-Type header of the last response, empty when none
};

// The page at url (http or https only). Throws EHttpError when the request fails: no network,
// unknown host, refused connection, a time-out, too many redirects, or a final status other
// than 2xx.
THttpResponse HttpGet(const std::string& url, const THttpOptions& options = {});

} // namespace tw::platform
