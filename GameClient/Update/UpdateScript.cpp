// The update script's run: its header, its sections and statements, and the updates it schedules.
#include "GameClient/Update/UpdateScript.h"
#include "GameClient/Client/OnlineDataProvider.h"
#include "GameClient/Config/FileVersion.h"
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "GameClient/Update/ProtectedFile.h"
#include "GameClient/Update/UpdatePaths.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xProfile.h"
#include "XPlat/X/xSignature.h"
#include "XPlat/X/xToken.h"
#include "XPlat/X/xTrace.h"
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace
{
constexpr const char* cHeader = "Update Script";
// These are the defaults passed to the profile reader, so an absent key reads back as one of them
// and Missing treats it as absent; a script value spelled exactly like either also counts as
// absent.
constexpr const char* cNotFound = "_nOt_fOuNd_";
constexpr const char* cError = "_eRrOr_";

// Keywords match without regard to case, so "GOTO", "Goto" and "goto" are the same word.
bool Is(const char* word, const char* keyword) { return strcasecmp(word, keyword) == 0; }
} // namespace

UpdateScript::UpdateScript(const std::string& file, const std::string& programFolder,
                           OnlineDataProvider& data, std::list<FileUpdate>& updates, bool& mandatory,
                           std::string& adServerFolder)
    : m_file(file), m_programFolder(programFolder), m_data(data), m_updates(updates), m_mandatory(mandatory),
      m_adServerFolder(adServerFolder)
{
}

void UpdateScript::Run()
{
    const char* path = m_file.c_str();
    // A missing version is reported, and the run still goes on to compare whatever
    // SrfVersionFromText makes of the sentinel.
    std::string version = Read(cHeader, "Script Version", cError);
    if (version == cError)
        xReportHere("ERROR: Can't read Update Script.");
    VersionNumber have = SrfVersionFromText(version.c_str());
    // Only script version 1.0.0 with the fourth part VersionNumber::cNone is accepted; any other
    // version, older or newer, fails the header.
    VersionNumber want(1, 0, 0, VersionNumber::cNone);
    bool good = true;
    if (have != want)
    {
        std::string haveText = have.Format();
        xTrace("ERROR: This update script \"%s\" is version %s, this client requires version %s", path,
               haveText.c_str(), want.Format());
        good = false;
    }
    std::string showID = good ? Read(cHeader, "Show ID", cError) : "";
    if (good && showID == cError)
        xReportHere("strcmp( szBuf, cszError) is NOT TRUE");
    if (good && Read(cHeader, "Show Name", cError) == cError)
        xReportHere("strcmp( szBuf, cszError) is NOT TRUE");
    // Show ID is read only for a header that passed the version check, and it must then be exactly
    // "QRM", with case.
    if (good && showID != "QRM")
    {
        xTrace("ERROR: This update script \"%s\" does not have an appropriate Show ID.", path);
        good = false;
    }
    // Header faults raise cFailureCode before any section runs, so nothing in the script takes
    // effect.
    if (!good)
    {
        xTrace("ERROR: FileUpdateService can't parse the Update script \"%s\".", path);
        xThrow(cFailureCode);
        return;
    }
    // Cleared so that a stop from an earlier Run on this object does not end this run at once;
    // m_sectionRuns is not reset, so repeated runs share one budget of section runs.
    m_stop = false;
    try
    {
        // The header section is the entry procedure at depth 0: its Command, or else its numbered
        // Goto keys, start the run.
        RunSection(cHeader, 0, 0);
    }
    catch (const Failure&)
    {
        // Every parse fault inside the sections arrives here as a Failure thrown by Fail and
        // becomes the script's error code; deletes, renames and scheduled updates done before the
        // fault stay.
        xThrow(cFailureCode);
    }
}

std::string UpdateScript::Read(const char* section, const char* key, const char* missing) const
{
    char value[1024];
    xProfileGetString(section, key, missing, value, sizeof value, m_file.c_str());
    return value;
}

