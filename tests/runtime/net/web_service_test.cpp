/*
 * Exercises WebService against local servers and fake openers. Downloads run in the background,
 * and their callbacks run only inside poll(), on the thread that calls it; download_all checks
 * that order for the tests that compare decoded pictures and errors. Further tests drive the
 * service with a simulated clock, destroy it during a request, and check which addresses open_url
 * hands to an opener program. The log, server and recorders are declared before the service that
 * uses them, so they outlive it.
 */
#include "runtime/net/web_service.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/host/recording_log.h"
#include "support/loopback_server.h"
#include "support/poll_until.h"
#include "support/temp_dir.h"
#include "support/tls_certificate.h"

namespace cb {
// Failure messages name the status instead of showing its bytes.
void PrintTo(ImageDownload::Status status, std::ostream* out) {
    // Indexed by the numeric value of the status, so the order must follow the enumerators, and a
    // new status needs a name here or the lookup runs past the end.
    static constexpr const char* kNames[] = {"ok", "network_error", "http_error", "not_an_image"};
    *out << kNames[static_cast<int>(status)];
}
}  // namespace cb

namespace cb::runtime {
namespace {
using namespace std::string_literals;
using Status = ImageDownload::Status;
using test::LoopbackServer;
using test::TempDir;

// A small picture with every pixel different, encoded as PNG with `channels` channels.
struct Picture {
    int width = 3;
    int height = 2;
    int channels = 4;
    // Rows follow each other from the top without padding, so pixel i starts at byte i * channels.
    std::vector<std::uint8_t> pixels;  // width * height * channels
    std::string png;
};

Picture make_picture(int channels) {
    Picture p;
    p.channels = channels;
    // With four channels there are 24 bytes and the last is 17 + 23 * 9 = 224, so no value wraps
    // and no two bytes are equal. A swapped channel, row or pixel therefore shows up in the
    // comparison.
    for (int i = 0; i < p.width * p.height * channels; ++i) p.pixels.push_back(static_cast<std::uint8_t>(17 + i * 9));
    // The encoder may hand over its output in several pieces, so each is appended. The lambda
    // captures nothing because it must convert to a plain function pointer; the target string
    // arrives through context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    // The last argument is the length of a row in bytes, 3 * 4 = 12 for RGBA. A return of 0 means
    // the encoding failed.
    if (stbi_write_png_to_func(append, &p.png, p.width, p.height, channels, p.pixels.data(), p.width * channels) == 0)
        throw std::runtime_error("cannot encode the test picture");
    return p;
}

// The RGBA bytes a decoder gives for the picture (opaque when it has no alpha channel).
std::vector<std::uint8_t> as_rgba(const Picture& p) {
    const auto pixels = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    const auto channels = static_cast<std::size_t>(p.channels);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        // The source advances by its own channel count while the output always takes four bytes:
        // in an RGB picture, pixel 1 is read from bytes 3 to 5 and written to bytes 4 to 6.
        for (std::size_t c = 0; c < 3; ++c) rgba.push_back(p.pixels[i * channels + c]);
        rgba.push_back(channels == 4 ? p.pixels[i * 4 + 3] : 255);
    }
    return rgba;
}

// Each picture handler keeps its own copy of the PNG bytes, so the handlers do not depend on the
// Picture objects after this call.
void serve_pictures(httplib::Server& s, const Picture& rgba, const Picture& rgb) {
    s.Get("/bus.png",
          [png = rgba.png](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    s.Get("/rgb.png",
          [png = rgb.png](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    // The client has to follow this redirect itself: the test expects status 200 and the picture,
    // not the redirect answer.
    s.Get("/moved.png", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/bus.png"); });
    s.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such picture", "text/plain");
    });
    s.Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_content("busy", "text/plain");
    });
    // Labelled as a PNG on purpose, so the content type cannot give it away and only decoding the
    // body shows that it is no picture.
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello, this is not a picture", "image/png");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "image/png"); });
}

struct Delivery {
    int calls = 0;
    // A default id equals that of no running thread, so a callback that never ran also fails the
    // thread comparison.
    std::thread::id thread;
    ImageDownload result;
};

// Runs the downloads, checks that nothing is delivered before poll(), and returns what was.
std::vector<Delivery> download_all(WebService& web, const std::vector<std::string>& urls) {
    // One slot per address, filled by index, so results line up with their requests in whatever
    // order the answers come. The callbacks refer to this vector, which is why they have to run
    // before it is returned.
    std::vector<Delivery> delivered(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        web.download_image(urls[i], [&delivered, i](const ImageDownload& r) {
            delivered[i].calls++;
            delivered[i].thread = std::this_thread::get_id();
            delivered[i].result = r;
        });
    }
    // A download counts as pending until its callback has run, not until its answer arrives, so
    // the number is exact even if some have already finished in the background.
    EXPECT_EQ(web.pending_downloads(), urls.size());
    // Every download finishes in the background, and still nothing runs until poll().
    EXPECT_TRUE(test::poll_until([] {}, [&] { return web.finished_downloads() == urls.size(); }));
    for (const Delivery& d : delivered) EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(web.poll(), urls.size());
    EXPECT_EQ(web.pending_downloads(), 0u);
    // A second poll() finds nothing, so no result is delivered twice.
    EXPECT_EQ(web.poll(), 0u);
    return delivered;
}

TEST(WebService, DownloadsDecodeOrReportWhyNot) {
    const Picture rgba = make_picture(4);
    const Picture rgb = make_picture(3);
    LoopbackServer server([&](httplib::Server& s) { serve_pictures(s, rgba, rgb); });
    test::RefusedPort refused;

    struct Case {
        std::string url;
        Status status;
        // 0 when no HTTP answer was received at all.
        int http_status;
        const Picture* picture;  // the decoded image expected, for ok
    };
    // /nowhere.png has no handler, so its 404 comes from the server library itself. The last four
    // rows get no HTTP answer, yet they must still report through the callback like the others.
    const std::vector<Case> cases{
        {server.url("/bus.png"), Status::ok, 200, &rgba},
        {server.url("/rgb.png"), Status::ok, 200, &rgb},
        {server.url("/moved.png"), Status::ok, 200, &rgba},
        {server.url("/missing.png"), Status::http_error, 404, nullptr},
        {server.url("/broken.png"), Status::http_error, 503, nullptr},
        {server.url("/nowhere.png"), Status::http_error, 404, nullptr},
        {server.url("/text"), Status::not_an_image, 200, nullptr},
        {server.url("/empty"), Status::not_an_image, 200, nullptr},
        {refused.url("/bus.png"), Status::network_error, 0, nullptr},
        {"ftp://127.0.0.1/bus.png", Status::network_error, 0, nullptr},
        {"file:///etc/passwd", Status::network_error, 0, nullptr},
        {"not an address", Status::network_error, 0, nullptr},
    };
    std::vector<std::string> urls;
    urls.reserve(cases.size());
    for (const Case& c : cases) urls.push_back(c.url);

    RecordingLog log;
    WebService web(log);
    const std::vector<Delivery> delivered = download_all(web, urls);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Delivery& d = delivered[i];
        SCOPED_TRACE(c.url);
        EXPECT_EQ(d.calls, 1);
        // The callback must run on the thread that called poll(), not on the one that did the
        // download.
        EXPECT_EQ(d.thread, std::this_thread::get_id());
        EXPECT_EQ(d.result.status, c.status) << d.result.error;
        EXPECT_EQ(d.result.http_status, c.http_status);
        if (c.picture != nullptr) {
            // The checks below dereference the texture, so a missing one has to end the test here.
            ASSERT_NE(d.result.texture, nullptr);
            EXPECT_EQ(d.result.texture->width, c.picture->width);
            EXPECT_EQ(d.result.texture->height, c.picture->height);
            EXPECT_EQ(d.result.texture->rgba, as_rgba(*c.picture));
            EXPECT_TRUE(d.result.error.empty());
        } else {
            EXPECT_EQ(d.result.texture, nullptr);
            EXPECT_FALSE(d.result.error.empty());
        }
    }
    // Each answer that is no usable picture is one warning naming it; nothing else is logged.
    std::size_t not_pictures = 0;
    for (const Case& c : cases) {
        if (c.status != Status::not_an_image) continue;
        ++not_pictures;
        EXPECT_TRUE(log.contains(c.url)) << c.url;
    }
    // Two rows, /text and /empty, are not_an_image, so exactly two lines are expected. HTTP and
    // network errors reach the caller through the result alone and leave the log empty.
    EXPECT_EQ(log.lines().size(), not_pictures);
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::warning) << line.text;
}

