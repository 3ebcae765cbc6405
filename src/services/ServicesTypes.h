#pragma once
namespace kz {

// The services' components (the advertising manager).
void registerServicesTypes();

}  // namespace kz