void UpdateScript::Fail(const char* format, const std::string& a, const std::string& b) const
{
    // The first %s in format takes a and the second takes b, so a format has at most two of them;
    // a and b default to empty.
    std::string text = std::string("ERROR: FileUpdateService can't parse script: ") + format;
    xTrace(text.c_str(), a.c_str(), b.c_str());
    throw Failure{};
}

std::string UpdateScript::Required(const std::string& section, const char* key) const
{
    // A key that reads as either sentinel fails the script with the key and the section named, for
    // example "expected 'Version =' in section [Patch1]".
    std::string value = Read(section.c_str(), key, cNotFound);
    if (Missing(value))
        Fail((std::string("expected '") + key + " =' in section [%s]").c_str(), section);
    return value;
}

bool UpdateScript::CompareVersions(const VersionNumber& have, const char* op, const VersionNumber& wanted,
                                   const std::string& section) const
{
    // Operator names match without case; an unknown one fails through Fail, which does not return,
    // so the function never falls off its end.
    if (Is(op, "EqualTo"))
        return have == wanted;
    if (Is(op, "NotEqualTo"))
        return have != wanted;
    if (Is(op, "LessThan"))
        return have < wanted;
    if (Is(op, "LessThanOrEqualTo"))
        return have <= wanted;
    if (Is(op, "GreaterThan"))
        return have > wanted;
    if (Is(op, "GreaterThanOrEqualTo"))
        return have >= wanted;
    Fail("invalid operator \"%s\" in section [%s]", op, section);
}

// With number 0 the section runs as a procedure: its Command if it has one, else its Goto keys
// from 1. With number n above 0, the keys "n Goto", "n+1 Goto" and so on run until the first one
// missing. It returns whether any Goto key ran.
bool UpdateScript::RunSection(const std::string& section, int number, int depth)
{
    // A long script keeps the window answering.
    PumpOneMessage();
    // depth grows by one for each call through Goto, so a section that calls itself fails at depth
    // 33 instead of exhausting the stack.
    if (depth > cMaxCallDepth)
        Fail("calls nested deeper than 32 at section [%s]", section);
    // After a stop action, every pending call returns at once, which unwinds the whole run.
    if (m_stop)
        return false;
    if (number == 0)
    {
        // The count grows only for number 0, so each entry into a procedure uses one of the 10000
        // runs, and a Goto key does not.
        if (++m_sectionRuns > cMaxSectionRuns)
            Fail("runs more than 10000 sections, the last [%s]", section);
        std::string command = Read(section.c_str(), "Command", cNotFound);
        if (!Missing(command))
        {
            Execute(section, command, depth);
            return true;
        }
        // A section with neither a Command nor a "1 Goto" is a fault; numbering stops at the first
        // gap, so a section whose keys start at "2 Goto" counts as empty.
        if (!RunSection(section, 1, depth))
            Fail("found an empty section [%s].", section);
        return true;
    }
    bool any = false;
    // Keys "1 Goto", "2 Goto" and "4 Goto" run only the first two targets; "4 Goto" is never read.
    for (int n = number; !m_stop; ++n)
    {
        char key[32];
        std::snprintf(key, sizeof key, "%d Goto", n);
        std::string target = Read(section.c_str(), key, cNotFound);
        if (Missing(target))
            break;
        any = true;
        RunSection(target, 0, depth + 1);
    }
    return any;
}

