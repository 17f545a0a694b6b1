#include "promo/CrossPromo.h"
#include "mission/saved_keys.h"

#include <cctype>
#include <string_view>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/remote_settings.h"
#include "platform/web.h"
#include "promo/MyAnalytics.h"

namespace {

// The promotion addresses come from remote settings: only web addresses are followed.
bool is_web_address(std::string_view address) {
    auto starts_with = [address](std::string_view scheme) {
        if (address.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
        return true;
    };
    return starts_with("http://") || starts_with("https://");
}

}  // namespace

void CrossPromo::on_start() {
    cb::World& w = world();
    cb::Prefs& prefs = w.prefs();
    if (w.device().reachability() != cb::Reachability::none) {
        const std::string n = std::to_string(prefs.get_int(saved_keys::CrosPromoValue));
        url = w.remote().get_string("CrosPromo_" + n);
        RateUs = w.remote().get_string("RateUs_" + n);
        start_routine(DownloadImage(url));
    } else {
        show_fallback();
    }
    // The rotation moves on whether or not a picture could be had.
    prefs.set_int(saved_keys::CrosPromoValue, prefs.get_int(saved_keys::CrosPromoValue) + 1);
    if (prefs.get_int(saved_keys::CrosPromoValue) >= w.remote().get_int("CrosPromoValue"))
        prefs.set_int(saved_keys::CrosPromoValue, 0);
}

cb::Routine CrossPromo::DownloadImage(std::string MediaUrl) {
    if (MediaUrl.empty()) {
        show_fallback();
        co_return;
    }
    if (!is_web_address(MediaUrl)) {
        world().log().warning("Promotion picture not downloaded: \"" + MediaUrl + "\" is not an http or https address");
        show_fallback();
        co_return;
    }
    // The answer arrives on the main thread during a later frame. It is taken by the component
    // itself, not by this routine: the panel may be hidden by then (the loading overlay goes two
    // seconds after the menu wakes, ending its routines), and its outcome still counts. A panel
    // whose scene has ended is gone, and is never touched.
    cb::Ref<CrossPromo> self(this);
    world().web().download_image(MediaUrl, [self](const cb::ImageDownload& result) {
        if (CrossPromo* promo = self.get()) promo->take_picture(result);
    });
}

void CrossPromo::take_picture(const cb::ImageDownload& result) {
    if (result.status != cb::ImageDownload::Status::ok || !result.texture) {
        show_fallback();
        return;
    }
    if (CrossPromoMat) CrossPromoMat->main_texture_image = result.texture;
    if (cb::Image* picture = img.get()) {
        picture->material = CrossPromoMat;
        // The picture shows in its own colours, not tinted by the face colour the button had.
        picture->color = cb::Color::white();
    }
}

void CrossPromo::show_fallback() {
    cb::Image* picture = img.get();
    if (picture && picture->object().child_count() > 0) picture->object().child(0)->set_active(true);
}

void CrossPromo::waitonEnable() { call_later("TapToContinue", 3); }

void CrossPromo::TapToContinue() {
    if (cb::Object* button = TapToContinueBtn.get()) button->set_active(true);
}

void CrossPromo::CrossPromoURL() {
    if (MyAnalytics::instance) MyAnalytics::instance->Analytics__CrossPromo();
    if (RateUs.empty()) return;  // no promotion was chosen (offline start)
    if (!is_web_address(RateUs)) {
        world().log().warning("Promotion link not opened: \"" + RateUs + "\" is not an http or https address");
        return;
    }
    world().web().open_url(RateUs);
}

void CrossPromo::LoadScene(const std::string& SceneName) {
    if (LoadingTxt) LoadingTxt->text = "LOADING...";
    world().load_scene(SceneName);
}

const cb::OperationTable& CrossPromo::operations() const {
    static const cb::OperationTable table{
        cb::op("waitonEnable", &CrossPromo::waitonEnable),
        cb::op("TapToContinue", &CrossPromo::TapToContinue),
        cb::op("CrossPromoURL", &CrossPromo::CrossPromoURL),
        cb::op("LoadScene", &CrossPromo::LoadScene),
    };
    return table;
}
