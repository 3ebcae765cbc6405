#pragma once
// A progress bar: a slider showing 0..1 and a label "12.5%" or, once the download size is
// known, "12.5% - 4MB". Used by the loading transition and the pack screen.
#include "platform/core/Reflection.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <cstdint>

namespace kz {

class ProgressBar : public Component {
private:
    std::int32_t totalDownloadSizeInMB = 0;
    float percentComplete = 0;

public:
    Ref<Slider> slider;
    Ref<RichText> percentLabel;

    std::int32_t TotalDownloadSizeInMB() const { return totalDownloadSizeInMB; }
    void TotalDownloadSizeInMB(std::int32_t mb);
    float PercentComplete() const { return percentComplete; }
    void PercentComplete(float p);

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<ProgressBar>& t);

private:
    void refresh();
};

}  // namespace kz