TEST(WebService, PicturesLargerThanAllowedAreNotDecoded) {
    const Picture rgba = make_picture(4);  // 3x2
    LoopbackServer server([&](httplib::Server& s) { serve_pictures(s, rgba, rgba); });
    struct Case {
        long max_pixels;
        Status status;
    };
    // The picture has 3 * 2 = 6 pixels: a limit of 6 still lets it through and 5 does not, so the
    // limit itself is allowed.
    for (const Case& c : {Case{6, Status::ok}, Case{5, Status::not_an_image}}) {
        SCOPED_TRACE(c.max_pixels);
        RecordingLog log;
        WebOptions options;
        options.max_image_pixels = c.max_pixels;
        WebService web(log, options);
        const auto delivered = download_all(web, {server.url("/bus.png")});
        EXPECT_EQ(delivered[0].result.status, c.status) << delivered[0].result.error;
        EXPECT_EQ(delivered[0].result.texture != nullptr, c.status == Status::ok);
    }
}

TEST(WebService, HttpsChecksTheServerCertificate) {
    TempDir dir;
    const test::TlsFiles tls = test::make_loopback_certificate(dir.path());
    const Picture rgba = make_picture(4);
    // The last argument makes server.url() give https addresses, matching the TLS server passed
    // in.
    LoopbackServer server(
        std::make_unique<httplib::SSLServer>(tls.certificate.c_str(), tls.key.c_str()),
        [&](httplib::Server& s) { serve_pictures(s, rgba, rgba); }, "https");

    struct Case {
        const char* name;
        std::string trusted;  // certificates the client trusts; empty: the system's
        Status status;
    };
    // Server and certificate are the same in both rows; only the client's list of accepted
    // certificates differs, so the change in status can come from nothing else.
    for (const Case& c : {
             Case{"trusted", tls.certificate.string(), Status::ok},
             Case{"unknown to the system", "", Status::network_error},
         }) {
        SCOPED_TRACE(c.name);
        RecordingLog log;
        WebOptions options;
        options.ca_cert_file = c.trusted;
        WebService web(log, options);
        const auto delivered = download_all(web, {server.url("/bus.png")});
        EXPECT_EQ(delivered[0].result.status, c.status) << delivered[0].result.error;
        if (c.status == Status::ok) {
            ASSERT_NE(delivered[0].result.texture, nullptr);
            EXPECT_EQ(delivered[0].result.texture->rgba, as_rgba(rgba));
        }
    }
}

