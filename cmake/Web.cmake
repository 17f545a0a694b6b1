# The browser build (emscripten): what cmake/Dependencies.cmake finds on the desktop, made from
# what the web has. Header-only libraries come from Debian's own include folders, each folder
# alone, so that no header of the machine's C library reaches the WebAssembly build; Bullet,
# Recast/Detour and Dear ImGui are compiled from Debian's source packages, fetched into
# CITYBUS_WEB_SOURCES by scripts/debian-sources.sh.
set(CITYBUS_WEB_SOURCES "" CACHE PATH "Unpacked Debian source packages of bullet, recastnavigation and imgui")
foreach(package bullet recastnavigation imgui)
  if(NOT EXISTS "${CITYBUS_WEB_SOURCES}/${package}")
    message(FATAL_ERROR "The browser build needs the Debian source package ${package} in CITYBUS_WEB_SOURCES "
                        "(\"${CITYBUS_WEB_SOURCES}\"): scripts/web-build.sh fetches it")
  endif()
endforeach()

# Header-only libraries from Debian's packages.
set(web_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${web_headers})
# tinygltf's one header is compiled in (runtime/content/tinygltf.cpp).
foreach(folder nlohmann glm tweeny tiny_gltf.h)
  if(NOT EXISTS ${web_headers}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${web_headers}/${folder} SYMBOLIC)
  endif()
endforeach()
include_directories(SYSTEM ${web_headers} /usr/include/stb)
add_library(citybus_host_headers INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS citybus_host_headers)
add_library(glm::glm ALIAS citybus_host_headers)
add_library(citybus_tweeny ALIAS citybus_host_headers)

# Third-party sources build without our warnings; -O2 whatever the build type, so that a Debug
# web build still runs the physics at speed.
function(citybus_web_third_party target)
  target_compile_options(${target} PRIVATE -O2 -w)
endfunction()

# Bullet, single precision as Debian's libbullet-dev, from the three sources that each gather one of its libraries.
set(bullet_src ${CITYBUS_WEB_SOURCES}/bullet/src)
add_library(citybus_bullet STATIC ${bullet_src}/btLinearMathAll.cpp ${bullet_src}/btBulletCollisionAll.cpp
                                  ${bullet_src}/btBulletDynamicsAll.cpp)
target_include_directories(citybus_bullet SYSTEM PUBLIC ${bullet_src})
citybus_web_third_party(citybus_bullet)
add_library(PkgConfig::BULLET ALIAS citybus_bullet)

# Recast, Detour and DetourCrowd.
set(recast_src ${CITYBUS_WEB_SOURCES}/recastnavigation)
file(GLOB recast_sources ${recast_src}/Recast/Source/*.cpp ${recast_src}/Detour/Source/*.cpp
     ${recast_src}/DetourCrowd/Source/*.cpp)
add_library(citybus_recast_sources STATIC ${recast_sources})
target_include_directories(citybus_recast_sources SYSTEM PUBLIC ${recast_src}/Recast/Include
                           ${recast_src}/Detour/Include ${recast_src}/DetourCrowd/Include)
citybus_web_third_party(citybus_recast_sources)
add_library(citybus_recast INTERFACE)
target_link_libraries(citybus_recast INTERFACE citybus_recast_sources)

# Dear ImGui with its OpenGL 3 backend on OpenGL ES 3.0 (WebGL 2).
set(imgui_src ${CITYBUS_WEB_SOURCES}/imgui)
add_library(citybus_imgui STATIC ${imgui_src}/imgui.cpp ${imgui_src}/imgui_draw.cpp ${imgui_src}/imgui_tables.cpp
                                 ${imgui_src}/imgui_widgets.cpp ${imgui_src}/backends/imgui_impl_opengl3.cpp)
target_include_directories(citybus_imgui SYSTEM PUBLIC ${imgui_src})
target_compile_definitions(citybus_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
citybus_web_third_party(citybus_imgui)
add_library(PkgConfig::IMGUI ALIAS citybus_imgui)

# Debian's emscripten has C++20 coroutines only as <experimental/coroutine>: a <coroutine> of
# our own maps the std:: names for this build alone, and clang's notice that the experimental
# names are deprecated is silenced for it.
add_compile_options(-Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/runtime/browser/compat)
