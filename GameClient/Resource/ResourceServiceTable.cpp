// The resources registered at start-up: the program's companion files, the SRF files, and the resources
// inside them that other parts refer to by handle. Handles are positions, so the order matters.
#include "GameClient/Resource/ResourceService.h"
#include <initializer_list>
#include <string>

namespace
{
struct SrfFolder
{
    const char* folder;
    std::initializer_list<const char*> names;
};

const SrfFolder cSrfFiles[] = {
    {"Srf", {"ChatBox.srf",  "Players.srf",  "Choose.srf",   "Instruct.srf", "Instruc2.srf", "Opening.srf",
             "Wait.srf",     "CompTxt.srf",  "VoteRnd.srf",  "CatScrn.srf",  "CPanel.srf",   "QuorBet.srf",
             "Timer.srf",    "Tile.srf",     "FaceOff.srf",  "StandBy.srf",  "FaceInt.srf",  "FaceIns.srf",
             "CatAniml.srf", "CatCeleb.srf", "CatCurnt.srf", "CatFood.srf",  "CatGen.srf",   "CatGeog.srf",
             "CatHist.srf",  "CatMovie.srf", "CatMusi.srf",  "CatPol.srf",   "CatSci.srf",   "CatSport.srf",
             "CatTV.srf",    "FOVote.srf"}},
    {"Music",
     {"MComp.srf", "MDefault.srf", "MFoRules.srf", "MFoRnd1.srf", "MFoRnd2.srf", "MFoRnd3.srf", "MFoSum.srf",
      "MVote.srf", "MIntro.srf"}},
    {"Sfx", {"Sfx.srf"}},
    {"Voice",
     {"VComp.srf", "VAds.srf", "VFoIntro.srf", "VFoRules.srf", "VFoSum.srf", "VVote.srf", "VWait.srf",
      "VChoose.srf", "VInst.srf", "VCat.srf", "Numbers.srf"}},
    {"Filter", {"Filter.srf", "RegFilter.srf"}},
    {"Srf", {"Jovium.srf"}},
};

// Inclusive runs of IDs; a run of one is {id, id}.
struct IdRun
{
    int32_t first;
    int32_t last;
};

struct ChildGroup
{
    const char* file;
    const char* type;
    std::initializer_list<IdRun> ids;
};

const ChildGroup cChildren[] = {
    {"QuorBet.srf", cResTypeOff4, {{24300, 24300}}},
    {"Jovium.srf", cResTypeOff4, {{600, 600}}},
    {"CatAniml.srf", cResTypeOff4, {{7010, 7010}}},
    {"CatCeleb.srf", cResTypeOff4, {{7020, 7020}}},
    {"CatCurnt.srf", cResTypeOff4, {{7030, 7030}}},
    {"CatFood.srf", cResTypeOff4, {{7040, 7040}}},
    {"CatGen.srf", cResTypeOff4, {{7050, 7050}}},
    {"CatGeog.srf", cResTypeOff4, {{7060, 7060}}},
    {"CatHist.srf", cResTypeOff4, {{7070, 7070}}},
    {"CatMovie.srf", cResTypeOff4, {{7080, 7080}}},
    {"CatMusi.srf", cResTypeOff4, {{7090, 7090}}},
    {"CatPol.srf", cResTypeOff4, {{7100, 7100}}},
    {"CatSci.srf", cResTypeOff4, {{7110, 7110}}},
    {"CatSport.srf", cResTypeOff4, {{7120, 7120}}},
    {"CatTV.srf", cResTypeOff4, {{7130, 7130}}},
    {"CatScrn.srf", cResTypeOff4, {{26000, 26000}}},
    {"ChatBox.srf", cResTypeOff4, {{10000, 10000}}},
    {"Choose.srf", cResTypeOff4, {{6000, 6000}}},
    {"CompTxt.srf", cResTypeOff4, {{24100, 24100}}},
    {"CPanel.srf", cResTypeOff4, {{1000, 1000}}},
    {"FaceInt.srf", cResTypeOff4, {{1290, 1290}}},
    {"FaceIns.srf", cResTypeOff4, {{1300, 1300}}},
    {"FaceOff.srf", cResTypeOff4, {{3000, 3000}}},
    {"FOVote.srf", cResTypeOff4, {{9000, 9000}}},
    {"Instruct.srf", cResTypeOff4, {{1200, 1200}}},
    {"Instruc2.srf", cResTypeOff4, {{1210, 1210}}},
    {"Opening.srf", cResTypeOff4, {{700, 700}}},
    {"Players.srf", cResTypeOff4, {{11000, 11000}}},
    {"StandBy.srf", cResTypeOff4, {{1100, 1100}}},
    {"Tile.srf", cResTypeOff4, {{7140, 7140}}},
    {"Timer.srf", cResTypeOff4, {{24200, 24200}}},
    {"VoteRnd.srf", cResTypeOff4, {{25000, 25000}}},
    {"Wait.srf", cResTypeOff4, {{23000, 23000}}},
    {"MComp.srf", cResTypeMn01, {{3000, 3003}}},
    {"MDefault.srf", cResTypeMn01, {{3100, 3101}}},
    {"MFoRules.srf", cResTypeMn01, {{3200, 3200}}},
    {"MFoRnd1.srf", cResTypeMn01, {{3210, 3210}}},
    {"MFoRnd2.srf", cResTypeMn01, {{3220, 3220}}},
    {"MFoRnd3.srf", cResTypeMn01, {{3230, 3230}}},
    {"MFoSum.srf", cResTypeMn01, {{3240, 3244}}},
    {"MVote.srf", cResTypeMn01, {{3300, 3303}}},
    {"MIntro.srf", cResTypeMn01, {{3400, 3400}}},
    {"Numbers.srf", cResTypeMn01, {{1101, 1107}, {1199, 1199}}},
    {"Sfx.srf",
     cResTypeMn01,
     {{2000, 2000}, {2014, 2014}, {2001, 2008}, {2020, 2020}, {2009, 2013}, {2015, 2019}}},
    {"VWait.srf", cResTypeMn01, {{1200, 1200}}},
    {"VComp.srf", cResTypeMn01, {{1201, 1203}}},
    {"VVote.srf", cResTypeMn01, {{1204, 1205}}},
    {"VAds.srf", cResTypeMn01, {{1206, 1207}}},
    {"VFoIntro.srf", cResTypeMn01, {{1229, 1231}}},
    {"VFoRules.srf", cResTypeMn01, {{1208, 1209}}},
    {"VFoSum.srf", cResTypeMn01, {{1210, 1211}}},
    {"VVote.srf", cResTypeMn01, {{1212, 1214}, {1227, 1228}, {1232, 1232}}},
    {"VCat.srf", cResTypeMn01, {{1215, 1215}}},
    {"VChoose.srf", cResTypeMn01, {{1216, 1217}}},
    {"VInst.srf", cResTypeMn01, {{1249, 1249}, {1218, 1220}, {1233, 1242}}},
    {"VChoose.srf", cResTypeMn01, {{1221, 1225}, {1243, 1248}}},
    {"Filter.srf", cResTypeText, {{1000, 1000}}},
};
} // namespace

void ResourceService::RegisterStandardResources()
{
    AddResource("QuorUpd", cResTypeFile, "QuorUpd");
    AddResource("Quor____.ttf", cResTypeFile, "Fonts\\Quor____.ttf");
    AddResource("Quorsb__.ttf", cResTypeFile, "Fonts\\Quorsb__.ttf");
    for (const SrfFolder& folder : cSrfFiles)
        for (const char* name : folder.names)
            AddResource(name, cResTypeSrfFile, (std::string(folder.folder) + "\\" + name).c_str());
    for (const ChildGroup& group : cChildren)
    {
        ResourceHandle parent = FindResource(group.file, cResTypeSrfFile);
        for (const IdRun& run : group.ids)
            for (int32_t id = run.first; id <= run.last; ++id)
                AddChildResource(id, group.type, parent);
    }
}
