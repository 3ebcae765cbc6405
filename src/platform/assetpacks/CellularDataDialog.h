#pragma once
// The cellular-data confirmation of the delivery service: a dialog made from the content template
// "CellularDataDialog" whose two buttons call Accept and Deny here; the answer goes to the
// service, which then downloads over the carrier network or keeps waiting for Wi-Fi.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class CellularDataDialog : public Component {
public:
    void Accept();
    void Deny();

    static void reflect(TypeBuilder<CellularDataDialog>& t);
};

}  // namespace kz
