#include "platform/Module.h"

#include "platform/Paths.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tw::platform {

std::string ModulePath(const std::string& name) {
    const std::filesystem::path bin(ProgramFolder());
    return (bin.parent_path() / "lib" / "tabwell" / ("lib" + name + ".so")).string();
}

void* ModuleSymbol(const std::string& name, const char* symbol) {
    // Handles are kept for the life of the process: objects made by a module may outlive any
    // scope here, so a module is never unloaded.
    static std::map<std::string, void*> loaded;
    // Threads that ask at once load a module once.
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    void*& handle = loaded[name];
    if (!handle) {
        const std::string path = ModulePath(name);
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* why = ::dlerror();
            throw std::runtime_error("프로그램 모듈 " + path + "을(를) 불러올 수 없습니다. (" +
                                     (why ? why : "unknown error") + ")");
        }
    }
    ::dlerror();
    void* address = ::dlsym(handle, symbol);
    if (!address)
        throw std::runtime_error("프로그램 모듈 " + ModulePath(name) + "에 " + symbol +
                                 "이(가) 없습니다. (the module is of another program or build)");
    return address;
}

} // namespace tw::platform
