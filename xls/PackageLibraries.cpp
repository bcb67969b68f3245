/*
 * Loads libzip and expat at run time with dlopen and fills the function tables declared in
 * PackageLibraries.h from the libraries' symbols. Each table is a function-local static built by a
 * lambda on the first call of Zip or Expat. TLibrary opens the shared object and binds each entry
 * by name, raising EXlsError that names the library when the object or any entry is missing. The
 * handle is never closed, so every bound pointer stays valid for the rest of the process.
 */
#include "xls/PackageLibraries.h"

#include "xls/XlsWorkbook.h"

#include <dlfcn.h>

#include <string>

namespace tw::xls::libs {

namespace {

// Has no destructor that closes the handle, so dropping the object after binding leaves the bound
// pointers usable.
class TLibrary {
public:
    explicit TLibrary(const char* soname) : soname_(soname) {
        // Kept for the life of the process, as a linked library would be.
        handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        // The message is the text dlerror gives for the failed open.
        if (!handle_) Fail(::dlerror());
    }
    // Clears any pending dlerror state first, so an error left by an earlier call is not taken for
    // this look-up; a null address counts as a missing entry.
    template <typename F> void Bind(F& entry, const char* name) const {
        ::dlerror();
        void* address = ::dlsym(handle_, name);
        if (!address) Fail(std::string("no entry ") + name);
        // F is the function-pointer type of the table field, so the void* from dlsym is cast
        // straight to it.
        entry = reinterpret_cast<F>(address);
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw EXlsError(std::string("Cannot load ") + soname_ + ": " + why);
    }
    // Used only in error messages; it is the same pointer passed to the constructor, so it must
    // outlive the object.
    const char* soname_;
    void* handle_ = nullptr;
};

} // namespace

// The table is published only if all sixteen entries bind; a throw from any Bind leaves the static
// uninitialised.
const TZip& Zip() {
    // A failed load raises here and is tried again by the next call.
    static const TZip zip = [] {
        const TLibrary lib(TW_LIBZIP_SONAME);
        TZip z{};
        lib.Bind(z.error_init, "zip_error_init");
        lib.Bind(z.error_fini, "zip_error_fini");
        lib.Bind(z.error_strerror, "zip_error_strerror");
        lib.Bind(z.source_buffer_create, "zip_source_buffer_create");
        lib.Bind(z.source_free, "zip_source_free");
        lib.Bind(z.open_from_source, "zip_open_from_source");
        lib.Bind(z.discard, "zip_discard");
        lib.Bind(z.get_num_entries, "zip_get_num_entries");
        lib.Bind(z.get_name, "zip_get_name");
        lib.Bind(z.stat_init, "zip_stat_init");
        lib.Bind(z.stat_index, "zip_stat_index");
        lib.Bind(z.strerror, "zip_strerror");
        lib.Bind(z.fopen_index, "zip_fopen_index");
        lib.Bind(z.fread, "zip_fread");
        lib.Bind(z.fclose, "zip_fclose");
        lib.Bind(z.file_strerror, "zip_file_strerror");
        return z;
    }();
    return zip;
}

// Same pattern as Zip: all thirteen expat entries must bind before the table is published, and a
// failure is retried on the next call.
const TExpat& Expat() {
    static const TExpat expat = [] {
        const TLibrary lib(TW_EXPAT_SONAME);
        TExpat x{};
        lib.Bind(x.ParserCreate, "XML_ParserCreate");
        lib.Bind(x.ParserCreateNS, "XML_ParserCreateNS");
        lib.Bind(x.ParserFree, "XML_ParserFree");
        lib.Bind(x.SetUserData, "XML_SetUserData");
        lib.Bind(x.SetElementHandler, "XML_SetElementHandler");
        lib.Bind(x.SetCharacterDataHandler, "XML_SetCharacterDataHandler");
        lib.Bind(x.SetStartDoctypeDeclHandler, "XML_SetStartDoctypeDeclHandler");
        lib.Bind(x.SetParamEntityParsing, "XML_SetParamEntityParsing");
        lib.Bind(x.Parse, "XML_Parse");
        lib.Bind(x.StopParser, "XML_StopParser");
        lib.Bind(x.GetCurrentLineNumber, "XML_GetCurrentLineNumber");
        lib.Bind(x.GetErrorCode, "XML_GetErrorCode");
        lib.Bind(x.ErrorString, "XML_ErrorString");
        return x;
    }();
    return expat;
}

} // namespace tw::xls::libs
