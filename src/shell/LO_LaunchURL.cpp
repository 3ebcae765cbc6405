#include "shell/LO_LaunchURL.h"

#include "platform/app/Application.h"

namespace kz {

// Application::openURL refuses (with a warning) anything but an http or https address.
void LO_LaunchURL::urlLinkOrWeb(std::string url) { Application::openURL(url); }

void LO_LaunchURL::reflect(TypeBuilder<LO_LaunchURL>& t) { t.op("urlLinkOrWeb", &LO_LaunchURL::urlLinkOrWeb); }

KZ_REGISTER_COMPONENT(LO_LaunchURL);

}  // namespace kz
