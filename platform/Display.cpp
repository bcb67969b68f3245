/*
 * Turns the value of DISPLAY into a local socket name or a TCP host and port, and checks whether
 * anything accepts a connection there. ParseXDisplay builds the address from the text alone.
 * XDisplayAnswers then connects once and reports only whether that connection succeeded. A remote
 * display is tried over TCP with a poll time-out; a local one is tried under its abstract name
 * first and then its filesystem path.
 */
#include "platform/Display.h"

#include "platform/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tw::platform {
namespace {

bool ConnectLocal(const std::string& path, bool abstract) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0; // an abstract name starts with a NUL
    // The name, plus the leading NUL of an abstract name, must leave at least one byte of sun_path
    // unused; a longer path counts as not answering.
    if (path.size() + offset >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path + offset, path.data(), path.size());
    // The length covers only the bytes in use, because an abstract name is matched by its exact
    // length and trailing zero bytes would make it a different name.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) return false;
    int rc;
    // A connect interrupted by a signal is retried rather than taken as a refusal.
    do {
        rc = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), length);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool ConnectTcp(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answered = false;
    // Each resolved address is tried in turn until one answers.
    for (const addrinfo* a = found; a && !answered; a = a->ai_next) {
        const UniqueFd fd(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!fd.Valid()) continue;
        if (::connect(fd.Get(), a->ai_addr, a->ai_addrlen) == 0) {
            answered = true;
            break;
        }
        // A non-blocking connect normally reports EINPROGRESS; any other error moves on to the
        // next address.
        if (errno != EINPROGRESS) continue;
        pollfd p{fd.Get(), POLLOUT, 0};
        // Each address gets its own timeoutMs, so the whole wait can reach timeoutMs times the
        // number of addresses; a time-out or poll error skips the address.
        if (::poll(&p, 1, timeoutMs) != 1) continue;
        int error = 0;
        socklen_t size = sizeof error;
        // Being writable only means the attempt finished; SO_ERROR tells whether it succeeded.
        answered = ::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::freeaddrinfo(found);
    return answered;
}

} // namespace

std::optional<XDisplayAddress> ParseXDisplay(const std::string& display) {
    // The last colon separates the host, so "host:10.0" gives the host "host" and the display text
    // "10.0".
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string host = display.substr(0, colon);
    // A host that is a path (a launchd socket) is not a form this knows.
    if (host.find('/') != std::string::npos) return std::nullopt;
    std::size_t end = colon + 1;
    int number = 0;
    // The cap stops the number before it can overflow. For ":1234567", reading stops at 123456
    // with '7' still unread, which the next check rejects.
    while (end < display.size() && display[end] >= '0' && display[end] <= '9' && number < 100000)
        number = number * 10 + (display[end++] - '0');
    // The input is rejected when it has no digits, or when anything other than a '.' follows them;
    // the screen number after the '.' is not read.
    if (end == colon + 1 || (end < display.size() && display[end] != '.')) return std::nullopt;
    XDisplayAddress a;
    a.socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    a.local = host.empty() || host == "unix";
    if (!a.local) {
        a.host = host;
        // For "host:10.0" this gives port 6010.
        a.port = 6000 + number;
    }
    return a;
}

bool XDisplayAnswers(const XDisplayAddress& address, int timeoutMs) {
    if (!address.local) return ConnectTcp(address.host, address.port, timeoutMs);
    return ConnectLocal(address.socketPath, true) || ConnectLocal(address.socketPath, false);
}

} // namespace tw::platform
