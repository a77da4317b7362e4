// The content build: deterministic output, a clean validator report apart from the sound files a build
// without the sound step leaves out, and every registered resource loading through the client's own
// resource service and strip loader.
#include "BuiltContent.h"
#include "ContentBuilder.h"
#include "ContentValidator.h"
#include "GameClient/Animate/ArtContract.h"
#include "GameClient/Filter/FilterResource.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/StandardResourceTable.h"
#include "SrfTestFolder.h"
#include "TraceCapture.h"
#include "XPlat/X/Graphics/xOf4Strp.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xSrf.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so two
// missing copies compare equal.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders of the sound resource files, which a build without the sound step leaves out.
bool IsSoundFolder(const std::string& folder)
{
    return folder == "Music" || folder == "Sfx" || folder == "Voice";
}
} // namespace

TEST(ContentBuild, TwoBuildsAreByteForByteTheSame)
{
    // Two separately built temporary folders, so anything that varies from one build to the next
    // shows as a difference.
    BuiltContent first, second;
    ASSERT_TRUE(first.Build()) << first.Error();
    ASSERT_TRUE(second.Build()) << second.Error();
    const std::string manifest = ReadAll(first.Folder() + "/content-manifest.txt");
    EXPECT_EQ(manifest, ReadAll(second.Folder() + "/content-manifest.txt"));
    // Every file the manifest lists, compared as bytes (not only through its hash).
    std::istringstream lines(manifest);
    std::string line;
    int files = 0;
    while (std::getline(lines, line))
    {
        // Blank and '#' lines of the manifest are skipped; every other line starts with a relative
        // path that ends at the first space.
        if (line.empty() || line[0] == '#')
            continue;
        // A line without a space makes find return npos, and substr then takes the whole line.
        const std::string path = line.substr(0, line.find(' '));
        EXPECT_EQ(ReadAll(first.Folder() + "/" + path), ReadAll(second.Folder() + "/" + path)) << path;
        ++files;
    }
    // 33 art files, 2 filter files, 3 ads and ads.txt, 2 fonts and their licence.
    EXPECT_EQ(files, 33 + 2 + 4 + 3);
}

TEST(ContentBuild, OnlyTheSoundFilesAreMissingAndOnlyWithoutTheOptionAreTheyFaults)
{
    BuiltContent content;
    ASSERT_TRUE(content.Build()) << content.Error();
    ContentValidator::Options options;
    options.sourcesFolder = QUOR_CONTENT_SOURCES;
    options.allowMissingSound = true;
    // The tolerant pass must report nothing at all; each error is reported as its own failure.
    const ContentReport tolerant = ContentValidator::Check(content.Folder(), options);
    for (const std::string& error : tolerant.errors)
        ADD_FAILURE() << error;

    options.allowMissingSound = false;
    const ContentReport strict = ContentValidator::Check(content.Folder(), options);
    // The strict pass must give exactly these lines, in this order: one "missing" per registered
    // sound file in table order, then the missing "snd " resource 1 of each of the three local
    // ads.
    std::vector<std::string> expected;
    for (const StandardResourceTable::SrfFile& file : StandardResourceTable::SrfFiles())
        if (IsSoundFolder(file.folder))
            expected.push_back(std::string(file.folder) + "/" + file.name + ": missing");
    for (const char* ad : {"Sponsor.srf", "Ad1.srf", "Ad2.srf"})
        expected.push_back(std::string("local-ads/") + ad + ": snd  1 missing");
    EXPECT_EQ(strict.errors, expected);
}

TEST(ContentBuild, TheClientsResourceServiceLoadsEveryRegisteredStripAndTheFilter)
{
    SrfTestFolder folder;
    std::string error;
    // BuildInto installs the fonts into the test folder and builds there, instead of into a
    // BuiltContent's own temporary folder.
    ASSERT_TRUE(BuiltContent::BuildInto(folder.Dir().string(), error)) << error;
    // Collects the trace lines written while the resources below load, for the check at the end.
    TraceCapture trace;
    ResourceService service(nullptr);
    int strips = 0;
    // Handles run from 0 to GetCount(); only off4 strips and Text resources are loaded, each
    // through a lock on its parent file that is undone at the end of the iteration.
    for (ResourceHandle h = 0; h < service.GetCount(); ++h)
    {
        const std::string type = service.GetType(h);
        if (type != cResTypeOff4 && type != cResTypeText)
            continue;
        const ResourceHandle file = service.GetParent(h);
        xSrf* srf = service.LockSrf(file, &service);
        ASSERT_NE(srf, nullptr) << service.GetName(file);
        // The numeric resource id comes from the handle's name.
        const int32_t id = ResourceService::NameToId(service.GetName(h).c_str());
        if (type == cResTypeOff4)
        {
            xOf4Strp strip;
            EXPECT_EQ(xProtected([&] { strip.Load(srf, id, nullptr); }), 0) << "off4 " << id;
            // Every scene of the contract starts on a frame the strip has.
            for (int i = 0; i < ArtContract::Count(); ++i)
            {
                const ArtContractRow& row = ArtContract::Rows()[i];
                // Text rows describe boxes laid on a scene rather than scenes of their own, so
                // only the other rows name frames the strip must have.
                if (row.art == id && row.kind != eArtText)
                {
                    EXPECT_TRUE(strip.IsFrameValid(row.scene)) << "off4 " << id << " scene " << row.scene;
                }
            }
            // Released inside the loop so that each strip's data is freed before the next handle
            // is loaded.
            strip.Release();
            ++strips;
        }
        else
        {
            char* block = nullptr;
            // The raw bytes of the "Text" resource go through the client's own filter parser and
            // are handed back with xSrfReleaseResource afterwards.
            ASSERT_EQ(xProtected([&] {
                          block = static_cast<char*>(
                              srf->GetResource(xSrfMakeType("Text"), id, 0, __FILE__, __LINE__));
                      }),
                      0);
            FilterResource::Contents contents;
            EXPECT_EQ(FilterResource::Parse(reinterpret_cast<const uint8_t*>(block),
                                            srf->GetResourceSize(xSrfMakeType("Text"), id), contents),
                      FilterResource::eOk);
            // A filter that parses but holds no patterns still fails.
            EXPECT_FALSE(contents.patterns.empty());
            xSrfReleaseResource(block, __FILE__, __LINE__);
        }
        service.UnlockSrf(file, &service);
    }
    // 33 strips, the same count as the art files in the manifest of the determinism test.
    EXPECT_EQ(strips, 33);
    // Any captured line that signals an error, an unloaded resource or a failed check fails the
    // test.
    for (const std::string& line : trace.Texts())
        EXPECT_TRUE(line.find("ERROR") == std::string::npos &&
                    line.find("hasn't been loaded") == std::string::npos &&
                    line.find("NOT TRUE") == std::string::npos)
            << line;
}