void UpdateScript::Execute(const std::string& section, std::string command, int depth)
{
    // The command is cut to 99 characters before it is split into words, so words past that point
    // are not seen.
    command = command.substr(0, cValueBytes - 1);
    xToken words(command.c_str(), command.size());
    const char* w0 = words.token(0);
    if (Is(w0, "if"))
    {
        const char* w1 = words.token(1);
        bool truth = false;
        // The action word is word 5 in the version forms, as in "If This GreaterThan Version x
        // update" counted from 0, and word 4 in the existence form; the word just before it is not
        // checked.
        size_t actionAt = 5;
        if (Is(w1, "client_path"))
        {
            std::string path = ConditionPath(section);
            const char* w2 = words.token(2);
            if (Is(w2, "Exists") || Is(w2, "DoesNotExist"))
            {
                bool exists = xFileExists(xFileSpec(path.c_str())) != 0;
                truth = Is(w2, "Exists") ? exists : !exists;
                actionAt = 4;
            }
            else
            {
                if (!Is(words.token(3), "version"))
                    Fail("invalid \"If Client_Path\" expression in section [%s]", section);
                VersionNumber wanted = SrfVersionFromText(Required(section, "Version").c_str());
                VersionNumber have;
                // A file whose version cannot be read leaves truth false, so the action is skipped
                // whatever the operator, NotEqualTo included.
                if (FileVersion(path, m_programFolder, have))
                {
                    truth = CompareVersions(have, w2, wanted, section);
                }
            }
        }
        else if (Is(w1, "this"))
        {
            if (!Is(words.token(3), "version"))
                Fail("invalid \"If This\" expression in section [%s]", section);
            VersionNumber wanted = SrfVersionFromText(Required(section, "Version").c_str());
            // This form compares the running program's version as the data provider reports it,
            // not the version of a file on disk.
            VersionNumber have = m_data.GetProgramVersion();
            const char* w2 = words.token(2);
            truth = CompareVersions(have, w2, wanted, section);
        }
        else
            Fail("invalid \"If\" expression in section [%s]", section);
        // A false condition does nothing and is not a fault, even when its action word would be
        // invalid, because the action word is checked only after this return.
        if (!truth)
            return;
        const char* action = words.token(actionAt);
        // "set" cannot be the action of an If; only these five words reach Act.
        if (!Is(action, "goto") && !Is(action, "update") && !Is(action, "delete") && !Is(action, "rename") &&
            !Is(action, "stop"))
            Fail("invalid action \"%s\" in section [%s]", action, section);
        // The word after the action is passed along, and only update looks at it, for
        // "dont_check_version".
        Act(section, action, words.token(actionAt + 1), depth);
        return;
    }
    if (Is(w0, "set"))
    {
        if (!Is(words.token(1), "variable"))
            Fail("invalid \"Set\" command in section [%s]", section);
        std::string variable = Read(section.c_str(), "Variable", cNotFound);
        if (Missing(variable))
            Fail("expected 'Variable =' in section [%s]", section);
        std::string value = Read(section.c_str(), "Value", cNotFound);
        if (Missing(value))
            Fail("expected 'Value =' in section [%s]", section);
        // Variable names are compared with case, unlike the command words, so "adserverfolder"
        // fails as unknown. For AdExpirationDays, atol makes non-numeric text 0, and the result is
        // narrowed to int32_t.
        if (variable == "AdServerFolder")
        {
            // Both the caller's folder string and the data provider receive the value as written;
            // it is not checked as a path here.
            m_adServerFolder = value;
            m_data.SetAdServerFolder(value.c_str());
        }
        else if (variable == "AdExpirationDays")
            m_data.SetAdExpirationDays(static_cast<int32_t>(std::atol(value.c_str())));
        else
            Fail("unknown variable \"%s\" in section [%s]", variable, section);
        return;
    }
    // A bare action as the whole command runs unconditionally, with word 1 as its argument.
    if (Is(w0, "goto") || Is(w0, "update") || Is(w0, "delete") || Is(w0, "rename") || Is(w0, "stop"))
    {
        Act(section, w0, words.token(1), depth);
        return;
    }
    Fail("unknown command \"%s\" in section [%s]", w0, section);
}

