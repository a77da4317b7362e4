// The registry on Linux: key handles over the text store. Every call reads the store afresh, so that two
// copies of the program (or the updater) never work from a stale picture; changes are written at once.
#include "XPlat/X/xRegistry.h"
#include "XPlat/Linux/xRegistryStore.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
// Open-key handles count up from this value, and a handle maps to slot (handle minus this) in
// sOpenKeys, so handle cFirstHandle + 2 is slot 2.
constexpr xRegKey cFirstHandle = 16;
std::vector<std::string> sOpenKeys; // path of each open handle; empty when the slot is free

// Only the three predefined roots have names here; any other handle gives null, which PathOf and
// xRegCloseKey use to tell roots from opened keys.
const char* RootName(xRegKey key)
{
    switch (key)
    {
    case xHKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case xHKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case xHKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    default:
        return nullptr;
    }
}

// A path with no '\' is a bare root name, and roots count as existing even when the store holds no
// section for them.
bool IsRoot(const std::string& path) { return path.find('\\') == std::string::npos; }

// Roots give their name; an opened handle gives the path kept in its slot; handles below
// cFirstHandle that are not roots, handles past the table and closed (cleared) slots all fail.
bool PathOf(xRegKey key, std::string* path)
{
    if (const char* root = RootName(key))
    {
        *path = root;
        return true;
    }
    if (key < cFirstHandle || key - cFirstHandle >= sOpenKeys.size() || sOpenKeys[key - cFirstHandle].empty())
        return false;
    *path = sOpenKeys[key - cFirstHandle];
    return true;
}

// Builds parent's path plus subKey without reading the store, and a null or empty subKey names the
// parent itself. subKey must split into non-empty names of legal length, so a doubled, leading or
// trailing '\' gives xERROR_BAD_PATHNAME; for example, HKEY_CURRENT_USER with "Software\Q" gives
// "HKEY_CURRENT_USER\Software\Q".
long Resolve(xRegKey parent, const char* subKey, std::string* path)
{
    if (!PathOf(parent, path))
        return xERROR_INVALID_HANDLE;
    if (!subKey || !*subKey)
        return xERROR_SUCCESS;
    std::vector<std::string> names;
    if (!xRegSplitPath(subKey, &names))
        return xERROR_BAD_PATHNAME;
    *path += "\\";
    *path += subKey;
    return xERROR_SUCCESS;
}

// The lowest free slot is reused before the table grows, so handle numbers come back after a
// close: with slots {"A", "", "B"} the next handle is cFirstHandle + 1.
xRegKey NewHandle(const std::string& path)
{
    for (size_t i = 0; i < sOpenKeys.size(); ++i)
        if (sOpenKeys[i].empty())
        {
            sOpenKeys[i] = path;
            return static_cast<xRegKey>(cFirstHandle + i);
        }
    sOpenKeys.push_back(path);
    return static_cast<xRegKey>(cFirstHandle + sOpenKeys.size() - 1);
}

// The node of an open key; a root exists even before anything is stored below it.
xRegNode* NodeOf(xRegStore& store, xRegKey key, long* result)
{
    std::string path;
    if (!PathOf(key, &path))
    {
        *result = xERROR_INVALID_HANDLE;
        return nullptr;
    }
    xRegNode* node = store.Find(path);
    // A missing root is added only to this loaded copy; it reaches the file only if the caller
    // saves, as SetValue does.
    if (!node && IsRoot(path))
    {
        store.Create(path);
        node = store.Find(path);
    }
    *result = node ? xERROR_SUCCESS : xERROR_FILE_NOT_FOUND;
    return node;
}

// Value names match case-insensitively, and a null name is the empty name.
xRegValue* ValueOf(xRegNode* node, const char* name)
{
    std::string wanted = name ? name : "";
    for (xRegValue& v : node->values)
        if (xRegSamePath(v.name, wanted))
            return &v;
    return nullptr;
}

// Each set is a whole load, change and save: the value of that name is replaced in place (whatever
// its old type) or appended, and a failed write comes back as xERROR_ACCESS_DENIED.
long SetValue(xRegKey key, const char* name, const xRegValue& value)
{
    xRegStore store;
    xRegLoad(store);
    long result;
    xRegNode* node = NodeOf(store, key, &result);
    if (!node)
        return result;
    if (xRegValue* v = ValueOf(node, name))
        *v = value;
    else
        node->values.push_back(value);
    return xRegSave(store) ? xERROR_SUCCESS : xERROR_ACCESS_DENIED;
}