// On a simulated clock an answer lands at its fixed moment after the request, in the order asked:
// not sooner when the server is quick, and waited for when it is slow.
TEST(WebService, OnASimulatedClockAnswersLandAtTheirMomentWhateverTheServersSpeed) {
    // Declared before the server, whose handler uses it, so that it is destroyed after the server.
    test::HeldAnswer held;
    const Picture rgba = make_picture(4);
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/late.png", held.handler(rgba.png, "image/png"));
        s.Get("/quick.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(rgba.png, "image/png"); });
    });
    RecordingLog log;
    std::int64_t now_us = 0;
    WebOptions options;
    // Reads now_us by reference, so the test moves time simply by assigning to it.
    options.simulated_clock_us = [&] { return now_us; };
    // Each answer is due one simulated second after its request: the late one, asked at 0, at
    // 1'000'000 and the quick one, asked at 200'000, at 1'200'000.
    options.answer_latency_us = 1'000'000;
    WebService web(log, options);
    std::vector<std::string> order;
    web.download_image(server.url("/late.png"), [&](const ImageDownload& r) {
        EXPECT_EQ(r.status, Status::ok);
        order.emplace_back("late");
    });
    now_us = 200'000;
    web.download_image(server.url("/quick.png"), [&](const ImageDownload&) { order.emplace_back("quick"); });
    // The late answer is still held back, so one finished download can only be the quick one.
    // Polling is left out of the wait so that nothing is delivered here.
    ASSERT_TRUE(test::poll_until([] {}, [&] { return web.finished_downloads() == 1; })) << "the quick answer is in";
    // One microsecond before the first answer is due.
    now_us = 999'999;
    EXPECT_EQ(web.poll(), 0u) << "nothing before its moment, however early it came";
    EXPECT_TRUE(order.empty());

    now_us = 1'000'000;
    // poll() blocks this thread while it waits for the late answer, so the release has to come
    // from another one. The pause gives poll() time to start waiting first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        held.release();
    });
    EXPECT_EQ(web.poll(), 1u) << "the late answer is waited for at its moment; the quick one is not due yet";
    releaser.join();
    EXPECT_EQ(order, std::vector<std::string>{"late"});
    // The quick answer has long been in, but it is delivered only now, 1'000'000 after its own
    // request at 200'000.
    now_us = 1'200'000;
    EXPECT_EQ(web.poll(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"late", "quick"}));
    EXPECT_EQ(web.pending_downloads(), 0u);
}

