/*
 * Exercises the promotion panel from choosing a promotion to showing its picture and opening its
 * link. Remote settings supply the promotion count, picture addresses and links; the index of the
 * next promotion is kept in the prefs, so repeated starts within one harness step through the
 * list. Pictures come from a loopback server, and the tests run frames until the download is
 * answered before looking at the material or the fallback. One test uses the real menu scene
 * instead of the small hand-built panel, to check the timing against the loading overlay.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "promo/CrossPromo.h"
#include "promo/MyAnalytics.h"
#include "runtime/net/web_service.h"
#include "scenes/scenes.h"
#include "support/harness.h"
#include "support/loopback_server.h"
#include "support/poll_until.h"

namespace cb::test {
namespace {

// A small picture as a PNG file's bytes.
std::string png_bytes(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width * height * 4));
    // The factor 37 is odd, so the values repeat only after 256 bytes. A 4 by 3 picture has 48
    // bytes, all different, so swapped rows or channels would show; byte 5, for example, is 185.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 37);
    std::string out;
    // The writer is a C interface, so the lambda captures nothing and gets the output string
    // through the context pointer. Appending keeps the result whole even if the bytes come in
    // several pieces. The last argument is the row stride in bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

// The promotion panel: the picture with its fallback child, its material, the continue button,
// the loading text, and the analytics component the tap reaches.
struct PromoScene {
    CrossPromo* promo = nullptr;
    Object* fallback = nullptr;
    // Held by shared pointer, so a test can keep the material and inspect it after the panel's
    // scene has ended.
    std::shared_ptr<Material> material = std::make_shared<Material>();

    void build(World& w) {
        // The tap sends its event through the registered analytics component, so the scene needs
        // one even though no field here refers to it.
        w.create("Analytics").add<MyAnalytics>();
        Object& o = w.create("CrossPromo");
        promo = &o.add<CrossPromo>();
        promo->CrossPromoMat = material;
        Object& picture = w.create("img");
        promo->img = &picture.add<Image>();
        fallback = &w.create("Fallback", &picture);
        // The fallback and the continue button both start inactive, so finding one active later
        // proves that the panel switched it on.
        fallback->set_active(false);
        promo->TapToContinueBtn = &w.create("TapToContinueBtn");
        promo->TapToContinueBtn->set_active(false);
        promo->LoadingTxt = &w.create("LoadingTxt").add<Text>();
    }
};

struct Promo {
    explicit Promo(const HarnessOptions& options = {}) : h(options) { register_scenes(); }
    Promo(Promo& before, const HarnessOptions& options) : h(before.h, options) { register_scenes(); }

    Harness h;
    PromoScene scene;

    void register_scenes() {
        // The loader captures this and runs again at each load of the scene, so a Promo has to
        // stay at the same address for as long as its harness may load scenes.
        h.world().register_scene("Loading", [this](World& w) {
            // Starting from a fresh PromoScene drops the raw pointers into the previous load's
            // objects and makes a new material, so a texture from an earlier start cannot leak
            // into the next.
            scene = PromoScene{};
            scene.build(w);
        });
        h.world().register_scene("MainMenu", [](World& w) { w.create("Stand-in"); });
    }
    // Loads the panel's scene anew in the same harness and runs one frame so that the panel has
    // started. The prefs carry over between calls, which makes a series of calls behave like
    // successive launches. The returned reference is good until the next scene change.
    CrossPromo& start() {
        h.load("Loading");
        h.frames(1);
        return *scene.promo;
    }
    // Runs frames until the picture's download has been answered.
    bool settle() {
        // Stepping a frame on each poll lets the engine deliver the answer. The result is true
        // once no download is pending, so callers assert it before looking at the outcome.
        return poll_until([this] { h.frames(1); }, [this] { return h.engine().web().pending_downloads() == 0; });
    }
};

// Builds settings for promotions 0 to 5, each with its own link but an empty picture address, so
// that no download gets in the way. The key CrosPromoValue has a single s and serves as the count
// here and as the stored index in the prefs.
std::string remote_with_count(int count, const std::string& extra = {}) {
    std::string json = "{\"CrosPromoValue\": " + std::to_string(count);
    for (int n = 0; n < 6; ++n)
        json += ", \"CrosPromo_" + std::to_string(n) + "\": \"\", \"RateUs_" + std::to_string(n) +
                "\": \"https://store.example/app" + std::to_string(n) + "\"";
    return json + extra + "}";
}

TEST(CrossPromo, ARemoteCountOfThreeRotatesThroughThePromotions) {
    Promo p(HarnessOptions{.remote_settings_json = remote_with_count(3)});
    std::vector<std::string> shown;
    std::vector<int> stored;
    for (int start = 0; start < 4; ++start) {
        shown.push_back(p.start().RateUs);
        // The default of -1 tells a missing entry from a stored 0. With a count of 3 the four
        // starts show 0, 1, 2, 0 and leave 1, 2, 0, 1 behind for the next start.
        stored.push_back(p.h.prefs().get_int("CrosPromoValue", -1));
    }
    EXPECT_THAT(shown, ::testing::ElementsAre("https://store.example/app0", "https://store.example/app1",
                                              "https://store.example/app2", "https://store.example/app0"));
    EXPECT_THAT(stored, ::testing::ElementsAre(1, 2, 0, 1));
}

TEST(CrossPromo, ARemoteCountOfZeroOrNoneAlwaysShowsTheFirstPromotion) {
    for (const std::string& json :
         {remote_with_count(0), std::string("{\"RateUs_0\": \"https://store.example/app0\"}")}) {
        SCOPED_TRACE(json);
        Promo p(HarnessOptions{.remote_settings_json = json});
        for (int start = 0; start < 3; ++start) {
            EXPECT_EQ(p.start().RateUs, "https://store.example/app0");
            // The next index would be 1, which is not below a count of zero, so it goes back to 0
            // and the first promotion comes up at each start. A missing count must act the same
            // way.
            EXPECT_EQ(p.h.prefs().get_int("CrosPromoValue", -1), 0);
        }
    }
}

TEST(CrossPromo, ACountThatShrinksShowsTheStoredPromotionOnceThenWraps) {
    // Promotions 0 to 3 are configured; 4 has gone from the settings along with the larger count.
    Promo p(HarnessOptions{.remote_settings_json =
                               "{\"CrosPromoValue\": 5, \"RateUs_0\": \"https://store.example/app0\", "
                               "\"RateUs_3\": \"https://store.example/app3\"}"});
    p.h.prefs().set_int("CrosPromoValue", 4);
    // Set after construction, this replaces the count of 5 from the JSON. The stored index 4 is
    // now beyond the count when the panel starts.
    p.h.remote().set("CrosPromoValue", "2");
    CrossPromo& promo = p.start();
    EXPECT_EQ(promo.RateUs, "");
    EXPECT_EQ(promo.url, "");
    EXPECT_TRUE(p.scene.fallback->active_self());  // an absent picture ends in the fallback
    // The wrap is a reset to 0, not a remainder: the index after 4 is 5, and 5 modulo 2 would have
    // given 1.
    EXPECT_EQ(p.h.prefs().get_int("CrosPromoValue", -1), 0);
    EXPECT_EQ(p.h.engine().web().pending_downloads(), 0u);
}

TEST(CrossPromo, AnOfflineStartShowsTheFallbackAndStillAdvances) {
    // The settings still hold a count of 3 while the network is down, so the index can move from 0
    // to 1 although no promotion is chosen.
    Promo p(HarnessOptions{.network = Reachability::none, .remote_settings_json = remote_with_count(3)});
    CrossPromo& promo = p.start();
    EXPECT_TRUE(p.scene.fallback->active_self());
    EXPECT_EQ(promo.url, "");
    EXPECT_EQ(promo.RateUs, "");
    EXPECT_EQ(p.h.prefs().get_int("CrosPromoValue"), 1);
    EXPECT_EQ(p.h.engine().web().pending_downloads(), 0u);
    // A tap with nothing chosen sends the event and opens nothing.
    promo.CrossPromoURL();
    EXPECT_TRUE(p.h.engine().web().opened_urls().empty());
    // An empty link is passed over silently, unlike a link with the wrong scheme, which is logged
    // as a warning.
    EXPECT_EQ(p.h.log().count(LogLevel::warning), 0u);
}

TEST(CrossPromo, TheTapSendsTheEventBeforeTheLinkOpens) {
    Promo p(HarnessOptions{.remote_settings_json = remote_with_count(3)});
    CrossPromo& promo = p.start();
    // Both listeners append to the same list, so it records the order between the event and the
    // link and not just that both happened.
    std::vector<std::string> order;
    p.h.analytics().set_event_listener([&](const runtime::AnalyticsEvent& e) { order.push_back("event " + e.name); });
    p.h.engine().web().set_open_listener([&](std::string_view url) { order.push_back("link " + std::string(url)); });
    promo.CrossPromoURL();
    EXPECT_THAT(order, ::testing::ElementsAre("event CrossPromoAdsClick", "link https://store.example/app0"));
    const auto events = p.h.analytics().events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].params.empty());
}

TEST(CrossPromo, ALinkThatIsNoWebAddressIsNotOpened) {
    // The last entry begins with http but has another scheme, so comparing just the first four
    // letters would let it through. The market scheme is refused as well, although it names a
    // store page.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "market://details?id=x", "httpx://a"}) {
        SCOPED_TRACE(link);
        Promo p(HarnessOptions{.remote_settings_json = "{\"RateUs_0\": \"" + std::string(link) + "\"}"});
        CrossPromo& promo = p.start();
        promo.CrossPromoURL();
        EXPECT_TRUE(p.h.engine().web().opened_urls().empty());
        EXPECT_EQ(p.h.log().count(LogLevel::warning), 1u);
        EXPECT_EQ(p.h.analytics().events().size(), 1u);  // the event still goes out
    }
}

TEST(CrossPromo, TheDownloadedPictureBecomesTheMaterialsTextureAndShows) {
    const std::string png = png_bytes(4, 3);
    // The handlers run while the server lives and hold the picture by reference, so the picture is
    // declared first. The settings come after the server because they contain its address.
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/promo.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    });
    Promo p(HarnessOptions{.remote_settings_json =
                               "{\"CrosPromoValue\": 2, \"CrosPromo_0\": \"" + server.url("/promo.png") + "\"}"});
    CrossPromo& promo = p.start();
    EXPECT_EQ(promo.url, server.url("/promo.png"));
    ASSERT_TRUE(p.settle());
    // An answered download is not yet a shown picture; the extra frames give the panel time to
    // take the answer and set the texture.
    p.h.frames(2);
    const TexturePtr texture = p.scene.material->main_texture_image;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 4);
    EXPECT_EQ(texture->height, 3);
    EXPECT_EQ(texture->rgba.size(), 4u * 3u * 4u);
    // Byte 5 is the green value of the second pixel in the first row, 5 * 37 = 185. It survives
    // exactly because PNG is lossless.
    EXPECT_EQ(texture->rgba[5], static_cast<unsigned char>(5 * 37));
    EXPECT_EQ(promo.img->material, p.scene.material);
    EXPECT_FALSE(p.scene.fallback->active_self());
    EXPECT_EQ(p.h.log().count(LogLevel::warning), 0u);
}

TEST(CrossPromo, AFailedDownloadShowsTheFallback) {
    // A 16-bit greyscale PGM, and a small PNG that would decode to 16 MB.
    const std::string pgm16 = "P5\n64 64\n65535\n" + std::string(std::size_t{64} * 64 * 2, '\x7f');
    std::string huge_png;
    {
        // One grey value throughout compresses to a small file, but decoded to four channels it
        // takes 2048 * 2048 * 4 = 16,777,216 bytes. The refusal therefore has to come from the
        // picture's dimensions, not from the length of the download.
        const std::vector<unsigned char> grey(std::size_t{2048} * 2048, 90);
        stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                           static_cast<std::size_t>(size));
            },
            &huge_png, 2048, 2048, 1, grey.data(), 2048);
    }
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/gone.png", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        // The header claims a PNG while the body is HTML, so the bytes themselves have to decide
        // whether this is a picture.
        s.Get("/page.png",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("<html></html>", "image/png"); });
        s.Get("/grey16.pgm", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(pgm16, "image/x-portable-graymap");
        });
        s.Get("/huge.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(huge_png, "image/png"); });
    });
    // Gives an address where no server answers, which covers a failure of the connection itself
    // next to the HTTP error and the unusable bodies.
    RefusedPort refused;
    struct Case {
        std::string address;
        std::size_t warnings;  // an answer that is no usable picture is one
    };
    // A 404 and a refused connection are ordinary download failures and log nothing. The other
    // three arrive with success but cannot be used as a picture, and that is worth one warning
    // each.
    for (const Case& c :
         {Case{server.url("/gone.png"), 0}, Case{server.url("/page.png"), 1}, Case{server.url("/grey16.pgm"), 1},
          Case{server.url("/huge.png"), 1}, Case{refused.url("/promo.png"), 0}}) {
        SCOPED_TRACE(c.address);
        // The answer lands half a second after the request, however fast the server is.
        Promo p(HarnessOptions{.remote_settings_json = "{\"CrosPromo_0\": \"" + c.address + "\"}",
                               .network_answer_seconds = 0.5});
        CrossPromo& promo = p.start();
        // The half-second delay makes this check dependable: without it a quick local answer could
        // already have switched the fallback on.
        EXPECT_FALSE(p.scene.fallback->active_self());  // not before the answer
        ASSERT_TRUE(p.settle());
        p.h.frames(2);
        EXPECT_TRUE(p.scene.fallback->active_self());
        EXPECT_FALSE(p.scene.material->main_texture_image);
        // The image gets its material only along with a usable picture, so after a failure it must
        // still have none.
        EXPECT_FALSE(promo.img->material);
        EXPECT_EQ(p.h.log().count(LogLevel::warning), c.warnings);
    }
}

TEST(CrossPromo, APictureAddressThatIsNoWebAddressIsAFailedDownloadWithOneWarning) {
    for (const char* address : {"file:///etc/passwd", "ftp://example.org/p.png", "/tmp/p.png"}) {
        SCOPED_TRACE(address);
        Promo p(HarnessOptions{.remote_settings_json = "{\"CrosPromo_0\": \"" + std::string(address) + "\"}"});
        p.start();
        EXPECT_TRUE(p.scene.fallback->active_self());
        // These addresses are turned down before any request is made, so the fallback is up after
        // the first frame and there is nothing to wait for.
        EXPECT_EQ(p.h.engine().web().pending_downloads(), 0u);
        EXPECT_EQ(p.h.log().count(LogLevel::warning), 1u);
    }
}

TEST(CrossPromo, APanelGoneBeforeTheAnswerIsLeftAlone) {
    const std::string png = png_bytes(2, 2);
    // The promise and its future are declared before the server because the handler waits on the
    // future from the server's side. Holding the answer back this way guarantees that the scene
    // changes first, with no reliance on sleeps.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/promo.png", [&](const httplib::Request&, httplib::Response& res) {
            released.wait();  // the answer comes only once the test lets it
            res.set_content(png, "image/png");
        });
    });
    Promo p(HarnessOptions{.remote_settings_json = "{\"CrosPromo_0\": \"" + server.url("/promo.png") + "\"}"});
    p.start();
    // This extra reference keeps the material available for the check below, whatever the scene
    // change does to the panel that used it.
    std::shared_ptr<Material> material = p.scene.material;
    p.h.load("MainMenu");  // the panel's scene ends while the download runs
    release.set_value();
    ASSERT_TRUE(p.settle());
    p.h.frames(2);
    EXPECT_FALSE(material->main_texture_image);
    EXPECT_EQ(p.h.log().count(LogLevel::error), 0u);
}

// The menu's loading overlay hides two seconds after the menu wakes; a promotion whose answer
// lands later still shows its picture, in its own colours, or its fallback.
TEST(CrossPromo, TheMenusPromotionKeepsAnAnswerThatLandsAfterTheOverlayHid) {
    std::string red_png;
    // Four opaque red pixels, two by two, so a row is 8 bytes. A single plain colour makes any
    // tint visible in the comparison further down.
    const std::vector<unsigned char> red{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
        },
        &red_png, 2, 2, 4, red.data(), 8);
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/red.png",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(red_png, "image/png"); });
        s.Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("down", "text/plain");
        });
    });
    for (const std::string path : {"/red.png", "/broken.png"}) {
        SCOPED_TRACE(path);
        // The answer comes at 3 s and the overlay goes at 2 s. Looking at 2.5 s and again at 3.5 s
        // puts one check between the two moments and one after both.
        Harness h(HarnessOptions{.remote_settings_json = "{\"CrosPromo_0\": \"" + server.url(path) + "\"}",
                                 .network_answer_seconds = 3});
        citybus::scenes::register_all(h.world());
        h.load("MainMenu");
        h.seconds(2.5);
        // Returns a reference, so a missing name throws instead of giving a null pointer. The
        // search covers inactive objects too, which is needed to find the hidden overlay and the
        // fallback.
        auto named = [&](std::string_view name) -> Object& {
            for (Object* o : h.world().objects())
                if (o->name() == name) return *o;
            throw std::runtime_error("no object " + std::string(name));
        };
        ASSERT_FALSE(named("Loading1").active_self()) << "the overlay has gone before the answer";
        h.seconds(1);
        const Image& picture = *named("img").get<Image>();
        if (path == "/red.png") {
            ASSERT_TRUE(picture.material);
            ASSERT_TRUE(picture.material->main_texture_image);
            EXPECT_EQ(picture.material->main_texture_image->rgba, red);
            // The final colour depends on the image, its material and the texture together, so all
            // three are checked: the texture must be the served bytes and the two colours must be
            // white.
            EXPECT_EQ(picture.color, Color::white()) << "the picture is not tinted by the button's face";
            EXPECT_EQ(picture.material->color, Color::white());
            EXPECT_FALSE(named("PromoFallback").active_self());
        } else {
            EXPECT_FALSE(picture.material);
            EXPECT_TRUE(named("PromoFallback").active_self()) << "the failed answer shows the fallback";
        }
    }
}

TEST(CrossPromo, LoadSceneShowsLoadingFirst) {
    Promo p(HarnessOptions{.network = Reachability::none});
    CrossPromo& promo = p.start();
    promo.LoadScene("MainMenu");
    // The text changes within the call while the scene changes on the next frame. It has to be
    // read before that frame, since the pointer leads into the scene that is about to end.
    EXPECT_EQ(p.scene.promo->LoadingTxt->text, "LOADING...");
    EXPECT_EQ(p.h.world().scene_name(), "Loading");
    p.h.frames(1);
    EXPECT_EQ(p.h.world().scene_name(), "MainMenu");
}

TEST(CrossPromo, TheContinueButtonShowsThreeSecondsAfterTheCall) {
    Promo p(HarnessOptions{.network = Reachability::none});
    CrossPromo& promo = p.start();
    // Started through its published name, the way a scene's event would reach it.
    ASSERT_TRUE(promo.call("waitonEnable"));
    // The two checks fall at 2.9 s and 3.1 s, which leaves several frames on either side of the
    // three-second mark for rounding.
    p.h.seconds(2.9);
    EXPECT_FALSE(promo.TapToContinueBtn->active_self());
    p.h.seconds(0.2);
    EXPECT_TRUE(promo.TapToContinueBtn->active_self());
}

}  // namespace
}  // namespace cb::test