// Copies text into buffer cut to its size, always ending with NUL; says whether all of it fitted.
long CopyCut(const char* text, size_t length, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return xERROR_MORE_DATA;
    // One byte is kept for the terminator: a 10-character text into size 8 copies 7 characters and
    // returns xERROR_MORE_DATA.
    size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return n == length ? xERROR_SUCCESS : xERROR_MORE_DATA;
}

// Only strict descendants count: "A\B" is below "A", while "A" itself and "AB" are not. The prefix
// is compared case-insensitively.
bool IsBelow(const std::string& path, const std::string& ancestor)
{
    return path.size() > ancestor.size() + 1 && path[ancestor.size()] == '\\' &&
           xRegSamePath(path.substr(0, ancestor.size()), ancestor);
}
} // namespace

// Roots open without reading the file. Other keys must already exist, and the handle keeps the
// stored spelling of the path rather than the caller's casing.
long xRegOpenKey(xRegKey parent, const char* subKey, xRegKey* result)
{
    if (!result)
        return xERROR_INVALID_HANDLE;
    *result = 0;
    std::string path;
    long r = Resolve(parent, subKey, &path);
    if (r != xERROR_SUCCESS)
        return r;
    if (IsRoot(path))
    {
        *result = NewHandle(path);
        return xERROR_SUCCESS;
    }
    xRegStore store;
    xRegLoad(store);
    const xRegNode* node = store.Find(path);
    if (!node)
        return xERROR_FILE_NOT_FOUND;
    *result = NewHandle(node->path);
    return xERROR_SUCCESS;
}

// created tells whether the key itself was absent, and roots never count as new. The file is
// written only when Create added a key, so creating an existing key writes nothing.
long xRegCreateKey(xRegKey parent, const char* subKey, xRegKey* result, bool* created)
{
    if (created)
        *created = false;
    if (!result)
        return xERROR_INVALID_HANDLE;
    *result = 0;
    std::string path;
    long r = Resolve(parent, subKey, &path);
    if (r != xERROR_SUCCESS)
        return r;
    xRegStore store;
    xRegLoad(store);
    bool isNew = !IsRoot(path) && !store.Find(path);
    if (store.Create(path) && !xRegSave(store))
        return xERROR_ACCESS_DENIED;
    if (created)
        *created = isNew;
    *result = NewHandle(store.Find(path)->path);
    return xERROR_SUCCESS;
}

// Closing a root does nothing. Closing an opened handle frees its slot, so closing it again gives
// xERROR_INVALID_HANDLE and the number may later name another key.
long xRegCloseKey(xRegKey key)
{
    if (RootName(key))
        return xERROR_SUCCESS;
    std::string path;
    if (!PathOf(key, &path))
        return xERROR_INVALID_HANDLE;
    sOpenKeys[key - cFirstHandle].clear();
    return xERROR_SUCCESS;
}

long xRegQueryString(xRegKey key, const char* name, char* buffer, size_t size, size_t* needed)
{
    if (needed)
        *needed = 0;
    if (buffer && size)
        buffer[0] = '\0';
    xRegStore store;
    xRegLoad(store);
    long result;
    xRegNode* node = NodeOf(store, key, &result);
    if (!node)
        return result;
    const xRegValue* v = ValueOf(node, name);
    if (!v)
        return xERROR_FILE_NOT_FOUND;
    // A number asked for as text (or text as a number, below) gives xERROR_INVALID_DATA; no
    // conversion is made.
    if (v->isNumber)
        return xERROR_INVALID_DATA;
    // Texts may hold NUL only as their end: what follows an embedded NUL is not part of the text.
    size_t length = std::strlen(v->text.c_str());
    // needed counts the terminator: a 5-character text needs 6. It is set even when the buffer is
    // null or too small, so a caller can query the size first.
    if (needed)
        *needed = length + 1;
    return CopyCut(v->text.data(), length, buffer, size);
}

