#pragma once
// The hangar's showroom: a spinning copy of the shown item's model on the turntable, its name,
// package and description, the ships' two skills, a status line and the select button. It is
// moved into view (local position (0, 0, 0)) and out of it rather than opened as a scene, and
// while it is in view the main menu behind it is made transparent. Selecting a ship stores its
// number in "CurrentShip", which the missions' player loader spawns.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

#include <string>

namespace kz {

class Button;
class CanvasGroup;
class Image;
class RichText;

class ShowRoom : public Component {
public:
    Ref<GameObject> market_rotate;  // the turntable: the model copy becomes its child
    Ref<CanvasGroup> mainMenu;      // transparent while the showroom shows
    Ref<RichText> nameTv, packageTv, descTv;
    Ref<RichText> priceTv;          // the select button's label: "selected" or "use"
    Ref<Button> sksButton;
    Ref<RichText> itemInfo;         // the status line
    Ref<GameObject> Skills_RL;      // the skills panel
    Ref<RichText> skill_name1, skill_desc1;
    Ref<Image> skill_image1;
    Ref<RichText> skill_name2, skill_desc2;
    Ref<Image> skill_image2;

    void createObj(bool isShip, const GameObject* itemPref, int itemNoUI, float scale, bool rotating,
                   const TextureRef& skill1_image, const TextureRef& skill2_image, const std::string& name,
                   const std::string& package, const std::string& desc, bool underDevelopment);
    void Initaliaze(bool underDevelopment, int itemNoUI);
    void sksAction(int shipNoUI);
    void showMainMenu();  // the main menu opaque again, as the showroom is put away

    // In view exactly while its root is at local position (0, 0, 0).
    bool inView() const;
    GameObject* shownModel() const { return clone.get(); }

    void eachFrame() override;
    void afterFrameSteps() override;

    static void reflect(TypeBuilder<ShowRoom>& t);

private:
    bool m_rotating = false;
    int saved_item_No = 0;
    Ref<GameObject> clone;
};

}  // namespace kz