void UpdateScript::Act(const std::string& section, const std::string& action, const std::string& next,
                       int depth)
{
    const char* a = action.c_str();
    // goto reads the section's own unnumbered "Goto" key and runs that section one level deeper.
    // For update, any word after it other than dont_check_version, none included, keeps the
    // version check on.
    if (Is(a, "goto"))
        RunSection(Required(section, "Goto"), 0, depth + 1);
    else if (Is(a, "update"))
        ScheduleUpdate(section, !Is(next.c_str(), "dont_check_version"));
    else if (Is(a, "delete"))
    {
        // The protected-file check runs on the resolved path before anything changes, so a refused
        // delete leaves the file in place and ends the script.
        std::string path = ScriptPath(section, "Client Path");
        RefuseProtected(path, section);
        xFileDelete(xFileSpec(path.c_str()));
    }
    else if (Is(a, "rename"))
    {
        std::string from = ScriptPath(section, "Old Path");
        std::string to = ScriptPath(section, "New Path");
        // Both ends are checked: renaming onto a protected name would replace that file, and
        // renaming one away would remove it.
        RefuseProtected(from, section);
        RefuseProtected(to, section);
        xFileRename(xFileSpec(from.c_str()), xFileSpec(to.c_str()));
    }
    else if (Is(a, "stop"))
        m_stop = true;
}

std::string UpdateScript::ScriptPath(const std::string& section, const char* key) const
{
    std::string value = Required(section, key);
    // The two program file names map to the program with no extension in the program folder, for
    // example "QuorUpd.exe" becomes m_programFolder + "QuorUpd"; this path is not passed through
    // ResolveScriptPath.
    std::string program = ProgramFileOf(value);
    if (!program.empty())
        return m_programFolder + program;
    std::string resolved;
    if (!ResolveScriptPath(value, m_programFolder, resolved))
        Fail("path \"%s\" in section [%s] must name a file inside the program folder", value, section);
    return resolved;
}

std::string UpdateScript::ConditionPath(const std::string& section) const
{
    std::string path = ScriptPath(section, "Client Path");
    // A path that exists as given, or one that does not start with the program folder, is used as
    // it is; otherwise its part after the program folder is tried under each search-path entry in
    // order, for example "<entry>/data/x.srf".
    if (xFileExists(xFileSpec(path.c_str())) || path.compare(0, m_programFolder.size(), m_programFolder) != 0)
        return path;
    std::string relative = path.substr(m_programFolder.size());
    for (int i = 0; i < xFileSearchPathCount(); ++i)
    {
        std::string folder = xFileGetSearchPathEntry(i)->c_str();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        if (xFileExists(xFileSpec((folder + relative).c_str())))
            return folder + relative;
    }
    // When no entry holds the file, the program-folder path is returned, so an Exists test then
    // finds it absent.
    return path;
}

void UpdateScript::RefuseProtected(const std::string& path, const std::string& section) const
{
    // Programs, libraries, executables and settings change only through a signed update.
    if (IsProtectedFile(path, m_programFolder))
        Fail("\"%s\" in section [%s] is a protected file; a script may not rename or delete it", path,
             section);
}

bool UpdateScript::FileVersion(const std::string& path, const std::string& programFolder,
                               VersionNumber& version)
{
    // Everything from the first ".upd" on is dropped for typing, so "dir/Game.exe.upd" types as
    // "dir/Game.exe" with type ".exe", while its version is still read from path itself.
    std::string typed = path.substr(0, path.find(".upd"));
    size_t slash = typed.find_last_of('/');
    std::string base = slash == std::string::npos ? typed : typed.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // Only the last dot counts: "a.b.srf" has type ".srf", and a name with no dot has type "" and
    // raises 7 unless it is one of the two programs.
    std::string type = dot == std::string::npos ? "" : base.substr(dot);
    // The programs have no extension, so they are recognised by their full path, compared with
    // case.
    bool program = typed == programFolder + "Quorumatic" || typed == programFolder + "QuorUpd";
    if (program || strcasecmp(type.c_str(), ".exe") == 0)
        return RecordedVersion(path, version);
    if (strcasecmp(type.c_str(), ".srf") == 0)
        return ResourceService::GetSrfVersion(path.c_str(), version);
    xTrace("ERROR: Can't get the file version for \"%s\".", path.c_str());
    xThrow(cFileTypeCode);
    return false;
}