long xRegQueryNumber(xRegKey key, const char* name, uint32_t* value)
{
    xRegStore store;
    xRegLoad(store);
    long result;
    xRegNode* node = NodeOf(store, key, &result);
    if (!node)
        return result;
    const xRegValue* v = ValueOf(node, name);
    if (!v)
        return xERROR_FILE_NOT_FOUND;
    if (!v->isNumber)
        return xERROR_INVALID_DATA;
    if (value)
        *value = v->number;
    return xERROR_SUCCESS;
}

long xRegSetString(xRegKey key, const char* name, const char* text)
{
    xRegValue value;
    value.name = name ? name : "";
    value.text = text ? text : "";
    return SetValue(key, name, value);
}

long xRegSetNumber(xRegKey key, const char* name, uint32_t number)
{
    xRegValue value;
    value.name = name ? name : "";
    value.isNumber = true;
    value.number = number;
    return SetValue(key, name, value);
}

// Only the first value whose name matches is removed, and the file is written only when one was.
long xRegDeleteValue(xRegKey key, const char* name)
{
    xRegStore store;
    xRegLoad(store);
    long result;
    xRegNode* node = NodeOf(store, key, &result);
    if (!node)
        return result;
    std::string wanted = name ? name : "";
    for (size_t i = 0; i < node->values.size(); ++i)
        if (xRegSamePath(node->values[i].name, wanted))
        {
            node->values.erase(node->values.begin() + static_cast<long>(i));
            return xRegSave(store) ? xERROR_SUCCESS : xERROR_ACCESS_DENIED;
        }
    return xERROR_FILE_NOT_FOUND;
}

// Children come in case-insensitive sorted order, rebuilt from the file on every call, so a key
// added or deleted between calls shifts the indexes.
long xRegEnumKey(xRegKey key, uint32_t index, char* name, size_t size)
{
    if (name && size)
        name[0] = '\0';
    std::string path;
    if (!PathOf(key, &path))
        return xERROR_INVALID_HANDLE;
    xRegStore store;
    xRegLoad(store);
    if (!IsRoot(path) && !store.Find(path))
        return xERROR_FILE_NOT_FOUND;
    // Direct children, including those only implied by a deeper key.
    std::vector<std::string> children;
    for (const xRegNode& node : store.nodes)
    {
        if (node.path.empty() || !IsBelow(node.path, path))
            continue;
        // A deeper node adds its first name below the key, so a key "R\A" with a node "R\A\B\C"
        // lists "B" even if "R\A\B" has no section of its own.
        std::string rest = node.path.substr(path.size() + 1);
        std::string child = rest.substr(0, rest.find('\\'));
        // Duplicates are found case-insensitively, and the first spelling met in the file is the
        // one listed.
        bool known = false;
        for (const std::string& c : children)
            known = known || xRegSamePath(c, child);
        if (!known)
            children.push_back(child);
    }
    if (index >= children.size())
        return xERROR_NO_MORE_ITEMS;
    std::sort(children.begin(), children.end(),
              [](const std::string& a, const std::string& b)
              { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    // A child name that does not fit is cut to size minus one and reported as xERROR_MORE_DATA.
    return CopyCut(children[index].data(), children[index].size(), name, size);
}

// The key and every descendant go in one save, and roots cannot be deleted.
long xRegDeleteKey(xRegKey parent, const char* subKey)
{
    std::string path;
    long r = Resolve(parent, subKey, &path);
    if (r != xERROR_SUCCESS)
        return r;
    if (IsRoot(path))
        return xERROR_ACCESS_DENIED;
    xRegStore store;
    xRegLoad(store);
    bool found = false;
    // Walking backwards keeps the indexes of the nodes still to visit valid as others are erased.
    for (size_t i = store.nodes.size(); i-- > 0;)
    {
        const std::string& p = store.nodes[i].path;
        if (!p.empty() && (xRegSamePath(p, path) || IsBelow(p, path)))
        {
            store.nodes.erase(store.nodes.begin() + static_cast<long>(i));
            found = true;
        }
    }
    if (!found)
        return xERROR_FILE_NOT_FOUND;
    return xRegSave(store) ? xERROR_SUCCESS : xERROR_ACCESS_DENIED;
}
