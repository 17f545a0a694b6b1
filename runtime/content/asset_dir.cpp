/*
 * Picks the assets folder by testing candidate directories in order and returning the first that
 * exists.
 */
#include "runtime/content/asset_dir.h"

#include <filesystem>
#include <system_error>

namespace cb::content {

std::string find_assets_dir(const std::string& executable_dir) {
    // The error code overload makes an unreadable or missing path count as "no folder" instead of
    // throwing.
    std::error_code ec;
    if (!executable_dir.empty()) {
        const std::filesystem::path installed =
            std::filesystem::path(executable_dir) / ".." / "share" / "citybus" / "assets";
        if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
#ifdef CITYBUS_SOURCE_ASSETS
    if (std::filesystem::is_directory(CITYBUS_SOURCE_ASSETS, ec)) return CITYBUS_SOURCE_ASSETS;
#endif
    return {};
}

}  // namespace cb::content
