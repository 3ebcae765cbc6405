/*
 * Rewrites a text label each frame from a prefix and a class-wide counter. Creation zeroes the
 * counter, the step before the first frame swaps the prefix for a translated word if the table has
 * one, and eachFrame joins the two.
 */
#include "shell/ScoreManager.h"

#include "localization/LocalizationManager.h"
#include "platform/ui/Text.h"

#include <charconv>

namespace kz {

std::int32_t ScoreManager::score = 0;

void ScoreManager::onCreate() {
    text = Ref(getComponent<Text>());
    score = 0;
}

void ScoreManager::beforeFirstFrame() {
    if (!LocalizationManager::instance) return;
    const std::string word = LocalizationManager::instance.GetText("score_label");
    if (word != "Undefined") prefix_ = word + ": ";
}

void ScoreManager::eachFrame() {
    Text* label = text.get();
    if (!label) return;
    // Written into the label's own string, which keeps its room: no allocation per frame.
    char digits[12];
    // The longest value, -2147483648, takes 11 characters, so 12 are enough; no terminator is
    // written, so the returned end bounds the append.
    char* end = std::to_chars(digits, digits + sizeof(digits), score).ptr;
    label->text.assign(prefix_);
    label->text.append(digits, end);
}

void ScoreManager::reflect(TypeBuilder<ScoreManager>& t) {
    t.classWide("score", &ScoreManager::score).state("text", &ScoreManager::text);
}

KZ_REGISTER_COMPONENT(ScoreManager);

}  // namespace kz
