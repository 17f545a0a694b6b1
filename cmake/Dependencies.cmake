# Every library comes from Debian 12's packages; nothing is downloaded at build time. Each one is
# looked for here, so that a missing one stops the configure step naming the package that brings
# it (./scripts/setup-debian.sh installs them all), not the compiler later with a missing header.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(citybus_missing what package)
  message(FATAL_ERROR "${what} is missing: install the Debian package ${package} "
                      "(./scripts/setup-debian.sh installs every package the build needs)")
endfunction()

# A library with a CMake package of its own.
macro(citybus_find_package name package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    citybus_missing("${name}" ${package})
  endif()
endmacro()

# A library found through pkg-config, as the imported target PkgConfig::<prefix>.
macro(citybus_pkg prefix module package)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN} ${module})
  if(NOT ${prefix}_FOUND)
    citybus_missing("${module} (pkg-config)" ${package})
  endif()
endmacro()

citybus_find_package(GTest libgtest-dev)
citybus_find_package(benchmark libbenchmark-dev)
citybus_find_package(nlohmann_json nlohmann-json3-dev)
citybus_find_package(CLI11 libcli11-dev)
# GLM: the window's matrices (glm::glm).
citybus_find_package(glm libglm-dev CONFIG)

# The fuzz build compiles SQLite and the picture decoders itself, instrumented, where it can.
if(CITYBUS_FUZZ)
  include(cmake/FuzzLibraries.cmake)
endif()
if(NOT TARGET PkgConfig::SQLITE3)
  citybus_pkg(SQLITE3 sqlite3 libsqlite3-dev)
endif()
# cpp-httplib is a compiled library: its defines must match the ones it was built with.
citybus_pkg(HTTPLIB cpp-httplib libcpp-httplib-dev)
citybus_pkg(STB stb libstb-dev)
# Pictures from the network: decoders maintained and fuzzed upstream for hostile input.
if(NOT TARGET PkgConfig::PNG)
  citybus_pkg(PNG libpng libpng-dev)
endif()
if(NOT TARGET PkgConfig::JPEG)
  citybus_pkg(JPEG libjpeg libjpeg62-turbo-dev)
endif()
# Debian's CMake config for Bullet is broken; pkg-config is not.
citybus_pkg(BULLET bullet libbullet-dev)
# glTF 2.0 models (runtime/content): a compiled library with a CMake package.
citybus_find_package(TinyGLTF libtinygltf-dev CONFIG)
# The sound generator (assets/generate) writes Ogg Vorbis; the game only decodes (stb_vorbis).
citybus_pkg(VORBISENC vorbisenc libvorbis-dev vorbis ogg)
# The analytics collector stores into PostgreSQL through its C client library.
citybus_pkg(LIBPQ libpq libpq-dev)

# tweeny is headers only, without a CMake package or pkg-config file: its main header is looked for.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h)
if(NOT TWEENY_INCLUDE_DIR)
  citybus_missing("tweeny (tweeny/tweeny.h)" libtweeny-dev)
endif()
add_library(citybus_tweeny INTERFACE)
target_include_directories(citybus_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

# Recast/Detour have neither: their headers and each library are looked for.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RECAST_LIBRARY Recast)
find_library(DETOUR_LIBRARY Detour)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd)
if(NOT RECAST_INCLUDE_DIR OR NOT RECAST_LIBRARY OR NOT DETOUR_LIBRARY OR NOT DETOUR_CROWD_LIBRARY)
  citybus_missing("Recast/Detour (Recast.h, libRecast, libDetour, libDetourCrowd)" librecast-dev)
endif()
add_library(citybus_recast INTERFACE)
target_include_directories(citybus_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(citybus_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
