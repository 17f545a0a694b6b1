// EasyUIAnimate: plays up to three animations on one interface element whenever it is enabled:
// a move of its anchored position, a change of its uniform scale (a plain scale-in or an
// endless popping pulse) and a colour fade (optionally there and back, over and over). Each has
// its own switch, start and end values, duration, delay (game time), ease, time mode,
// repetition and an object to deactivate after each completed run.
//
// Disabling the element stops its routines and every tween of the application, each left
// where it stood.
#pragma once

#include "platform/core.h"
#include "platform/tween.h"
#include "platform/ui.h"

class EasyUIAnimate : public cb::Component {
    CB_COMPONENT(EasyUIAnimate)
public:
    // Move.
    bool Move = false;
    float MoveStartX = 0;
    float MoveStartY = 0;
    float MoveEndX = 0;
    float MoveEndY = 0;
    float MoveTime = 0.5f;
    float MoveDelay = 0;
    bool MoveIgnoreTimescale = true;
    bool MoveStartOnEnable = true;
    bool MoveRepeating = false;
    bool MoveDisableObjectOnComplete = false;
    cb::Ref<cb::Object> MoveDisableObject;
    cb::Ease MoveEasy = cb::Ease::linear;

    // Scale.
    bool Scale = false;
    bool PopingEffect = false;
    float StartScale = 0;
    float EndScale = 1;
    float ScaleTime = 0.5f;
    float ScaleDelay = 0;
    bool ScaleIgnoreTimescale = true;
    bool ScaleStartInEnable = true;  // also starts the colour animation on enable
    bool ScaleRepeating = false;
    bool ScaleDisableObjectOnComplete = false;
    cb::Ref<cb::Object> ScaleDisableObject;
    cb::Ease ScaleEase = cb::Ease::linear;

    // Colour.
    bool DoColorTween = false;
    bool isImage = false;
    bool isText = false;
    bool isRawImage = false;
    cb::Color StartColor{1, 1, 1, 0};
    cb::Color EndColor{1, 1, 1, 1};
    bool ColorIgnoreTimescale = true;
    float DoColorTime = 1;
    float DoColorDelay = 1;
    bool ColorDisableObjectOnComplete = false;
    bool ColorRepeating = false;
    bool BoomerangColor = false;
    cb::Ref<cb::Object> ColorDisableObject;
    cb::Ease ColorEase = cb::Ease::linear;

    // The element's parts, taken when it is enabled.
    cb::Ref<cb::LayoutRect> _thisRect;
    cb::Ref<cb::Image> _image;
    cb::Ref<cb::Text> _text;
    cb::Ref<cb::RawImage> _rawImage;

    void Initialize();
    cb::Routine DoMove();
    void OnCompleteDoMoveX();
    cb::Routine DoScale();
    void ScaleOnComplete();
    cb::Routine DoScalePoping();
    void PopingOncomplete();
    void PopingOnCompleteStageTwo();
    cb::Routine DoColor();
    void ColorOnComplete();
    void BoomerangColorOnComplete();

protected:
    void on_enable() override;
    void on_start() override;
    void on_disable() override;

private:
    // A completion step that runs only while this component is still there.
    [[nodiscard]] cb::TweenOptions then(cb::Ease ease, bool real_time, void (EasyUIAnimate::*step)());
    void run_again(cb::Routine routine);
    void set_colors(cb::Color color);
    void tween_colors(cb::Color to, void (EasyUIAnimate::*step)());
};
