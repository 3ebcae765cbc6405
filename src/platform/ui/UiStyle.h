#pragma once
// The UI's one style. The style sheet (content/ui/style.json) names a colour set, a font scale
// and roles — "window", "button", "button.primary", "text.title", ... — each a set of field
// values for the element's image ("image"), its own label ("label"), its children's labels
// ("labels", a button's caption) and its widget ("widget", a button's state colours, where it
// has one). A UiStyle
// on an element puts its role's values on it when it is created, over what the scene says, so
// scenes name the role and leave the look to the sheet; content/README.md lists the roles.
//
//   {"colours": {"navy": "#101A33F2", ...}, "sizes": {"title": 60, ...},
//    "roles": {"button": {"image": {"sprite": "textures/ui_button.png", "type": "Sliced",
//                                   "border": [30, 30, 30, 30], "color": "$slate"},
//                         "labels": {"fontSize": "$button", "color": "$text"}},
//              "button.primary": {"like": "button", "image": {"color": "$blue"}}}}
//
// "$name" stands for an entry of the colour set or the sizes; "like" takes another role's
// values first.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>
#include <string_view>
#include <vector>

namespace kz {

class GameObject;

class UiStyle : public Component {
public:
    std::string role;

    void onCreate() override;

    static void reflect(TypeBuilder<UiStyle>& t);
};

// Puts a role's values on an element; false with the reason (unknown role, a field the
// element's components do not have, a bad value, a sheet that does not load).
bool applyUiStyle(GameObject& element, std::string_view role, std::string& error);
// The roles of the style sheet in use (empty when it does not load).
std::vector<std::string> uiStyleRoles();
// Forgets the loaded sheet (the next use reads the content folder again).
void reloadUiStyle();

}  // namespace kz
