#pragma once
// The score label of a mission: the class-wide `score` starts at 0 in each scene that holds a
// label, enemies add their score value to it when they die, and the label shows
// "Score: <score>" from the next frame on.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <cstdint>

namespace kz {

class Text;

class ScoreManager : public Component {
public:
    static std::int32_t score;  // the points of the current scene

private:
    Ref<Text> text;  // the plain label on this object

public:
    void onCreate() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<ScoreManager>& t);
};

}  // namespace kz
