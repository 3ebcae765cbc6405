/*
 * Passes a press on either dialog button to the running delivery service, which records the answer
 * and removes the dialog; with no service running, the dialog destroys its own game object
 * instead.
 */
#include "platform/assetpacks/CellularDataDialog.h"

#include "platform/assetpacks/LocalAssetPackService.h"
#include "platform/core/World.h"

namespace kz {

void CellularDataDialog::Accept() {
    if (auto* s = LocalAssetPackService::current()) s->answerCellularConfirmation(true);
    else gameObject().world().destroy(gameObject());
}

void CellularDataDialog::Deny() {
    if (auto* s = LocalAssetPackService::current()) s->answerCellularConfirmation(false);
    else gameObject().world().destroy(gameObject());
}

void CellularDataDialog::reflect(TypeBuilder<CellularDataDialog>& t) {
    t.op("Accept", &CellularDataDialog::Accept).op("Deny", &CellularDataDialog::Deny);
}

KZ_REGISTER_COMPONENT(CellularDataDialog);

}  // namespace kz
