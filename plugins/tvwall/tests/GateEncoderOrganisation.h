#pragma once
// The camera tree's organisation the wall's tests share: one encoder of two
// cameras in the head office (camera numbers 1 and 2).
#include <memory>

#include "tests/support/cms/SimOrganisation.h"

inline std::shared_ptr<cmssim::SimOrganisation> GateEncoderOrganisation() {
    auto organisation = std::make_shared<cmssim::SimOrganisation>();
    organisation->SetOwnDomain("1000", "Head office", "1", "Head office");
    cmssim::SimDevice encoder;
    encoder.id = "PU00000000000001";
    encoder.name = "Gate encoder";
    encoder.domainId = "1000";
    encoder.areaId = "1";
    encoder.channels = {{"PU00000000000001-AV-0-01", "Gate camera", 0, 1, 1},
                        {"PU00000000000001-AV-0-02", "Barrier camera", 0, 0, 2}};
    organisation->AddDevice(encoder);
    return organisation;
}
