// Resource service: registration, queries, locks, and updates applied once every locker has let go.
#include "GameClient/Resource/ResourceService.h"
#include "GameClient/Config/VersionNumber.h"
#include "GameClient/Resource/SrfVersionText.h"
#include "GameClient/Update/ProtectedFile.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFile.h"
#include "XPlat/X/xModule.h"
#include "XPlat/X/xSignature.h"
#include "XPlat/X/xSrf.h"
#include "XPlat/X/xTrace.h"
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Holds the first constructed service, which Get returns; a second construction only reports and
// never replaces it, and only the instance stored here clears it on destruction.
ResourceService* ResourceService::sm_pTheService = nullptr;

namespace
{
// Both messages go through a "%s" format, so their text is never read as format directives.
const char* const cDuplicateResource = "Error: A duplicate resource is being added to the ResourceService.";
const char* const cInvalidHandle = "Error: Invalid Resource Handle.";

// A relative path in the first search folder, the program's own (writable) folder.
xFileSpec WritablePath(const std::string& path)
{
    // An absolute path is returned unchanged; a relative one is placed with xFileChangeFileSpec on
    // the spec of search entry 0, so it never depends on where a file already exists.
    if (xFileIsAbsolutePath(path.c_str()))
        return xFileSpec(path.c_str());
    xFileSpec spec;
    // Falls back to the application's file spec when there is no search entry, and to an empty
    // spec if even that call raises an error, which xProtected catches.
    if (const xFileSpec* first = xFileGetSearchPathEntry(0))
        spec = *first;
    else if (xProtected([&] { spec = xFileGetApplicationFileSpec(); }) != 0)
        spec = xFileSpec("");
    xFileChangeFileSpec(spec, path.c_str());
    return spec;
}

// A path relative to the search path becomes the full path of the file found there, or (for a file that
// does not exist yet) the path in the first search folder.
xFileSpec FullPath(const std::string& path)
{
    if (xFileIsAbsolutePath(path.c_str()))
        return xFileSpec(path.c_str());
    xFileSpec found;
    // An existing file is taken where the search path finds it; a file not found anywhere gets the
    // first search folder through WritablePath.
    if (xFileFindOnPath(path.c_str(), &found))
        return found;
    return WritablePath(path);
}

// Renames and reports whether the file now stands under its new name.
bool RenameFile(const xFileSpec& from, const xFileSpec& to)
{
    // Any error from the rename is swallowed; success is judged only by the file system
    // afterwards, so a rename that left the source behind counts as a failure.
    xProtected([&] { xFileRename(from, to); });
    return xFileExists(to) && !xFileExists(from);
}

void DeleteIfThere(const xFileSpec& spec)
{
    // Checks existence first and swallows delete errors, so a missing or undeletable file never
    // raises here.
    if (xFileExists(spec))
        xProtected([&] { xFileDelete(spec); });
}
} // namespace

ResourceService::ResourceService(EventHandler* pParent) : EventHandler(pParent)
{
    SetName("ResourceService");
    // A second service is still built and usable through its own pointer, but Get never returns
    // it.
    if (sm_pTheService)
        xReportHere("Error: Only one ResourceService can be created");
    else
        sm_pTheService = this;
    // Handles are positions, so they stay valid when the vector grows; the reservation only spares
    // reallocations during start-up registration.
    m_resources.reserve(csReservedRecords);
    // Registration runs in the constructor, so the standard handles exist, at fixed positions,
    // before any other code can add records.
    RegisterStandardResources();
}

ResourceService::~ResourceService()
{
    // Each record owns its reader, created lazily by LockSrf; lockers are not told, so no locker
    // may use a reader after the service is gone.
    for (Resource& r : m_resources)
    {
        delete r.m_pSRF;
        r.m_pSRF = nullptr;
    }
    m_resources.clear();
    if (sm_pTheService == this)
        sm_pTheService = nullptr;
}

ResourceService* ResourceService::Get() { return sm_pTheService; }

bool ResourceService::IsValid(ResourceHandle handle) const
{
    // Valid handles run from 0 to count-1; cResNone (-1) and anything past the end fail. Records
    // are never removed, so a handle once valid stays valid.
    return handle >= 0 && handle < static_cast<ResourceHandle>(m_resources.size());
}

// Every lookup by handle goes through here: a bad handle is reported, and the caller turns the
// null into its default (an empty string, cResNone or 0).
ResourceService::Resource* ResourceService::Checked(ResourceHandle handle)
{
    if (!IsValid(handle))
    {
        xReportHere("%s", cInvalidHandle);
        return nullptr;
    }
    return &m_resources[static_cast<size_t>(handle)];
}

