#pragma once
// The class-wide `LocalizationManager.instance`: the manager that answers all
// lookups. It holds that manager's tables (shared), so lookups stay valid after the manager's
// scene object is gone, and a safe reference to the manager itself, which reads as none then.
//
//   LocalizationManager::instance.GetText("darkEnergy")
//   LocalizationManager::Instance().GetText("Mission1")
#include "localization/LocalizationTables.h"

#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <string_view>

namespace kz {

class LocalizationManager;

class LocalizationInstance {
public:
    LocalizationInstance() = default;
    LocalizationInstance(LocalizationManager& manager, std::shared_ptr<const LocalizationTables> tables);

    // False before any manager was created (or after reset()).
    explicit operator bool() const { return tables_ != nullptr; }

    // the lookup on the instance's tables. Without an instance there is no table to ask:
    // the answer is "Undefined" and an error is logged (once until an instance is set).
    std::string GetText(std::string_view key) const;

    // The manager component, or null once its scene object has been destroyed.
    LocalizationManager* manager() const { return manager_.get(); }
    const LocalizationTables* tables() const { return tables_.get(); }
    std::shared_ptr<const LocalizationTables> sharedTables() const { return tables_; }
    // 0 without an instance.
    std::int32_t currentLanguageID() const { return tables_ ? tables_->currentLanguageID : 0; }

    void reset();

private:
    Ref<LocalizationManager> manager_;
    std::shared_ptr<const LocalizationTables> tables_;
};

// Dumped as {"manager": path or null, "currentLanguageID", "languages": summary}; the runner
// may set it to null (no instance), nothing else.
template <>
struct FieldTraits<LocalizationInstance> {
    static const char* kind() { return "localization instance"; }
    static bool fromJson(LocalizationInstance& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const LocalizationInstance& v);
    static void copy(LocalizationInstance& d, const LocalizationInstance& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(LocalizationInstance);

}  // namespace kz
