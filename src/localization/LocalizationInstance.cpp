/*
 * Answers text lookups from shared tables, and reads and writes the instance as JSON. Having an
 * instance means having tables; the manager reference may be empty while lookups still work. A
 * missing instance gives a fallback text instead of a failure.
 */
#include "localization/LocalizationInstance.h"

#include "localization/LocalizationManager.h"
#include "platform/core/FieldTraits.h"

#include "platform/core/Log.h"

namespace kz {

namespace {
// Shared by all instances, and outside the class so that the const GetText() can set it.
bool reportedMissing = false;
}

LocalizationInstance::LocalizationInstance(LocalizationManager& manager, std::shared_ptr<const LocalizationTables> tables)
    : manager_(&manager), tables_(std::move(tables)) {
    // Rearms the error, so if the instance is cleared later, the next lookup reports it again.
    reportedMissing = false;
}

std::string LocalizationInstance::GetText(std::string_view key) const {
    if (tables_) return tables_->GetText(key);
    if (!reportedMissing) {
        reportedMissing = true;
        log::error(
            "LocalizationManager: text \"{}\" was asked for, but no LocalizationManager was created in this or an "
            "earlier scene; showing \"{}\"",
            key, kUndefinedText);
    }
    return std::string(kUndefinedText);
}

void LocalizationInstance::reset() {
    manager_.reset();
    tables_.reset();
    reportedMissing = false;
}

KZ_FIELD_TYPE_FROM_TRAITS(LocalizationInstance)

bool FieldTraits<LocalizationInstance>::fromJson(LocalizationInstance& v, const Json& j, LoadContext&,
                                                 std::string& e) {
    // Any value but null is refused before v is touched, so the present instance stays.
    if (!j.is_null()) return fieldio::fail(e, "null (the instance can only be cleared)", j);
    v.reset();
    return true;
}

Json FieldTraits<LocalizationInstance>::toJson(const LocalizationInstance& v) {
    if (!v) return nullptr;
    Json j = Json::object();
    // May be null though v has tables; the languages are written all the same. The check above
    // guarantees that the tables exist here.
    LocalizationManager* m = v.manager();
    j["manager"] = m ? Json(m->gameObject().path()) : Json(nullptr);
    j["currentLanguageID"] = v.currentLanguageID();
    j["languages"] = summaryJson(*v.tables());
    return j;
}

}  // namespace kz
