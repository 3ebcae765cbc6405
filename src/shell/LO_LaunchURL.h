#pragma once
// Opens a web address in the device's browser (a control target of the loading screens): only
// http and https, through the platform's launcher, which never hands the address to a shell.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class LO_LaunchURL : public Component {
public:
    void urlLinkOrWeb(std::string url);

    static void reflect(TypeBuilder<LO_LaunchURL>& t);
};

}  // namespace kz
