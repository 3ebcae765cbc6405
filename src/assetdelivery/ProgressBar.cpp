/*
 * Keeps a fraction and a download size and shows both through a slider and a text label. Each
 * setter stores its value and then redraws everything through refresh(), so the two displays agree
 * whichever value changed last.
 */
#include "assetdelivery/ProgressBar.h"

#include "platform/core/NumberFormat.h"

namespace kz {

void ProgressBar::reflect(TypeBuilder<ProgressBar>& t) {
    t.state("totalDownloadSizeInMB", &ProgressBar::totalDownloadSizeInMB)
        .state("percentComplete", &ProgressBar::percentComplete)
        .field("slider", &ProgressBar::slider)
        .field("percentLabel", &ProgressBar::percentLabel);
}

void ProgressBar::beforeFirstFrame() {
    TotalDownloadSizeInMB(0);
    PercentComplete(0);
}

void ProgressBar::TotalDownloadSizeInMB(std::int32_t mb) {
    totalDownloadSizeInMB = mb;
    refresh();
}

void ProgressBar::PercentComplete(float p) {
    percentComplete = p;
    refresh();
}

void ProgressBar::refresh() {
    if (Slider* s = slider.get()) s->setValue(percentComplete);
    if (RichText* l = percentLabel.get()) {
        // The slider takes the fraction as it is, while the label needs percent: 0.5 becomes 50,
        // and a size of 0 leaves out the MB part.
        const std::string percent = formatNumber(percentComplete * 100.f, "0.0");
        l->setText(totalDownloadSizeInMB != 0 ? formatText("{0}% - {1}MB", {percent, totalDownloadSizeInMB})
                                              : formatText("{0}%", {percent}));
    }
}

KZ_REGISTER_COMPONENT(ProgressBar);

}  // namespace kz
