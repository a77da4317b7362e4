// Writes filter files with the encoder and the SRF writer, loads them through the resource service.
#include "FilterFixture.h"
#include "GameClient/Filter/LanguageFilter.h"
#include "SrfWriter.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"

void FilterFixture::SetUp()
{
    // Each test gets a new folder and a new resource service.
    m_folder = std::make_unique<SrfTestFolder>();
    m_resources = std::make_unique<ResourceService>(nullptr);
}

void FilterFixture::TearDown()
{
    // The filter is unloaded before its resource service goes. The error code is reset so that a
    // code raised in one test cannot leak into the next.
    LanguageFilter::Unload();
    m_resources.reset();
    m_folder.reset();
    xSetErrorCode(0);
}

int16_t FilterFixture::LoadResource(const FilterEncoder::Bytes& resource)
{
    SrfWriter writer;
    // The resource is stored as Text 1000 in Filter/Filter.srf, the file and id that Load(1000)
    // reads.
    writer.Add(xSrfMakeType("Text"), 1000, resource);
    m_folder->Put("Filter/Filter.srf", writer.Build());
    return xProtected([] { LanguageFilter::Load(1000); });
}

int16_t FilterFixture::LoadPatterns(const std::vector<std::string>& patterns)
{
    std::string error;
    FilterEncoder::Bytes resource = FilterEncoder::EncodePatterns(patterns, &error);
    EXPECT_EQ(error, "");
    return LoadResource(resource);
}

std::string FilterFixture::Caught(const char* text)
{
    // Prefilled with junk so the check proves CheckText writes an empty string when the text is
    // clean and a word otherwise.
    char word[513] = "junk";
    bool clean = LanguageFilter::CheckText(text, word, sizeof word);
    EXPECT_EQ(clean, word[0] == '\0') << text;
    return word;
}