TEST(WebService, DestructionStopsADownloadInFlight) {
    test::HeldAnswer held;
    const Picture rgba = make_picture(4);
    LoopbackServer server([&](httplib::Server& s) { s.Get("/slow.png", held.handler(rgba.png, "image/png")); });
    RecordingLog log;
    int calls = 0;
    {
        WebOptions options;
        // Far longer than the test runs, so a timeout cannot be what ends the request; only the
        // destructor can.
        options.timeout = std::chrono::seconds(3600);
        WebService web(log, options);
        web.download_image(server.url("/slow.png"), [&](const ImageDownload&) { ++calls; });
        // Makes sure the request has reached the server; otherwise the service might be destroyed
        // before there was anything in flight.
        ASSERT_TRUE(held.wait_until_entered());
    }
    // Had the destructor waited for the answer, the handler would have finished first.
    EXPECT_FALSE(held.finished());
    // The handler is still blocked at this point and has to be let go before the server is torn
    // down.
    held.release();
    // A download cut off by destruction is dropped without a callback, not reported as an error.
    EXPECT_EQ(calls, 0);
}

// An opener that records what it was asked to start.
struct RecordingOpener {
    // One entry per start, holding the whole argument list with the program name first.
    std::vector<std::vector<std::string>> calls;
    bool result = true;
    // The returned function points back to this object, so the recorder must stay in place and
    // outlive the service. It reads result at each call, so the value counts at the time of
    // opening.
    Opener fn() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return result;
        };
    }
};

