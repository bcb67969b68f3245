// libzip and expat, loaded on the first use: reading .xls files, and every start of the job
// runner, does without them and the libraries they bring (libcrypto among them). Only the
// package container and the XML reader use them, through these tables.
#pragma once

#include <expat.h>
#include <zip.h>

namespace tw::xls::libs {

struct TZip {
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_file_strerror) file_strerror;
};

struct TExpat {
    decltype(&::XML_ParserCreate) ParserCreate;
    decltype(&::XML_ParserCreateNS) ParserCreateNS;
    decltype(&::XML_ParserFree) ParserFree;
    decltype(&::XML_SetUserData) SetUserData;
    decltype(&::XML_SetElementHandler) SetElementHandler;
    decltype(&::XML_SetCharacterDataHandler) SetCharacterDataHandler;
    decltype(&::XML_SetStartDoctypeDeclHandler) SetStartDoctypeDeclHandler;
    decltype(&::XML_SetParamEntityParsing) SetParamEntityParsing;
    decltype(&::XML_Parse) Parse;
    decltype(&::XML_StopParser) StopParser;
    decltype(&::XML_GetCurrentLineNumber) GetCurrentLineNumber;
    decltype(&::XML_GetErrorCode) GetErrorCode;
    decltype(&::XML_ErrorString) ErrorString;
};

// The library's entries; loads it on the first call. Raises EXlsError naming the library when
// it or an entry cannot be found.
const TZip& Zip();
const TExpat& Expat();

} // namespace tw::xls::libs
