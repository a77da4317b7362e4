// The registry of every file the client depends on and of the resources inside its SRF files: handles,
// locks held by their users, and the replacement of a file by a downloaded update once every user has
// let go of it.
#pragma once
#include "GameClient/Event/EventHandler.h"
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class xSrf;
class VersionNumber;

using ResourceHandle = int32_t;
constexpr ResourceHandle cResNone = -1;

// Type names of registered resources ("snd " and "Ver " end in a space).
constexpr const char* cResTypeFile = "File";
constexpr const char* cResTypeSrfFile = "SrfFile";
constexpr const char* cResTypeOff4 = "off4";
constexpr const char* cResTypeMn01 = "Mn01";
constexpr const char* cResTypeSnd = "snd ";
constexpr const char* cResTypeText = "Text";
constexpr const char* cResTypeVer = "Ver ";

class ResourceService : public EventHandler
{
public:
    static constexpr int csReservedRecords = 200;

    explicit ResourceService(EventHandler* pParent);
    ~ResourceService() override;
    // The one service, or null.
    static ResourceService* Get();

    // Registration (start-up). A null owner means the service itself.
    ResourceHandle AddResource(const char* name, const char* type, const char* path,
                               EventHandler* pOwner = nullptr);
    ResourceHandle AddChildResource(int32_t id, const char* type, ResourceHandle parent);
    // The application controller's own executables, replaced through its external updater. An installed
    // program's updater belongs to the package too, so the controller answers for it as well.
    void AddControllerResources(EventHandler* pController);

    // Queries.
    int GetCount() const { return static_cast<int>(m_resources.size()); }
    ResourceHandle FindResource(const char* name, const char* type) const;
    ResourceHandle FindByType(const char* type) const;
    ResourceHandle FindNext(ResourceHandle handle) const;
    // The handler's own name and parent stay reachable beside the resources'.
    using EventHandler::GetName;
    using EventHandler::GetParent;
    std::string GetName(ResourceHandle handle) const;
    std::string GetType(ResourceHandle handle) const;
    std::string GetPath(ResourceHandle handle) const;
    std::string GetUpdatePath(ResourceHandle handle) const;
    ResourceHandle GetParent(ResourceHandle handle) const;
    int GetLockCount(ResourceHandle handle) const;
    static std::string IdToName(int32_t id);
    static int32_t NameToId(const char* name);
    static uint32_t TypeNameToCode(const char* type);

    // Locks.
    void Lock(ResourceHandle handle, EventHandler* user);
    void Unlock(ResourceHandle handle, EventHandler* user);
    // Locks and returns the record's reader with its SRF file open under index 0 (a file that cannot be
    // opened is logged; its resources then cannot be found).
    xSrf* LockSrf(ResourceHandle handle, EventHandler* user);
    // Unlocks; the last unlock closes the file (the reader stays).
    void UnlockSrf(ResourceHandle handle, EventHandler* user);

    // Updates.
    void SetUpdateFile(ResourceHandle handle, const char* updatePath);
    void ApplyPendingUpdates();
    void ApplyUpdate(ResourceHandle handle);
    // The waiting (resource, locker) pair of an update in progress; (cResNone, null) when idle.
    std::pair<ResourceHandle, EventHandler*> GetPendingRelease() const
    {
        return {m_pendingHandle, m_pPendingUser};
    }

    // Reads the 'Ver ' resource of an SRF file (absolute, or along the search path). False when the file
    // is missing or not an SRF file; an SRF file without a version gives true with the invalid version.
    static bool GetSrfVersion(const char* path, VersionNumber& version);
    static bool IsValidSrf(const char* path);

    // Answers ET_ResourceUpdateRequest for the files it owns by replacing them.
    int16_t Handle(Event& event) override;

private:
    struct Resource
    {
        std::string m_Name;
        std::string m_Type;
        ResourceHandle m_Parent = cResNone;
        std::vector<EventHandler*> m_Lockers;
        std::string m_Path;
        std::string m_UpdatePath;
        EventHandler* m_Owner = nullptr;
        xSrf* m_pSRF = nullptr;
    };

    void RegisterStandardResources();
    bool IsValid(ResourceHandle handle) const;
    // Reports a bad handle; returns the record or null.
    Resource* Checked(ResourceHandle handle);
    const Resource* Checked(ResourceHandle handle) const;
    int16_t ReplaceFile(ResourceHandle handle);

    std::vector<Resource> m_resources;
    ResourceHandle m_pendingHandle = cResNone;
    EventHandler* m_pPendingUser = nullptr;

    static ResourceService* sm_pTheService;
};
