// Test fixture of the plug-in's suites: a fresh stand-in host of this build's
// face, bound as activation would bind it, with the plug-in's resources
// registered and the alert log and the run's counters cleared.
#pragma once

#include <gtest/gtest.h>

#include "foundation/hostapi.h"

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
