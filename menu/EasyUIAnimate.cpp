/*
 * Animates a UI element's position, scale and colour as three independent chains. Each chain is a
 * routine that sets the start state, waits its delay and starts a tween, whose completion callback
 * may deactivate a chosen object, start the way back or run the chain again. on_enable caches the
 * components that the move and colour steps work on, so it has to run before them. on_disable
 * stops routines and tweens.
 */
#include "menu/EasyUIAnimate.h"

#include <functional>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace {

constexpr const char* kMoveMissing =
    "<color=red>Missing Reference:</color><color=black> You have selected disable object OnComplete but not "
    "assigned a gameObject in <b>Animate in XY Axis</b>. Assign a gameObject.</color>";
constexpr const char* kScaleMissing =
    "<color=red>Missing Reference:</color> You have selected disable object OnComplete but not assigned a "
    "gameObject in <b>Animate Scale</b>. Assign a gameObject.";
constexpr const char* kColorMissing =
    "<color=red>Missing Reference:</color> You have selected disable object OnComplete but not assigned a "
    "gameObject in <b>Animate Color</b>. Assign a gameObject.";

}  // namespace

// Life-cycle ------------------------------------------------------------------------------------

void EasyUIAnimate::on_enable() {
    cb::Object& element = object();
    _thisRect = element.get<cb::LayoutRect>();
    if (auto* image = element.get<cb::Image>()) {
        isImage = true;
        _image = image;
    }
    if (auto* text = element.get<cb::Text>()) {
        isText = true;
        _text = text;
    }
    if (auto* raw = element.get<cb::RawImage>()) {
        isRawImage = true;
        _rawImage = raw;
    }
    Initialize();
}

void EasyUIAnimate::Initialize() {
    if (MoveStartOnEnable && Move) start_routine(DoMove());
    // The colour animation has no start-on-enable switch of its own: the scale's governs it.
    if (ScaleStartInEnable) {
        if (Scale) start_routine(DoScale());
        if (DoColorTween) start_routine(DoColor());
    }
}

void EasyUIAnimate::on_start() {
    if (Move) start_routine(DoMove());
    if (Scale) start_routine(DoScale());
    if (DoColorTween) start_routine(DoColor());
}

void EasyUIAnimate::on_disable() {
    // Ends routines still waiting out a delay, which would otherwise start their tweens on a
    // disabled element.
    stop_all_routines();
    cb::tweens(world()).stop_all();
}

void EasyUIAnimate::run_again(cb::Routine routine) {
    // A completion step may have deactivated this very element; then there is nothing to run.
    if (object().active_in_hierarchy()) start_routine(std::move(routine));
}

// Packs ease, clock and next step into the options of a tween. The callback holds a Ref instead of
// this and does nothing if the component is gone by the time the tween ends.
cb::TweenOptions EasyUIAnimate::then(cb::Ease ease, bool real_time, void (EasyUIAnimate::*step)()) {
    cb::Ref<EasyUIAnimate> self(this);
    return {ease, real_time, [self, step] {
                if (EasyUIAnimate* me = self.get()) (me->*step)();
            }};
}

// Move ------------------------------------------------------------------------------------------

cb::Routine EasyUIAnimate::DoMove() {
    // The start position is set before the delay, so the element waits where the move will begin.
    if (auto* rect = _thisRect.get()) rect->anchored_position = {MoveStartX, MoveStartY};
    co_await cb::wait_seconds(MoveDelay);
    // Looked up again after the wait, because the rect may have gone while the routine was
    // suspended.
    if (auto* rect = _thisRect.get())
        cb::tweens(world()).anchored_position(*rect, {MoveEndX, MoveEndY}, MoveTime,
                                              then(MoveEasy, MoveIgnoreTimescale, &EasyUIAnimate::OnCompleteDoMoveX));
}

void EasyUIAnimate::OnCompleteDoMoveX() {
    if (MoveDisableObjectOnComplete) {
        if (cb::Object* target = MoveDisableObject.get())
            target->set_active(false);
        else
            world().log().info(kMoveMissing);
    }
    // Has to follow the deactivation: if the target was this element or a parent, run_again finds
    // it inactive and the loop ends.
    if (MoveRepeating) run_again(DoMove());
}

// Scale -----------------------------------------------------------------------------------------

cb::Routine EasyUIAnimate::DoScale() {
    // The popping chain replaces this one entirely: ScaleOnComplete is not reached, so
    // ScaleDisableObjectOnComplete and ScaleRepeating have no effect on it.
    if (PopingEffect) {
        start_routine(DoScalePoping());
        co_return;
    }
    object().set_local_scale({StartScale, StartScale, StartScale});
    co_await cb::wait_seconds(ScaleDelay);
    cb::tweens(world()).uniform_scale(object(), EndScale, ScaleTime,
                                      then(ScaleEase, ScaleIgnoreTimescale, &EasyUIAnimate::ScaleOnComplete));
}

