// The language filter over a real resource service and a Filter/Filter.srf written for each case.
#pragma once
#include "FilterEncoder.h"
#include "GameClient/Resource/ResourceService.h"
#include "SrfTestFolder.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class FilterFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the filter file with the resource as Text 1000 and loads it; returns the code raised.
    int16_t LoadResource(const FilterEncoder::Bytes& resource);
    int16_t LoadPatterns(const std::vector<std::string>& patterns);
    // The word CheckText reports for the text ("" when clean).
    static std::string Caught(const char* text);

    std::unique_ptr<SrfTestFolder> m_folder;
    std::unique_ptr<ResourceService> m_resources;
};