const ResourceService::Resource* ResourceService::Checked(ResourceHandle handle) const
{
    // Reuses the non-const lookup; nothing is modified on this path.
    return const_cast<ResourceService*>(this)->Checked(handle);
}

ResourceHandle ResourceService::AddResource(const char* name, const char* type, const char* path,
                                            EventHandler* pOwner)
{
    Resource r;
    // Null arguments become empty strings, and a null owner makes the service itself answer update
    // requests, through ReplaceFile.
    r.m_Name = name ? name : "";
    r.m_Type = type ? type : "";
    r.m_Path = path ? path : "";
    r.m_Owner = pOwner ? pOwner : this;
    // A duplicate name and type is reported but still added; FindResource keeps returning the
    // first one, so the later record is reachable only by its handle.
    if (FindResource(r.m_Name.c_str(), r.m_Type.c_str()) != cResNone)
        xReportHere("%s", cDuplicateResource);
    m_resources.push_back(std::move(r));
    // The handle is the index of the new last element: with 5 records the new one gets 5.
    return static_cast<ResourceHandle>(m_resources.size() - 1);
}

ResourceHandle ResourceService::AddChildResource(int32_t id, const char* type, ResourceHandle parent)
{
    Resource r;
    // Children are named by their id in angle brackets, e.g. id 12 gives "<12>", which NameToId
    // reads back.
    r.m_Name = IdToName(id);
    r.m_Type = type ? type : "";
    r.m_Parent = parent;
    r.m_Owner = this;
    if (FindResource(r.m_Name.c_str(), r.m_Type.c_str()) != cResNone)
        xReportHere("%s", cDuplicateResource);
    // Unlike a duplicate, an invalid parent stops the registration and yields cResNone.
    if (!IsValid(parent))
    {
        xReportHere("%s", cInvalidHandle);
        return cResNone;
    }
    // A parent that is itself a child is reported, but the record is still added.
    if (m_resources[static_cast<size_t>(parent)].m_Parent != cResNone)
        xReportHere("Error: The parent resource must be a base-level resource (e.g. a file).");
    m_resources.push_back(std::move(r));
    return static_cast<ResourceHandle>(m_resources.size() - 1);
}

void ResourceService::AddControllerResources(EventHandler* pController)
{
    // Both executables are owned by the controller, so their update requests reach it instead of
    // ReplaceFile.
    AddResource("Quorumatic(debug)", cResTypeFile, "Quorumatic(debug)", pController);
    AddResource("Quorumatic", cResTypeFile, "Quorumatic", pController);
    ResourceHandle updater = FindResource("QuorUpd", cResTypeFile);
    // The updater goes to the controller only when the content folder string is non-empty, the
    // updater is registered and a controller was given; otherwise the service keeps replacing it
    // itself.
    if (*xGetContentFolder() && updater != cResNone && pController)
        m_resources[size_t(updater)].m_Owner = pController;
}

ResourceHandle ResourceService::FindResource(const char* name, const char* type) const
{
    // A linear scan returning the first exact, case-sensitive match on both name and type.
    if (!name || !type)
        return cResNone;
    for (size_t i = 0; i < m_resources.size(); ++i)
        if (m_resources[i].m_Name == name && m_resources[i].m_Type == type)
            return static_cast<ResourceHandle>(i);
    return cResNone;
}

// Together with FindNext this walks every record of a type: start here, then call FindNext until
// cResNone.
ResourceHandle ResourceService::FindByType(const char* type) const
{
    if (!type)
        return cResNone;
    for (size_t i = 0; i < m_resources.size(); ++i)
        if (m_resources[i].m_Type == type)
            return static_cast<ResourceHandle>(i);
    return cResNone;
}

ResourceHandle ResourceService::FindNext(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    if (!r)
        return cResNone;
    // The search starts after the given handle: with File at 0, 1 and 2 and SrfFile at 3,
    // FindNext(0) gives 1 and FindNext(2) gives cResNone.
    for (size_t i = static_cast<size_t>(handle) + 1; i < m_resources.size(); ++i)
        if (m_resources[i].m_Type == r->m_Type)
            return static_cast<ResourceHandle>(i);
    return cResNone;
}

std::string ResourceService::GetName(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    return r ? r->m_Name : std::string();
}

std::string ResourceService::GetType(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    return r ? r->m_Type : std::string();
}

std::string ResourceService::GetPath(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    return r ? r->m_Path : std::string();
}