void EasyUIAnimate::ScaleOnComplete() {
    if (ScaleDisableObjectOnComplete) {
        if (cb::Object* target = ScaleDisableObject.get())
            target->set_active(false);
        else
            world().log().info(kScaleMissing);
    }
    if (ScaleRepeating && !PopingEffect) run_again(DoScale());
}

cb::Routine EasyUIAnimate::DoScalePoping() {
    object().set_local_scale({StartScale, StartScale, StartScale});
    co_await cb::wait_seconds(ScaleDelay);
    // Half of ScaleTime goes out and half back: from 1 to 1.2 with a ScaleTime of 0.4 takes 0.2
    // each way.
    cb::tweens(world()).uniform_scale(object(), EndScale, ScaleTime / 2,
                                      then(ScaleEase, ScaleIgnoreTimescale, &EasyUIAnimate::PopingOncomplete));
}

void EasyUIAnimate::PopingOncomplete() {
    // The way back has no ease of its own: the service's default shapes it.
    cb::tweens(world()).uniform_scale(
        object(), StartScale, ScaleTime / 2,
        then(cb::kDefaultEase, ScaleIgnoreTimescale, &EasyUIAnimate::PopingOnCompleteStageTwo));
}

// Loops without a repeat switch, waiting ScaleDelay before each round, until the element is
// inactive or disabled.
void EasyUIAnimate::PopingOnCompleteStageTwo() { run_again(DoScalePoping()); }

// Colour ----------------------------------------------------------------------------------------

void EasyUIAnimate::set_colors(cb::Color color) {
    if (isImage)
        if (auto* image = _image.get()) image->color = color;
    if (isText)
        if (auto* text = _text.get()) text->color = color;
    if (auto* raw = _rawImage.get()) raw->color = color;
}

// Gathers one fade per graphic first and starts them afterwards, because the countdown needs the
// full number before any fade can finish.
void EasyUIAnimate::tween_colors(cb::Color to, void (EasyUIAnimate::*step)()) {
    // One fade of the element, however many graphics it carries: the completion step runs once,
    // when the last of them has arrived. Run once per graphic, each loop would start the next
    // fade as many times over, doubling the element's tweens every loop.
    std::vector<std::function<void(cb::TweenOptions)>> fades;
    cb::Tweens& service = cb::tweens(world());
    if (isImage)
        if (auto* image = _image.get())
            fades.emplace_back([&service, image, to, this](cb::TweenOptions o) {
                service.color(*image, to, DoColorTime, std::move(o));
            });
    if (isText)
        if (auto* text = _text.get())
            fades.emplace_back([&service, text, to, this](cb::TweenOptions o) {
                service.color(*text, to, DoColorTime, std::move(o));
            });
    if (isRawImage)
        if (auto* raw = _rawImage.get())
            fades.emplace_back(
                [&service, raw, to, this](cb::TweenOptions o) { service.color(*raw, to, DoColorTime, std::move(o)); });
    // With no graphic there is no tween to finish, so step is not called and the colour chain ends
    // here.
    if (fades.empty()) return;
    cb::TweenOptions whole = then(ColorEase, ColorIgnoreTimescale, step);
    // Shared by the callbacks. With an image and a text it starts at 2; the first arrival leaves
    // 1, the second reaches 0 and runs the step once.
    auto left = std::make_shared<std::size_t>(fades.size());
    for (auto& fade : fades) {
        cb::TweenOptions one{whole.ease, whole.real_time, [left, done = whole.on_complete] {
                                 if (--*left == 0) done();
                             }};
        fade(std::move(one));
    }
}

cb::Routine EasyUIAnimate::DoColor() {
    set_colors(StartColor);
    co_await cb::wait_seconds(DoColorDelay);
    tween_colors(EndColor, &EasyUIAnimate::ColorOnComplete);
}

void EasyUIAnimate::ColorOnComplete() {
    if (ColorDisableObjectOnComplete) {
        if (cb::Object* target = ColorDisableObject.get())
            target->set_active(false);
        else
            world().log().warning(kColorMissing);
    }
    // Boomerang wins over repeating: with it set, the colour fades back to StartColor and then
    // loops, whatever ColorRepeating says. With neither set the chain stops at EndColor.
    if (ColorRepeating && !BoomerangColor)
        run_again(DoColor());
    else if (BoomerangColor)
        tween_colors(StartColor, &EasyUIAnimate::BoomerangColorOnComplete);
}

// DoColor sets StartColor again, which the fade back has just reached, so only the DoColorDelay
// pause shows between rounds.
void EasyUIAnimate::BoomerangColorOnComplete() { run_again(DoColor()); }
