# Run at build time, once the window's module is linked: its build ID (the
# linker's digest of the module, a note in the file) as a header for the
# program, which compares it before it maps a module, and as a linker option
# that gives another module the same ID, for the tests' forgery.
#   cmake -DREADELF=... -DMODULE=... -DHEADER=... -DRESPONSE=... -P window_build_id.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${READELF} --notes ${MODULE} OUTPUT_VARIABLE notes RESULT_VARIABLE failed)
string(REGEX MATCH "Build ID: ([0-9a-f]+)" found "${notes}")
if(failed OR NOT found)
    message(FATAL_ERROR "${MODULE} has no build ID (readelf: ${failed})")
endif()
set(id ${CMAKE_MATCH_1})
string(REGEX REPLACE "(..)" "0x\\1, " bytes ${id})
# Written only when it changes, so that the program is compiled again only then.
file(CONFIGURE OUTPUT ${HEADER} CONTENT "#pragma once
// Generated from the window's module as linked: its GNU build ID.
inline constexpr unsigned char QORT5_WINDOW_BUILD_ID[] = {@bytes@};
")
file(CONFIGURE OUTPUT ${RESPONSE} CONTENT "-Wl,--build-id=0x@id@\n")
