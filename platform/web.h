// Downloads and outside addresses.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/texture.h"

namespace cb {

struct ImageDownload {
    enum class Status {
        ok,             // `texture` holds the decoded image
        network_error,  // no answer: unreachable host, refused connection, bad address, timeout
        http_error,     // the server answered with a status outside 2xx (`http_status`)
        not_an_image,   // the body could not be decoded as an image
    };
    Status status = Status::network_error;
    int http_status = 0;
    std::string error;  // a human-readable reason when not ok
    TexturePtr texture;
};

class Web {
public:
    virtual ~Web() = default;
    // Downloads the image at `url` (http or https) in the background; `done` runs later on the
    // main thread, during a frame, never inside this call.
    virtual void download_image(std::string_view url, std::function<void(const ImageDownload&)> done) = 0;
    // Opens an outside address in the desktop's browser: http and https only, passed as one
    // argument, never through a shell. Returns false (with one warning line) when refused.
    virtual bool open_url(std::string_view url) = 0;
};

}  // namespace cb
