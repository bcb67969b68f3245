// Whether the X display that DISPLAY names answers. Qt ends the process (abort) when its
// platform plugin cannot connect, so the Qt backend asks first and reports a display that is
// not there as an error of its own.
#pragma once

#include <optional>
#include <string>

namespace tw::platform {

// Where DISPLAY points: a local socket (its abstract name and its path) or a TCP port of a host.
struct XDisplayAddress {
    bool local = true;
    std::string host;       // the host of a TCP display
    int port = 0;           // 6000 + the display number
    std::string socketPath; // /tmp/.X11-unix/X<number>, also the abstract name of local sockets
};

// The address DISPLAY gives (":0", ":1.0", "unix:2", "host:10.0"), or nothing for a form this
// does not know (a launchd path, no number), which is then not checked.
std::optional<XDisplayAddress> ParseXDisplay(const std::string& display);

// Whether something accepts connections there; a TCP display gets `timeoutMs` to answer.
bool XDisplayAnswers(const XDisplayAddress& address, int timeoutMs = 3000);

} // namespace tw::platform
