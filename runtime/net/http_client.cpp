#include "runtime/net/http_client.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace cb::runtime {
namespace {

constexpr const char* kLibraryName = "libcitybus-http.so";

struct LoadedLibrary {
    HttpClientOpener open = nullptr;
    std::string error;
};

HttpClientOpener try_load(const std::string& name, std::string& problem) {
    if (!problem.empty()) problem += "; ";
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        problem += ::dlerror();
        return nullptr;
    }
    auto* open = reinterpret_cast<HttpClientOpener>(::dlsym(handle, kHttpClientOpenerName));
    if (open == nullptr) problem += name + " has no " + kHttpClientOpenerName;
    return open;
}

// Beside the program, as installed (CITYBUS_HTTP_LIBRARY_DIR leads from the programs' folder to
// the game's library folder, and the build tree has the same layout); else through the dynamic
// loader's own search (the test programs' run path). The library stays loaded.
LoadedLibrary load_library() {
    LoadedLibrary loaded;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto path = (self.parent_path() / CITYBUS_HTTP_LIBRARY_DIR / kLibraryName).lexically_normal();
        loaded.open = try_load(path.string(), loaded.error);
    }
    if (loaded.open == nullptr) loaded.open = try_load(kLibraryName, loaded.error);
    if (loaded.open != nullptr) loaded.error.clear();
    return loaded;
}

}  // namespace

std::unique_ptr<HttpClient> open_http_client(const HttpClientSettings& settings, std::string& error) {
    static std::once_flag once;
    static LoadedLibrary library;
    std::call_once(once, [] { library = load_library(); });
    if (library.open == nullptr) {
        error = "no HTTP client library: " + library.error;
        return nullptr;
    }
    return std::unique_ptr<HttpClient>(library.open(settings, error));
}

}  // namespace cb::runtime