bool UpdateScript::RecordedVersion(const std::string& path, VersionNumber& version)
{
    int32_t major = 0, minor = 0, release = 0, build = 0;
    if (!GetFileVersion(path.c_str(), &major, &minor, &release, &build, nullptr, 0, nullptr, 0, nullptr, 0))
        return false;
    version = VersionNumber(major, minor, release, build);
    return true;
}

void UpdateScript::ScheduleUpdate(const std::string& section, bool checkVersion)
{
    // The raw Client Path becomes the update's name and its path on the server; the resolved one
    // is where the file lands.
    std::string clientPath = Required(section, "Client Path");
    std::string finalFile = ScriptPath(section, "Client Path");
    std::string versionText = Required(section, "Version");
    std::string priorityText = Required(section, "Group Priority");
    std::string mandatory = Required(section, "Mandatory");
    std::string sizeText = Read(section.c_str(), "File Size Bytes", cNotFound);
    // The script's Version value is also the key into [Server Version Folders], which gives the
    // server folder for this file.
    std::string folder = Read("Server Version Folders", versionText.c_str(), cNotFound);
    if (Missing(folder))
        Fail("expected '%s =' in section [Server Version Folders]", versionText);
    FileUpdate u;
    u.name = clientPath;
    u.finalFile = finalFile;
    u.downloadFile = finalFile + ".upd";
    // Example: folder "v12" and Client Path "data/x.srf" give "v12/data/x.srf"; the result is cut
    // to 259 characters.
    u.serverPath = (folder + "/" + clientPath).substr(0, 259);
    u.priority = static_cast<int32_t>(std::atol(priorityText.c_str()));
    // atol makes a non-numeric priority 0, so only a written negative number fails here.
    if (u.priority < 0)
        Fail("negative Group Priority \"%s\" in section [%s]", priorityText, section);
    u.checkVersion = checkVersion;
    u.required = checkVersion ? SrfVersionFromText(versionText.c_str()) : VersionNumber();
    // A missing File Size Bytes is recorded as 0; a version left unchecked is a default
    // VersionNumber.
    u.size = Missing(sizeText) ? 0 : static_cast<int32_t>(std::atol(sizeText.c_str()));
    // Only the first character decides: "True", "t" and "1x" mean yes, "False", "f" and "0" mean
    // no, and any other value, an empty one included, fails.
    char first = mandatory.empty() ? '\0' : mandatory[0];
    if (first != 't' && first != 'T' && first != '1' && first != 'f' && first != 'F' && first != '0')
        Fail("Mandatory = unknown value \"%s\" in section [%s]", mandatory, section);
    u.program = IsProtectedFile(finalFile, m_programFolder);
    if (u.program && !xSignatureKey())
    {
        // Protected files are replaced only by a download whose signature verifies; this build has no key.
        xTrace("Attention: FileUpdateService: \"%s\" is a protected file and this build has no key to verify "
               "its signature; the old file stays.",
               clientPath.c_str());
        return;
    }
    if (u.program)
    {
        // The signature is kept beside the download, and on the server beside the file, with
        // ".sig" appended to each path.
        u.signatureFile = u.downloadFile + ".sig";
        u.signatureTarget = u.serverPath + ".sig";
    }
    // The same file in the same group keeps its first entry, while the same file in different
    // groups stays in both; a dropped entry does not set mandatory, since that happens only after
    // this check.
    for (const FileUpdate& other : m_updates)
        if (other.priority == u.priority && other.finalFile == u.finalFile)
        {
            xTrace(
                "Attention: FileUpdateService: \"%s\" is already in group %d; the second entry is dropped.",
                clientPath.c_str(), u.priority);
            return;
        }
    if (first == 't' || first == 'T' || first == '1')
        m_mandatory = true;
    // The new entry goes after every entry with an equal or lower priority, so the list stays
    // sorted and a group keeps script order; with priorities 0, 2, 2, 5, a new 2 goes just before
    // the 5.
    auto at = m_updates.begin();
    while (at != m_updates.end() && at->priority <= u.priority)
        ++at;
    m_updates.insert(at, u);
}
