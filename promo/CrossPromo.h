// CrossPromo: the loading panel's promotion of another app. Each start picks the next promotion
// of a remotely configured rotation, downloads its picture and keeps its link for a tap; the
// continue button shows three seconds after the panel is enabled.
#pragma once

#include <memory>
#include <string>

#include "platform/core.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/web.h"

class CrossPromo : public cb::Component {
    CB_COMPONENT(CrossPromo)
public:
    std::string url;                              // the picture address chosen at this start
    std::string RateUs;                           // the link chosen at this start
    std::shared_ptr<cb::Material> CrossPromoMat;  // receives the downloaded picture
    cb::Ref<cb::Image> img;                       // the picture; its first child is the fallback
    cb::Ref<cb::Object> TapToContinueBtn;
    cb::Ref<cb::Text> LoadingTxt;

    void waitonEnable();
    void TapToContinue();
    void CrossPromoURL();
    void LoadScene(const std::string& SceneName);
    cb::Routine DownloadImage(std::string MediaUrl);

    [[nodiscard]] const cb::OperationTable& operations() const override;

protected:
    void on_start() override;

private:
    void show_fallback();
    // The download's outcome: the picture in the material and on the image, or the fallback.
    void take_picture(const cb::ImageDownload& result);
};
