// The update script, a small language of its own: INI sections are procedures, "Command" holds one
// statement, numbered "Goto" keys a sequence of calls. A run checks the header, executes the statements
// (deletes, renames, variables) and schedules the updates they ask for; a fault is reported and raises 29,
// and what ran before it keeps its effect. Every path the script gives must stay inside the program folder.
#pragma once
#include "GameClient/Config/VersionNumber.h"
#include "GameClient/Update/FileUpdate.h"
#include <cstdint>
#include <list>
#include <string>

class OnlineDataProvider;

class UpdateScript
{
public:
    static constexpr int16_t cFailureCode = 29;
    static constexpr int16_t cFileTypeCode = 7;
    static constexpr int cMaxCallDepth = 32;
    // Sections calling each other several times over would otherwise run for ever.
    static constexpr int cMaxSectionRuns = 10000;
    static constexpr size_t cValueBytes = 100;

    // The run adds to updates in group order, sets mandatory when a scheduled update is, and sets
    // adServerFolder from its "set variable".
    UpdateScript(const std::string& file, const std::string& programFolder, OnlineDataProvider& data,
                 std::list<FileUpdate>& updates, bool& mandatory, std::string& adServerFolder);

    void Run();

    // The version of a program, an .exe or an .srf file (a download's ".upd" and what follows are not part
    // of its type); false when it cannot be read. Another type raises 7.
    static bool FileVersion(const std::string& path, const std::string& programFolder,
                            VersionNumber& version);
    // The version in a file's version record; false when it has none.
    static bool RecordedVersion(const std::string& path, VersionNumber& version);

private:
    struct Failure
    {
    };

    std::string Read(const char* section, const char* key, const char* missing) const;
    bool Missing(const std::string& value) const { return value == "_nOt_fOuNd_" || value == "_eRrOr_"; }
    std::string Required(const std::string& section, const char* key) const;
    // The script's version comparison named by op ("EqualTo" … "GreaterThanOrEqualTo"); another op fails.
    bool CompareVersions(const VersionNumber& have, const char* op, const VersionNumber& wanted,
                         const std::string& section) const;
    [[noreturn]] void Fail(const char* format, const std::string& a = "", const std::string& b = "") const;
    bool RunSection(const std::string& section, int number, int depth);
    // command: the section's "Command" value.
    void Execute(const std::string& section, std::string command, int depth);
    void Act(const std::string& section, const std::string& action, const std::string& next, int depth);
    std::string ScriptPath(const std::string& section, const char* key) const;
    // The "Client Path" a condition looks at: in the first folder of the program folder and the search
    // path (the user's, then the packaged content) that holds it; in the program folder when none does.
    std::string ConditionPath(const std::string& section) const;
    // Ends the script (29) when path is a protected file.
    void RefuseProtected(const std::string& path, const std::string& section) const;
    void ScheduleUpdate(const std::string& section, bool checkVersion);

    const std::string m_file;
    const std::string m_programFolder;
    OnlineDataProvider& m_data;
    std::list<FileUpdate>& m_updates;
    bool& m_mandatory;
    std::string& m_adServerFolder;
    bool m_stop = false;
    int m_sectionRuns = 0;
};
