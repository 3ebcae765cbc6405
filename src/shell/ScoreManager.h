#pragma once
// The score label of a mission: the class-wide `score` starts at 0 in each scene that holds a
// label, enemies add their score value to it when they die, and the label shows
// "Score: <score>" from the next frame on — the word in the language in use (the string
// table's "score_label": "Score", "Skor"), the English one where no table has it.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <string>

namespace kz {

class Text;

class ScoreManager : public Component {
public:
    static std::int32_t score;  // the points of the current scene

private:
    Ref<Text> text;  // the plain label on this object

public:
    void onCreate() override;
    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<ScoreManager>& t);

private:
    std::string prefix_ = "Score: ";
};

}  // namespace kz
