#include "shell/ScoreManager.h"

#include "platform/ui/Text.h"

#include <charconv>
#include <cstring>

namespace kz {

std::int32_t ScoreManager::score = 0;

void ScoreManager::onCreate() {
    text = Ref(getComponent<Text>());
    score = 0;
}

void ScoreManager::eachFrame() {
    Text* label = text.get();
    if (!label) return;
    // Written into the label's own string, which keeps its room: no allocation per frame.
    static constexpr char kPrefix[] = "Score: ";
    char buf[sizeof(kPrefix) + 12];
    std::memcpy(buf, kPrefix, sizeof(kPrefix) - 1);
    char* end = std::to_chars(buf + sizeof(kPrefix) - 1, buf + sizeof(buf), score).ptr;
    label->text.assign(buf, end);
}

void ScoreManager::reflect(TypeBuilder<ScoreManager>& t) {
    t.classWide("score", &ScoreManager::score).state("text", &ScoreManager::text);
}

KZ_REGISTER_COMPONENT(ScoreManager);

}  // namespace kz