std::string ResourceService::GetUpdatePath(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    return r ? r->m_UpdatePath : std::string();
}

ResourceHandle ResourceService::GetParent(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    return r ? r->m_Parent : cResNone;
}

int ResourceService::GetLockCount(ResourceHandle handle) const
{
    const Resource* r = Checked(handle);
    // Counts lock entries rather than distinct lockers, so one handler locking twice counts as 2.
    return r ? static_cast<int>(r->m_Lockers.size()) : 0;
}

std::string ResourceService::IdToName(int32_t id) { return "<" + std::to_string(id) + ">"; }

int32_t ResourceService::NameToId(const char* name)
{
    // Anything not starting with '<' gives -1, which "<-1>" gives too. The closing '>' is never
    // checked, digits stop at the first other character, and "<>" gives 0.
    if (!name || name[0] != '<')
        return -1;
    const char* p = name + 1;
    bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

uint32_t ResourceService::TypeNameToCode(const char* type)
{
    static const char* const cCodedTypes[] = {cResTypeOff4, cResTypeMn01, cResTypeSnd, cResTypeText,
                                              cResTypeVer};
    if (!type)
        return 0;
    // Only the five listed types get a code. The strings are compared by content, not by pointer,
    // and the four characters are packed with the first in the top byte. Any other type, or null,
    // gives 0.
    for (const char* name : cCodedTypes)
        if (std::strcmp(type, name) == 0)
            return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
                   (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
    return 0;
}

void ResourceService::Lock(ResourceHandle handle, EventHandler* user)
{
    Resource* r = Checked(handle);
    // A null user is refused. A repeated lock by the same user is warned about but still recorded,
    // so it takes two Unlocks to release.
    if (!r || !xVerify(user != NULL))
        return;
    if (std::find(r->m_Lockers.begin(), r->m_Lockers.end(), user) != r->m_Lockers.end())
        xReportHere("Warning: A resource has been locked twice by the same event handler.");
    r->m_Lockers.push_back(user);
}

void ResourceService::Unlock(ResourceHandle handle, EventHandler* user)
{
    Resource* r = Checked(handle);
    if (!r)
        return;
    // Removes one entry only, the first match.
    auto it = std::find(r->m_Lockers.begin(), r->m_Lockers.end(), user);
    if (it == r->m_Lockers.end())
        xReportHere("Error: The resource being unlocked has not been locked by this event handler.");
    else
        r->m_Lockers.erase(it);
    // Clears the pair ApplyUpdate is waiting on, which is how ApplyUpdate learns, after its SendTo
    // returns, that the locker let go; a locker must therefore call Unlock inside its handler for
    // ET_ResourceUnlockRequest.
    if (m_pendingHandle == handle && m_pPendingUser == user)
    {
        m_pendingHandle = cResNone;
        m_pPendingUser = nullptr;
    }
}

xSrf* ResourceService::LockSrf(ResourceHandle handle, EventHandler* user)
{
    Resource* r = Checked(handle);
    if (!r)
        return nullptr;
    // The lock is taken before the open, so it holds even when the file cannot be opened and still
    // needs a matching UnlockSrf.
    Lock(handle, user);
    if (!r->m_pSRF)
        r->m_pSRF = xNew xSrf(r->m_Name.c_str());
    if (r->m_pSRF && !r->m_pSRF->HasFile(0))
    {
        // A child has no path of its own and opens its parent's file, through its own reader.
        const std::string& path = r->m_Parent == cResNone || !IsValid(r->m_Parent)
                                      ? r->m_Path
                                      : m_resources[size_t(r->m_Parent)].m_Path;
        xSrf* srf = r->m_pSRF;
        // A file that cannot be opened shows later, when a resource from it is loaded; the failed open
        // must not leave its code as the program's, or the main loop would end on it.
        int16_t saved = xGetErrorCode();
        xProtected([&] { srf->AddFile(0, path.c_str(), 0); });
        xSetErrorCode(saved);
    }
    return r->m_pSRF;
}

void ResourceService::UnlockSrf(ResourceHandle handle, EventHandler* user)
{
    Resource* r = Checked(handle);
    if (!r)
        return;
    // UnlockSrf expects a reader that LockSrf created.
    xAssert(r->m_pSRF != NULL);
    Unlock(handle, user);
    // The file closes only when no locks remain, counting those from plain Lock as well; the
    // reader itself is kept for the next LockSrf.
    if (r->m_Lockers.empty() && r->m_pSRF && r->m_pSRF->HasFile(0))
        r->m_pSRF->RemoveFile(0);
}

void ResourceService::SetUpdateFile(ResourceHandle handle, const char* updatePath)
{
    Resource* r = Checked(handle);
    // Only base-level records take an update. The path is only stored here and applied later by
    // ApplyUpdate, and a null path clears it.
    if (!r || !xVerify(r->m_Parent == cResNone))
        return;
    r->m_UpdatePath = updatePath ? updatePath : "";
}

void ResourceService::ApplyPendingUpdates()
{
    // The path stays set when a locker keeps its lock or the owner does not replace the file, so a
    // later call retries those records.
    for (ResourceHandle h = 0; h < GetCount(); ++h)
        if (!m_resources[size_t(h)].m_UpdatePath.empty())
            ApplyUpdate(h);
}

void ResourceService::ApplyUpdate(ResourceHandle handle)
{
    if (!Checked(handle))
        return;
    // Gathers one pair per lock entry on the file and on its children, so a handler holding two
    // locks is asked twice.
    std::vector<std::pair<ResourceHandle, EventHandler*>> pairs;
    for (ResourceHandle h = 0; h < GetCount(); ++h)
    {
        const Resource& r = m_resources[size_t(h)];
        if (h == handle || r.m_Parent == handle)
            for (EventHandler* locker : r.m_Lockers)
                pairs.push_back({h, locker});
    }
    // Lock requests are posted, not sent, so lockers take their locks back only after this call
    // returns; only the first count pairs, those already asked to release, are told.
    auto postLockRequests = [&](size_t count) {
        for (size_t i = 0; i < count; ++i)
        {
            Event request(ET_ResourceLockRequest);
            request.SetParam(0, pairs[i].first);
            PostTo(pairs[i].second, request);
        }
    };
    // Each locker is asked synchronously in turn; the pending pair stays set unless its Unlock
    // arrives during the SendTo.
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        m_pendingHandle = pairs[i].first;
        m_pPendingUser = pairs[i].second;
        Event request(ET_ResourceUnlockRequest);
        request.SetParam(0, pairs[i].first);
        SendTo(pairs[i].second, request);
        // For example, with pairs A, B and C where A and B unlock but C does not, at i = 2 only A
        // and B are told to lock again, and the update path stays for a retry.
        if (m_pendingHandle == pairs[i].first && m_pPendingUser == pairs[i].second)
        {
            // This locker keeps its lock: the others take theirs back and the update waits.
            m_pendingHandle = cResNone;
            m_pPendingUser = nullptr;
            postLockRequests(i);
            return;
        }
    }
    m_pendingHandle = cResNone;
    m_pPendingUser = nullptr;
    Resource& r = m_resources[size_t(handle)];
    Event update(ET_ResourceUpdateRequest);
    update.SetParam(0, handle);
    // Once every locker has let go, the owner replaces the file; a non-zero answer clears the
    // path, a zero one keeps it. All lockers are then asked to lock again either way.
    if (SendTo(r.m_Owner ? r.m_Owner : this, update) != 0)
        m_resources[size_t(handle)].m_UpdatePath.clear();
    postLockRequests(pairs.size());
}

int16_t ResourceService::Handle(Event& event)
{
    // Only update requests are handled here; every other event goes to the base handler.
    if (event.GetType() != ET_ResourceUpdateRequest)
        return EventHandler::Handle(event);
    // The result becomes ApplyUpdate's success test: 1 means replaced, 0 means the update stays
    // pending or was dropped.
    return ReplaceFile(static_cast<ResourceHandle>(event.GetParam(0)));
}

int16_t ResourceService::ReplaceFile(ResourceHandle handle)
{
    Resource* r = Checked(handle);
    if (!r)
        return 0;
    // Always into the program's own folder: a file found further along the search path is an installed
    // program's packaged copy, which the user's replacement shadows and never overwrites.
    xFileSpec target = WritablePath(r->m_Path);
    // The update may be given relative to the search path.
    xFileSpec update = FullPath(r->m_UpdatePath);
    xFileSpec temp = target;
    // The temporary name sits in the target's folder, so the renames stay within one folder.
    xFileChangeFileSpec(temp, "TempFile.tmp");
    // A program, library or settings file is replaced only by a download signed with the build's key.
    std::string signature = std::string(update.c_str()) + ".sig";
    bool isProtected = IsProtectedFile(target.c_str(), WritablePath("").c_str());
    if (isProtected &&
        !xSignatureVerifyFile(update.c_str(), signature.c_str(), target.c_str(), xSignatureKey()))
    {
        xTrace("Attention: ResourceService: the replacement \"%s\" of a protected file carries no valid "
               "signature; the old file stays.",
               r->m_UpdatePath.c_str());
        // A refused download and its signature are deleted and the path cleared here, so the same
        // file is not tried again; ApplyUpdate's own clearing does not run, because the result is
        // 0.
        DeleteIfThere(update);
        DeleteIfThere(xFileSpec(signature.c_str()));
        r->m_UpdatePath.clear();
        return 0;
    }

    // A stale temporary file is removed first, so the old file can be renamed onto its name.
    DeleteIfThere(temp);
    bool moved = false;
    // The old file is moved aside rather than deleted, so it can be put back if the new one cannot
    // be moved in; a target that does not yet exist needs no backup.
    if (xFileExists(target))
    {
        if (!RenameFile(target, temp))
        {
            xReportHere("Cannot update resource file -- Rename operation failed");
            return 0;
        }
        moved = true;
    }
    // With no downloaded file, the old file is restored and the path kept, so ApplyPendingUpdates
    // retries it.
    if (!xFileExists(update))
    {
        xReportHere("ResourceService Error: update file %s does not exist", r->m_UpdatePath.c_str());
        if (moved)
            RenameFile(temp, target);
        return 0;
    }
    if (RenameFile(update, target))
    {
        // The replacement keeps the replaced file's mode (a program keeps its execute bit).
        if (moved)
            xFileCopyMode(temp, target);
        DeleteIfThere(temp);
        if (isProtected)
            DeleteIfThere(xFileSpec(signature.c_str()));
        return 1;
    }
    xReportHere("ResourceService Error: Unable to rename %s to %s", r->m_UpdatePath.c_str(),
                r->m_Path.c_str());
    // The old file is put back under its name; the update path stays set.
    if (moved)
        RenameFile(temp, target);
    return 0;
}

bool ResourceService::GetSrfVersion(const char* path, VersionNumber& version)
{
    // Major 0, minor 0, release 0 with build -1 is the answer whenever no version can be read.
    const VersionNumber invalid(0, 0, 0, -1);
    version = invalid;
    if (!xVerify(path))
        return false;
    // A private reader used only for this check and deleted on every path out.
    xSrf* srf = xNew xSrf("GetSrfVersion");
    bool added = false;
    bool damaged = false;
    char* text = nullptr;
    // An expected failure (a file not there yet, a damaged one) is this function's answer, not the program's
    // error: keep the program's code as it was, or the main loop would end on it.
    const int16_t saved = xGetErrorCode();
    int16_t code = xProtected([&] {
        xSetExceptionTrace(0);
        // An absolute path goes in as a file spec; a relative one goes as text, to be found along
        // the search path.
        if (xFileIsAbsolutePath(path))
            srf->AddFile(0, xFileSpec(path), 0);
        else
            srf->AddFile(0, path, 0);
        // Set only once AddFile returns, so a later failure means the file opened but has no
        // readable version.
        added = true;
        text =
            static_cast<char*>(srf->GetResource(xSrfMakeType("Ver "), 1, cSrfAllFiles, __FILE__, __LINE__));
        version = SrfVersionFromText(text);
    });
    if (code != 0)
    {
        // A damaged entry (4) makes the file unusable, like one that cannot be added at all.
        damaged = code == 4;
        // Only these codes count as an expected answer; any other is cleaned up, traced and raised
        // again.
        bool expected = damaged || code == 3 || code == 6 || code == 12003 || code == 12004 || code == 12006;
        if (!expected)
        {
            xSrfReleaseResource(text, __FILE__, __LINE__);
            srf->RemoveFile(0);
            delete srf;
            xTrace("ERROR: Something bad happened while validating SRF file \"%s\".", path);
            xThrow(code);
            return false;
        }
        xTrace("Attention: SRF file \"%s\" %s.", path,
               added && !damaged ? "has no version number" : "is not valid or does not exist");
        // The error code from before the call is restored, so the expected failure does not become
        // the program's error.
        xSetErrorCode(saved);
        version = invalid;
    }
    xSrfReleaseResource(text, __FILE__, __LINE__);
    srf->RemoveFile(0);
    delete srf;
    // True only when the file was added and not damaged; a missing 'Ver ' resource still gives
    // true, with the invalid version.
    return added && !damaged;
}

bool ResourceService::IsValidSrf(const char* path)
{
    VersionNumber version;
    return GetSrfVersion(path, version);
}
