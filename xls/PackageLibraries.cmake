# libzip and expat are loaded by name when the first package is read (xls/PackageLibraries.cpp):
# the names they are loaded by are those of the libraries found here, the files the program would
# otherwise link.
function(tw_library_soname file out)
  find_program(TW_READELF NAMES readelf ${CMAKE_READELF})
  file(REAL_PATH "${file}" real)
  get_filename_component(fallback "${real}" NAME)
  set(${out} "${fallback}" PARENT_SCOPE)
  if(TW_READELF)
    execute_process(COMMAND ${TW_READELF} -d "${real}" OUTPUT_VARIABLE dynamic ERROR_QUIET)
    if(dynamic MATCHES "Library soname: \\[([^]]+)\\]")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Adds the names to `target`'s compile definitions; libzip and expat must have been found.
function(tw_package_libraries target)
  list(GET LIBZIP_LINK_LIBRARIES 0 zip_file)
  list(GET EXPAT_LIBRARIES 0 expat_file)
  tw_library_soname("${zip_file}" zip_soname)
  tw_library_soname("${expat_file}" expat_soname)
  target_compile_definitions(${target} PRIVATE TW_LIBZIP_SONAME="${zip_soname}"
                             TW_EXPAT_SONAME="${expat_soname}")
  # The headers only: the libraries themselves are not linked.
  target_include_directories(${target} PRIVATE
    $<TARGET_PROPERTY:PkgConfig::LIBZIP,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:EXPAT::EXPAT,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
