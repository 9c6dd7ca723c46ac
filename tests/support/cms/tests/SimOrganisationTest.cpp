// The simulator's organisation: read from the configuration file, generated
// at any size, and served page by page by the tree handlers.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cms/SimConfigFile.h"

namespace cmssim {
namespace {

TEST(SimOrganisationTest, SampleConfigurationHasASmallOrganisation) {
    std::string error;
    std::optional<SimConfigFile> config =
        SimConfigFile::Load(std::string(ZEVO_SOURCE_DIR) + "/tests/support/cms/cms_simulator.xml", error);
    ASSERT_TRUE(config.has_value()) << error;
    // The checks on pointers are fatal here because the lines after them dereference the result.
    ASSERT_NE(config->organisation, nullptr);
    const SimOrganisation& organisation = *config->organisation;
    const SimArea* root = organisation.RootArea("1000");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "Root area");
    // The counts in this test mirror the sample file, so adding an area, domain, device or channel
    // there means changing them here.
    EXPECT_EQ(organisation.SubAreas(*root).size(), 2u);
    EXPECT_EQ(organisation.ChildDomains("1000").size(), 1u);
    ASSERT_NE(organisation.RootArea("2000"), nullptr);
    EXPECT_EQ(organisation.Devices(*organisation.RootArea("2000")).size(), 1u);
    EXPECT_EQ(organisation.ChannelCount(), 7u);
}

TEST(SimOrganisationTest, MalformedOrganisationsAreRefused) {
    // In turn: an area without an id, a device without an area, a state that is no number, a
    // generated count that is no number, and an unknown element.
    const char* const bodies[] = {
        "<organisation><area name='no id'/></organisation>",
        "<organisation><device id='P1'/></organisation>",
        "<organisation><device id='P1' area='1' state='x'/></organisation>",
        "<organisation><generate areas='many'/></organisation>",
        "<organisation><site id='1'/></organisation>",
    };
    for (const char* body : bodies) {
        // Declared inside the loop, so a text left by an earlier body cannot satisfy the check on
        // error.
        std::string error;
        EXPECT_FALSE(SimConfigFile::Parse(std::string("<cmsSimulator>") + body + "</cmsSimulator>", error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
}

TEST(SimOrganisationTest, GeneratedOrganisationHasTheAskedSize) {
    SimOrganisation organisation;
    organisation.SetOwnDomain("1000", "Head office", "1", "Root area");
    // Asks for 3 areas with 4 devices of 25 channels each, and every fifth device offline. The own
    // domain is set first because the areas are found below its root area.
    organisation.Generate("1000", 3, 4, 25, 5);
    const std::vector<const SimArea*> areas = organisation.SubAreas(*organisation.RootArea("1000"));
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(organisation.ChannelCount(), 3u * 4u * 25u);
    int offline = 0;
    for (const SimArea* area : areas) {
        for (const SimDevice* device : organisation.Devices(*area)) {
            // The comparison adds 1 for an offline device and 0 otherwise.
            offline += device->state == 0;
            EXPECT_EQ(device->id.size(), 16u);
            EXPECT_EQ(device->channels.front().id.substr(0, 16), device->id) << "a GU id starts with its PU id";
        }
    }
    // Twelve devices hold two full fives, so the count runs on across areas. Started afresh in
    // each area of four, it would never reach a fifth.
    EXPECT_EQ(offline, 2) << "every fifth of 12 devices";
}

}  // namespace
}  // namespace cmssim
