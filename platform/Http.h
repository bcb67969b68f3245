// A blocking HTTP GET (libcurl).
#pragma once

#include <stdexcept>
#include <string>

namespace tw::platform {

class EHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body of the page at url. Throws EHttpError when the request fails: no network, unknown
// host, refused connection, time-out, or an HTTP error status (400 and above).
std::string HttpGet(const std::string& url, long timeoutSeconds = 30);

} // namespace tw::platform
