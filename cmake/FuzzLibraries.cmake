# The fuzz build's picture decoders and SQLite, compiled from Debian's source packages (fetched
# into CITYBUS_FUZZ_SOURCES by scripts/fuzz.sh through scripts/debian-sources.sh, at the versions
# the desktop links) with the same coverage and sanitizers as our own code, so that a fault inside
# them is seen where it happens. Each stands in for the pkg-config target the desktop uses
# (PkgConfig::PNG, PkgConfig::JPEG, PkgConfig::SQLITE3); one whose sources are missing is left to
# Debian's uninstrumented shared library, with a warning.
include(ExternalProject)
enable_language(C)
set(CITYBUS_FUZZ_SOURCES "" CACHE PATH "Unpacked Debian source packages of libpng1.6, libjpeg-turbo and sqlite3")
set(CITYBUS_FUZZ_LIB_JOBS 2 CACHE STRING "Parallel jobs of each library's own build")

function(citybus_fuzz_source package out)
  if(CITYBUS_FUZZ_SOURCES AND EXISTS "${CITYBUS_FUZZ_SOURCES}/${package}.ready")
    set(${out} "${CITYBUS_FUZZ_SOURCES}/${package}" PARENT_SCOPE)
  else()
    message(WARNING "no instrumented ${package}: its source package is not in CITYBUS_FUZZ_SOURCES "
                    "(\"${CITYBUS_FUZZ_SOURCES}\"); the fuzz targets link Debian's shared library, whose faults they cannot see")
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# -O1 and line tables only: the libraries build in a fraction of the time and still name the
# line of a fault.
string(JOIN " " fuzz_c_flags ${CITYBUS_FUZZ_FLAGS} -O1 -gline-tables-only -w)
set(fuzz_project_args -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_BUILD_TYPE=None "-DCMAKE_C_FLAGS=${fuzz_c_flags}"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

# libjpeg-turbo (libjpeg62-turbo-dev): the libjpeg 6.2 interface, as Debian builds it, without its
# SIMD assembly (which no sanitizer sees into).
citybus_fuzz_source(libjpeg-turbo jpeg_src)
if(jpeg_src)
  set(jpeg_bin ${CMAKE_BINARY_DIR}/fuzz-libs/libjpeg-turbo)
  ExternalProject_Add(citybus_fuzz_jpeg_build
    SOURCE_DIR ${jpeg_src} BINARY_DIR ${jpeg_bin}
    CMAKE_ARGS ${fuzz_project_args} -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build . --target jpeg-static --parallel ${CITYBUS_FUZZ_LIB_JOBS}
    INSTALL_COMMAND "" BUILD_BYPRODUCTS ${jpeg_bin}/libjpeg.a)
  add_library(citybus_fuzz_jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(citybus_fuzz_jpeg PROPERTIES IMPORTED_LOCATION ${jpeg_bin}/libjpeg.a)
  file(MAKE_DIRECTORY ${jpeg_bin})
  target_include_directories(citybus_fuzz_jpeg SYSTEM INTERFACE ${jpeg_src} ${jpeg_bin})
  add_dependencies(citybus_fuzz_jpeg citybus_fuzz_jpeg_build)
  add_library(PkgConfig::JPEG ALIAS citybus_fuzz_jpeg)
endif()

# libpng (libpng-dev), over Debian's zlib.
citybus_fuzz_source(libpng1.6 png_src)
if(png_src)
  set(png_bin ${CMAKE_BINARY_DIR}/fuzz-libs/libpng1.6)
  ExternalProject_Add(citybus_fuzz_png_build
    SOURCE_DIR ${png_src} BINARY_DIR ${png_bin}
    CMAKE_ARGS ${fuzz_project_args} -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build . --target png_static --parallel ${CITYBUS_FUZZ_LIB_JOBS}
    INSTALL_COMMAND "" BUILD_BYPRODUCTS ${png_bin}/libpng16.a)
  find_package(ZLIB REQUIRED)
  add_library(citybus_fuzz_png STATIC IMPORTED GLOBAL)
  set_target_properties(citybus_fuzz_png PROPERTIES IMPORTED_LOCATION ${png_bin}/libpng16.a)
  file(MAKE_DIRECTORY ${png_bin})
  target_include_directories(citybus_fuzz_png SYSTEM INTERFACE ${png_src} ${png_bin})
  target_link_libraries(citybus_fuzz_png INTERFACE ZLIB::ZLIB m)
  add_dependencies(citybus_fuzz_png citybus_fuzz_png_build)
  add_library(PkgConfig::PNG ALIAS citybus_fuzz_png)
endif()

# SQLite (libsqlite3-dev): its one-file amalgamation made by the source tree's own build (tclsh),
# compiled with the options of Debian's package.
citybus_fuzz_source(sqlite3 sqlite_src)
find_program(CITYBUS_TCLSH tclsh)
if(sqlite_src AND NOT CITYBUS_TCLSH)
  message(WARNING "no instrumented sqlite3: making its amalgamation needs tclsh (Debian package tcl)")
  set(sqlite_src "")
endif()
if(sqlite_src)
  set(sqlite_bin ${CMAKE_BINARY_DIR}/fuzz-libs/sqlite3)
  file(MAKE_DIRECTORY ${sqlite_bin})
  add_custom_command(
    OUTPUT ${sqlite_bin}/sqlite3.c ${sqlite_bin}/sqlite3.h
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} CFLAGS=-O1 sh ${sqlite_src}/configure --disable-tcl
            --disable-readline --disable-shared >configure.log
    COMMAND make -j ${CITYBUS_FUZZ_LIB_JOBS} sqlite3.c >make.log
    WORKING_DIRECTORY ${sqlite_bin}
    COMMENT "Making SQLite's amalgamation from Debian's source package")
  add_library(citybus_fuzz_sqlite STATIC ${sqlite_bin}/sqlite3.c)
  target_include_directories(citybus_fuzz_sqlite SYSTEM PUBLIC ${sqlite_bin})
  target_compile_options(citybus_fuzz_sqlite PRIVATE -O1 -gline-tables-only -w)
  # debian/rules' CFLAGS.
  target_compile_definitions(citybus_fuzz_sqlite PRIVATE
    SQLITE_SECURE_DELETE SQLITE_ENABLE_COLUMN_METADATA SQLITE_ENABLE_FTS3 SQLITE_ENABLE_FTS3_PARENTHESIS
    SQLITE_ENABLE_RTREE=1 SQLITE_SOUNDEX=1 SQLITE_ENABLE_UNLOCK_NOTIFY SQLITE_OMIT_LOOKASIDE=1
    SQLITE_ENABLE_DBSTAT_VTAB SQLITE_ALLOW_ROWID_IN_VIEW SQLITE_ENABLE_UPDATE_DELETE_LIMIT=1
    SQLITE_ENABLE_LOAD_EXTENSION SQLITE_ENABLE_JSON1 SQLITE_LIKE_DOESNT_MATCH_BLOBS SQLITE_THREADSAFE=1
    SQLITE_ENABLE_FTS3_TOKENIZER=1 SQLITE_USE_URI=1 SQLITE_MAX_SCHEMA_RETRY=25 SQLITE_ENABLE_PREUPDATE_HOOK
    SQLITE_ENABLE_SESSION SQLITE_ENABLE_STMTVTAB SQLITE_MAX_VARIABLE_NUMBER=250000)
  target_link_libraries(citybus_fuzz_sqlite PRIVATE ${CMAKE_DL_LIBS} Threads::Threads m)
  add_library(PkgConfig::SQLITE3 ALIAS citybus_fuzz_sqlite)
endif()
