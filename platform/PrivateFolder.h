// A folder of this user's own, for files that nobody else may read, replace or plant a link in
// (rendered reports): under $XDG_RUNTIME_DIR, else under the user's cache folder.
#pragma once

#include <string>

namespace tw::platform {

// The user's cache folder: $XDG_CACHE_HOME, else $HOME/.cache (HOME from the password database
// when unset). Empty when neither can be found.
std::string UserCacheFolder();

// `name` under $XDG_RUNTIME_DIR (when that is a folder of this user's), else under the user's
// cache folder: created 0700 when missing,
// and used only when it is a real folder (not a link) owned by this user; access by others is
// taken away. Throws std::runtime_error with a Korean text when it cannot be had.
std::string PrivateFolder(const std::string& name);

} // namespace tw::platform