TEST(WebService, OpenUrlRefusesAnythingButPlainHttpAndHttps) {
    // Besides other schemes, the rows hold whitespace, a user name, a missing host, an empty
    // string, and "--help", which a command-line program could take for an option.
    for (const std::string& url : {
             "file:///etc/passwd"s,
             "javascript:alert(document.cookie)"s,
             "http://x y"s,
             "http://x\ny"s,
             "https://example.com/\tpath"s,
             " https://example.com"s,
             "ftp://example.com/file"s,
             "mailto:someone@example.com"s,
             "data:text/html,<b>hi</b>"s,
             "https://trusted.example@elsewhere.example/"s,
             "https://"s,
             ""s,
             "--help"s,
         }) {
        SCOPED_TRACE(url);
        RecordingLog log;
        RecordingOpener opener;
        WebOptions options;
        options.opener = opener.fn();
        WebService web(log, options);
        int heard = 0;
        web.set_open_listener([&](std::string_view) { ++heard; });

        EXPECT_FALSE(web.open_url(url));
        // A refusal must leave no trace but the warning: no program started, nothing listed as
        // opened, and no call to the listener.
        EXPECT_TRUE(opener.calls.empty());
        EXPECT_TRUE(web.opened_urls().empty());
        EXPECT_EQ(heard, 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
        // Some of the addresses hold a newline, and it must not split the warning over two log
        // lines.
        EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
    }
}

TEST(WebService, OpenUrlPassesTheAddressAsTheOneArgumentAfterTheOpener) {
    const std::vector<std::string> urls{
        "https://example.com/a?b=c",
        "HTTP://Example.com/Path",
        "https://example.com:8443/route#stop-4",
        "http://[::1]:8080/",
        "https://example.com/?q=;rm$(id)&x=`y`|z'\"",
    };
    RecordingLog log;
    RecordingOpener opener;
    WebOptions options;
    options.opener = opener.fn();
    WebService web(log, options);
    std::vector<std::string> heard;
    web.set_open_listener([&](std::string_view url) { heard.emplace_back(url); });

    for (const std::string& url : urls) EXPECT_TRUE(web.open_url(url)) << url;
    ASSERT_EQ(opener.calls.size(), urls.size());
    // Comparing the whole list shows that nothing is added, split or quoted, even in the last
    // address with its shell characters. No opener_program is set here, so the program is the
    // default xdg-open.
    for (std::size_t i = 0; i < urls.size(); ++i)
        EXPECT_EQ(opener.calls[i], (std::vector<std::string>{"xdg-open", urls[i]}));
    EXPECT_EQ(web.opened_urls(), urls);
    EXPECT_EQ(heard, urls);
    EXPECT_TRUE(log.lines().empty());
}

TEST(WebService, OpenUrlReportsAnOpenerThatFails) {
    RecordingLog log;
    RecordingOpener opener;
    opener.result = false;
    WebOptions options;
    options.opener = opener.fn();
    WebService web(log, options);
    EXPECT_FALSE(web.open_url("https://example.com/"));
    // The opener was tried once and not again, and the failed address is not listed as opened.
    EXPECT_EQ(opener.calls.size(), 1u);
    EXPECT_TRUE(web.opened_urls().empty());
    EXPECT_EQ(log.count(LogLevel::warning), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(WebService, TheDesktopOpenerIsStartedWithoutAShell) {
    TempDir dir;
    // Stands in for xdg-open: writes how many arguments it got and each one, then renames the
    // file into place so that the test never reads half of it.
    const auto program = dir / "fake-opener";
    // $0 is the script's own path, so the result lands beside it as fake-opener.out. The first
    // line is the argument count, followed by one line per argument.
    test::write_file(program,
                     "#!/bin/sh\n"
                     "printf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\"\n"
                     "mv \"$0.tmp\" \"$0.out\"\n");
    // A newly written script is not executable, and starting it would fail without this bit.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);

    RecordingLog log;
    WebOptions options;
    options.opener_program = program.string();
    WebService web(log, options);
    // A shell would end the command at ";", expand ${IFS} to whitespace and run what $(id) and the
    // backquotes enclose. Started directly, the program gets all of these characters unchanged.
    const std::string url = "https://example.com/?q=;touch${IFS}pwned&r=$(id)|`id`";
    ASSERT_TRUE(web.open_url(url));
    const auto out = dir / "fake-opener.out";
    // open_url returns without waiting for the program to finish, so the test keeps polling until
    // the result file appears.
    ASSERT_TRUE(test::poll_until([&] { web.poll(); }, [&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(test::read_file(out), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_EQ(web.opened_urls(), std::vector<std::string>{url});

    options.opener_program = (dir / "no-such-opener").string();
    // Shares the log with the first service, so the single warning counted below also shows that
    // the successful start logged nothing.
    WebService missing(log, options);
    EXPECT_FALSE(missing.open_url("https://example.com/"));
    EXPECT_EQ(log.count(LogLevel::warning), 1u);
    EXPECT_TRUE(log.contains("no-such-opener"));
    EXPECT_TRUE(missing.opened_urls().empty());
}

}  // namespace
}  // namespace cb::runtime
