// The exports of the P2P service.
#include "p2p/CZP2PNet.h"
#include "p2p/P2PServerSetting.h"
#include "p2p/ZevoNetP2P.h"

// The settings are read on each call, before Open gets them.
ZEVO_EXTERN_C ITavUnknown* TavOpenP2PService(ZP2PPortCallback callback, void* user) {
    return p2p::CZP2PNet::Open(callback, user, p2p::ReadP2PServerSetting());
}

ZEVO_EXTERN_C void TavCloseP2PService(ITavUnknown* service) {
    if (service != nullptr) service->Release();
}

// The cast is unchecked, so a service that is not null must be the object TavOpenP2PService
// returned.
ZEVO_EXTERN_C int32_t TavRegNetPort(ITavUnknown* service, const char* deviceId, int32_t devicePort) {
    if (service == nullptr) return kP2PBadRegistration;
    return static_cast<p2p::CZP2PNet*>(service)->Register(deviceId, devicePort);
}
