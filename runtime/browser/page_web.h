// Downloads and outside addresses in a browser page. Pictures come over the browser's fetch
// (from the page's own origin, or from a server that allows it) and are decoded here; their
// completions are held until the end of a frame (poll()), as on the desktop. Outside addresses,
// http and https only, open in a new tab without a way back to the game's page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/web.h"

namespace cb::browser {

class PageWeb : public Web {
public:
    using OpenListener = std::function<void(std::string_view url)>;

    explicit PageWeb(Log& log) : log_(log) {}
    ~PageWeb() override;
    PageWeb(const PageWeb&) = delete;
    PageWeb& operator=(const PageWeb&) = delete;

    void download_image(std::string_view url, std::function<void(const ImageDownload&)> done) override;
    bool open_url(std::string_view url) override;

    // Runs the completions of the downloads that have finished.
    void poll();
    void set_open_listener(OpenListener listener) { open_listener_ = std::move(listener); }

    struct Pending;

private:
    Log& log_;
    std::vector<std::shared_ptr<Pending>> pending_;
    OpenListener open_listener_;
};

}  // namespace cb::browser
