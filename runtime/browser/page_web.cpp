/*
 * Downloads pictures and opens outside addresses for the page. Each download is a shared record
 * that sits in pending_ and, while the browser works, is also held by the request itself. The
 * fetch callbacks only fill in the record and mark it finished; poll() later takes finished
 * records out and runs their completions, so the owner must keep calling poll() for results to
 * arrive. Addresses are checked by parse_http_url() before either job reaches the browser.
 */
#include "runtime/browser/page_web.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "runtime/net/url.h"

// clang-format off
EM_JS(int, cb_open_in_new_tab, (const char* url), {
    const opened = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    // With "noopener" the browser hands back no window even when it opened one.
    return opened === null && !navigator.userActivation ? 0 : 1;
});
// clang-format on

namespace cb::browser {

// One download, from request to completion. The result may be read only once finished is set.
struct PageWeb::Pending {
    std::string url;
    std::function<void(const ImageDownload&)> done;
    bool finished = false;
    ImageDownload result;
};

namespace {

// The picture's largest side; a bigger one is refused rather than decoded.
constexpr int kLargestSide = 4096;

// Turns the bytes of an answer into an RGBA texture, or into a not_an_image result with a message.
// It never sets http_status; finish() adds that afterwards.
ImageDownload decode(const std::string& url, const char* bytes, std::size_t size) {
    ImageDownload d;
    int width = 0, height = 0, channels = 0;
    // The header alone is read first, so an oversized picture is turned away before memory for its
    // pixels is taken. The limit of 64 MiB (67108864 bytes) also keeps the size within the int
    // that the decoder takes.
    if (size == 0 || size > 64u << 20 ||
        !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes), static_cast<int>(size), &width, &height,
                               &channels) ||
        width > kLargestSide || height > kLargestSide) {
        d.status = ImageDownload::Status::not_an_image;
        d.error = "the answer from " + url + " is not a picture of at most 4096 pixels a side";
        return d;
    }
    // The last argument asks for four channels whatever the file holds, which is why the copy
    // below counts width * height * 4 bytes: a 2 by 3 picture gives 24.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes), static_cast<int>(size), &width,
                                            &height, &channels, 4);
    if (!pixels) {
        d.status = ImageDownload::Status::not_an_image;
        d.error = "the answer from " + url + " cannot be decoded as a picture";
        return d;
    }
    auto texture = std::make_shared<Texture>();
    texture->name = url;
    texture->width = width;
    texture->height = height;
    texture->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    d.status = ImageDownload::Status::ok;
    d.texture = std::move(texture);
    return d;
}

// Common end of both callbacks: sorts the outcome into no answer, a status outside 200 to 299, or
// a body to decode.
void finish(emscripten_fetch_t* fetch, bool answered) {
    auto* holder = static_cast<std::shared_ptr<PageWeb::Pending>*>(fetch->userData);
    PageWeb::Pending& p = **holder;
    if (!answered || fetch->status == 0) {
        p.result.status = ImageDownload::Status::network_error;
        p.result.error = "no answer from " + p.url;
    } else if (fetch->status < 200 || fetch->status > 299) {
        p.result.status = ImageDownload::Status::http_error;
        p.result.http_status = fetch->status;
        p.result.error = p.url + " answered HTTP " + std::to_string(fetch->status);
    } else {
        p.result = decode(p.url, fetch->data, static_cast<std::size_t>(fetch->numBytes));
        // Set after decode(), whose returned result replaces the whole of p.result.
        p.result.http_status = fetch->status;
    }
    p.finished = true;
    // Drops the request's share of the record, which may be the last one if the PageWeb is already
    // gone, so p must not be used after this.
    delete holder;
    emscripten_fetch_close(fetch);
}

}  // namespace

PageWeb::~PageWeb() {
    // A download still on its way finishes into its own holder, which nothing reads any more.
    for (auto& p : pending_) p->done = nullptr;
}

void PageWeb::download_image(std::string_view url, std::function<void(const ImageDownload&)> done) {
    auto pending = std::make_shared<Pending>();
    pending->url = std::string(url);
    pending->done = std::move(done);
    // Queued before the address is checked, so a bad address also reports through poll() and done
    // is never called from inside this method.
    pending_.push_back(pending);
    std::string problem;
    if (!runtime::parse_http_url(url, &problem)) {
        pending->result.status = ImageDownload::Status::network_error;
        pending->result.error = "cannot download " + pending->url + ": " + problem;
        pending->finished = true;
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = 20'000;
    // A share of its own on the heap, because the C interface carries only a plain pointer. It
    // keeps the record alive if the PageWeb is destroyed first.
    attr.userData = new std::shared_ptr<Pending>(pending);
    attr.onsuccess = [](emscripten_fetch_t* f) { finish(f, true); };
    // A 404 also arrives here, with its status set, and must count as answered to become
    // http_error; status 0 means nothing came back.
    attr.onerror = [](emscripten_fetch_t* f) { finish(f, f->status != 0); };
    emscripten_fetch(&attr, pending->url.c_str());
}

void PageWeb::poll() {
    // Finished records leave pending_ before any completion runs. A completion may therefore start
    // another download, which appends to pending_, without disturbing a loop over it, and each
    // completion runs once.
    std::vector<std::shared_ptr<Pending>> ready;
    std::erase_if(pending_, [&](const std::shared_ptr<Pending>& p) {
        if (!p->finished) return false;
        ready.push_back(p);
        return true;
    });
    for (auto& p : ready)
        if (p->done) p->done(p->result);
}

bool PageWeb::open_url(std::string_view url) {
    std::string problem;
    if (!runtime::parse_http_url(url, &problem)) {
        log_.warning("not opening \"" + std::string(url) + "\": " + problem);
        return false;
    }
    // The listener hears of every address that passes the check, before the browser is asked, and
    // so even when the tab is then blocked.
    if (open_listener_) open_listener_(url);
    if (!cb_open_in_new_tab(std::string(url).c_str())) {
        log_.warning("the browser did not open " + std::string(url) + " (a blocked pop-up)");
        return false;
    }
    return true;
}

}  // namespace cb::browser
