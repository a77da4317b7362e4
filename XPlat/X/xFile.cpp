// The portable half of the file layer: handles, the search path, the path-searching open, lines.
#include "XPlat/X/xFile.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xDEQList.h"
#include "XPlat/X/xExcept.h"
#include "XPlat/X/xFileSystem.h"
#include "XPlat/X/xMemory.h"
#include "XPlat/X/xTrace.h"
#include <cstring>
#include <new>

namespace
{
// Reads go to the system in pieces of at most 100000 bytes and writes in pieces of at most 32768.
// For example, a read of 250000 bytes is done as 100000, 100000 and 50000.
constexpr uint32_t cReadPiece = 100000;
constexpr uint32_t cWritePiece = 32768;

// One open file: its system descriptor (-1 until opened) and the mode bits it was opened with. A
// handle is an xDEQList reference whose data item points to one of these.
struct xFileItem : public xObject
{
    int osFile = -1;
    uint16_t mode = 0;
};

struct xFileState
{
    // Startups nest: only the first creates the handle list, and only the matching last cleanup
    // destroys it.
    uint16_t startupCount = 0;
    uint16_t lastError = 0;
    uint16_t searchPathCount = 0;
    // Allocated for cMaxSearchPaths entries by the first xFileAddToSearchPath; only the first
    // searchPathCount entries are in use.
    xFileSpec* pfsSearchPath = nullptr;
    xDEQList* pList = nullptr;
};
xFileState _xFile;

// Raises cFileErrNoItem when the layer is not started or the handle's slot holds no item. Callers
// see nullptr only when no protected region catches that raise.
xFileItem* ItemOf(xFileHandle hFile)
{
    xFileItem* pFileItem = nullptr;
    if (_xFile.pList)
        pFileItem = reinterpret_cast<xFileItem*>(_xFile.pList->GetDataItem(hFile));
    if (!xVerify(pFileItem))
    {
        xThrow(cFileErrNoItem);
        return nullptr;
    }
    return pFileItem;
}

// Quietly ignores a layer that is not started or a handle without an item. The item is deleted
// before its slot is released with clearData 1, and the descriptor is closed only when closeFile
// is true.
void DestroyItem(xFileHandle hFile, bool closeFile)
{
    if (!_xFile.pList)
        return;
    xFileItem* item = reinterpret_cast<xFileItem*>(_xFile.pList->GetDataItem(hFile));
    if (!item)
        return;
    if (closeFile && item->osFile >= 0)
        xFileSysClose(item->osFile);
    delete item;
    _xFile.pList->ReleaseRef(hFile, 1);
}

// Read, seek and write failures carry no path.
void RaiseWithoutDetail(int16_t code)
{
    // Clears the detail so a path left by an earlier raise is not reported with this code.
    xSetExceptionDetail(nullptr);
    xThrow(code);
}
} // namespace

void xFileStartup(uint16_t maxOpenFiles)
{
    if (!_xFile.pList)
    {
        // Clamps the slot count to 1..cMaxSlots: 0 becomes 1 and 40000 becomes 32767.
        int16_t slots = maxOpenFiles == 0 ? 1
                        : maxOpenFiles > static_cast<uint16_t>(xDEQList::cMaxSlots)
                            ? xDEQList::cMaxSlots
                            : static_cast<int16_t>(maxOpenFiles);
        xDEQList* list = nullptr;
        // Construction runs in a region, so a raise or a std::bad_alloc (code 1) is caught, the
        // partial list is deleted and the code is raised again to the caller.
        int16_t code = xProtected([&] { list = xNew xDEQList(slots); });
        if (code)
        {
            delete list;
            xThrow(code);
            return;
        }
        _xFile.pList = list;
    }
    ++_xFile.startupCount;
    _xFile.lastError = 0;
}

void xFileCleanup()
{
    if (_xFile.startupCount == 0)
        return;
    // Only the cleanup matching the first startup goes on to close files and free the list.
    if (--_xFile.startupCount > 0)
        return;
    // Files still open at the end are closed with their items, so descriptors do not outlive the layer.
    while (_xFile.pList && _xFile.pList->GetInUseHead() != 0)
        DestroyItem(_xFile.pList->GetInUseHead(), true);
    delete _xFile.pList;
    _xFile.pList = nullptr;
}

xFileSpec xFileGetApplicationFileSpec()
{
    xFileSpec spec;
    char path[xFileSpec::cMaxPath + 1];
    if (!xFileSysApplicationPath(path, sizeof path))
    {
        xSetExceptionDetail(nullptr);
        xThrow(cFileErrNoAppPath);
        return spec;
    }
    spec.Set(path);
    return spec;
}

// Example: spec "C:\Game\app.exe" and name "data:a.txt" keep "C:\Game\" and give
// "C:\Game\data\a.txt". Characters beyond cMaxPath are dropped from the name.
void xFileChangeFileSpec(xFileSpec& spec, const char* name)
{
    if (!name)
        name = "";
    char* buf = spec.Buffer();
    size_t len = spec.Length();
    size_t keep = 0;
    char sep = '\0';
    // Scans from the end, so the last separator is the one kept.
    for (size_t i = len; i > 0; --i)
    {
        if (buf[i - 1] == '\\' || buf[i - 1] == '/')
        {
            keep = i;
            sep = buf[i - 1];
            break;
        }
    }
    if (!sep)
    {
        spec.Set(name);
        return;
    }
    size_t out = keep;
    for (const char* p = name; *p && out < xFileSpec::cMaxPath; ++p)
    {
        char c = *p;
        if (c == ':' || (sep == '/' && c == '\\'))
            c = sep;
        buf[out++] = c;
    }
    buf[out] = '\0';
}

// "/x", "\x" and any name whose second character is ':' count as absolute; nullptr or "" does not.
uint16_t xFileIsAbsolutePath(const char* name)
{
    if (!name || !name[0])
        return 0;
    if (name[0] == '\\' || name[0] == '/')
        return 1;
    return name[1] == ':' ? 1 : 0;
}

uint16_t xFileIsAbsolutePath(const xFileSpec& spec) { return xFileIsAbsolutePath(spec.c_str()); }

void xFileMakeDirectory(const char* name)
{
    xFileSpec spec = xFileGetApplicationFileSpec();
    if (spec.IsEmpty())
        return;
    xFileChangeFileSpec(spec, name);
    // Failure is only traced, never raised.
    if (!xFileSysMakeDirectory(spec.c_str()))
        xTrace("ERROR: xFileMakeDirectory: cannot create %s.", spec.c_str());
}

void xFileAddToSearchPath(const xFileSpec& directory)
{
    if (!_xFile.pfsSearchPath)
    {
        // A raw block whose entries are constructed in place. If the allocation fails, the call
        // returns without adding and without raising.
        void* block = xMemAlloc(sizeof(xFileSpec) * cMaxSearchPaths, eAllocObject, __FILE__, __LINE__);
        if (!block)
            return;
        _xFile.pfsSearchPath = static_cast<xFileSpec*>(block);
        for (int i = 0; i < cMaxSearchPaths; ++i)
            new (&_xFile.pfsSearchPath[i]) xFileSpec();
    }
    // A fifth entry raises 12008, with the message as the detail.
    if (_xFile.searchPathCount >= cMaxSearchPaths)
    {
        xSetExceptionDetail("You cannot have more than 4 file paths at once.");
        xTrace("ERROR: %s", "You cannot have more than 4 file paths at once.");
        xThrow(cFileErrSearchPathFull);
        return;
    }
    // Duplicates are not checked, so one folder can take several entries.
    _xFile.pfsSearchPath[_xFile.searchPathCount++] = directory;
}

void xFileRemoveFromSearchPath(const xFileSpec& directory)
{
    // Removes only the first match and shifts later entries down, keeping the search order.
    for (int i = 0; i < _xFile.searchPathCount; ++i)
    {
        if (_xFile.pfsSearchPath[i] == directory)
        {
            for (int j = i + 1; j < _xFile.searchPathCount; ++j)
                _xFile.pfsSearchPath[j - 1] = _xFile.pfsSearchPath[j];
            --_xFile.searchPathCount;
            return;
        }
    }
}

void xFileResetSearchPath()
{
    if (_xFile.pfsSearchPath)
        xMemFree(_xFile.pfsSearchPath, eAllocObject, __FILE__, __LINE__);
    _xFile.pfsSearchPath = nullptr;
    _xFile.searchPathCount = 0;
}

int xFileSearchPathCount() { return _xFile.searchPathCount; }

const xFileSpec* xFileGetSearchPathEntry(int index)
{
    if (index < 0 || index >= _xFile.searchPathCount)
        return nullptr;
    return &_xFile.pfsSearchPath[index];
}

uint16_t xFileFindOnPath(const char* name, xFileSpec* found)
{
    if (!name)
        return 0;
    int count = _xFile.searchPathCount;
    // With no search path the loop runs once, with the program's own folder, so the name is looked
    // up beside the program.
    for (int i = 0; i < (count ? count : 1); ++i)
    {
        xFileSpec spec;
        if (count)
            spec = _xFile.pfsSearchPath[i];
        else if (xProtected([&] { spec = xFileGetApplicationFileSpec(); }) != 0)
            return 0;
        xFileChangeFileSpec(spec, name);
        xFileHandle h = cFileClosed;
        // The probe turns tracing off only inside its region; Leave restores it, so misses write
        // no trace lines. On a hit the handle is closed at once.
        int16_t code = xProtected([&] {
            xSetExceptionTrace(0);
            h = xFileOpen(spec, eFileModeRead);
        });
        if (code == 0 && h != cFileClosed)
        {
            xFileClose(h);
            if (found)
                *found = spec;
            return 1;
        }
    }
    return 0;
}

xFileHandle xFileOpen(const xFileSpec& spec, uint16_t attr, uint32_t, uint32_t)
{
    // Mode bits outside eFileModeAny are a programming error.
    xAssert((attr & (~eFileModeAny)) == 0);
    xFileHandle hFile = cFileClosed;
    int fd = -1;
    if (!_xFile.pList)
    {
        xTrace("ERROR: xFileOpen: the file layer is not started.");
        xSetExceptionDetail(spec.c_str());
        xThrow(cFileErrNoItem);
        return cFileClosed;
    }
    // Everything from item creation on runs in a region. Any raise below is caught here, the
    // half-built slot is destroyed, and the code is raised again with the path as detail.
    int16_t code = xProtected([&] {
        xFileItem* item = xNew xFileItem;
        if (!item)
            return;
        // setData 1 stores the item pointer in the slot; a returned 0 means no slot could be
        // reserved.
        hFile = _xFile.pList->ReserveRef(reinterpret_cast<xDEQData>(item), 0, 1);
        if (hFile == cFileClosed)
        {
            delete item;
            xThrow(cFileErrNoItem);
            return;
        }
        // A mode with neither bit opens for reading, so mode 0 is read-only.
        bool read = (attr & eFileModeRead) != 0 || (attr & eFileModeWrite) == 0;
        bool write = (attr & eFileModeWrite) != 0;
        // eFileModeCreate skips opening an existing file. Combined with write it creates the file;
        // without write it raises 12003.
        if (!(attr & eFileModeCreate))
            fd = xFileSysOpenExisting(spec.c_str(), read, write);
        if (fd < 0)
        {
            if (attr & eFileModeWrite)
            {
                fd = xFileSysCreate(spec.c_str(), read, write);
                if (fd < 0)
                {
                    xSetExceptionDetail(spec.c_str());
                    xThrow(cFileErrCreate);
                }
            }
            else
            {
                xSetExceptionDetail(spec.c_str());
                xThrow(cFileErrOpen);
            }
        }
        item->osFile = fd;
        item->mode = attr;
    });
    // Success needs all three: no raise, a handle and a descriptor.
    if (code == 0 && hFile != cFileClosed && fd >= 0)
        return hFile;
    // On failure the slot and any descriptor are freed before raising again. A null item (code 0,
    // no handle) is reported as cFileErrNoItem.
    if (hFile != cFileClosed)
        DestroyItem(hFile, true);
    xSetExceptionDetail(spec.c_str());
    xThrow(code ? code : cFileErrNoItem);
    return cFileClosed;
}

xFileHandle xFileOpen(const char* name, uint16_t mode, uint32_t creator, uint32_t fileType)
{
    xAssert(name);
    xAssert((mode & (~eFileModeAny)) == 0);
    if (!name)
        return cFileClosed;
    int count = _xFile.searchPathCount;
    xFileSpec appSpec;
    // If finding the application path raises and no region catches it, the empty spec ends the
    // call with cFileClosed and no further raise.
    if (count == 0)
    {
        xAssert(!_xFile.pfsSearchPath);
        appSpec = xFileGetApplicationFileSpec();
        if (appSpec.IsEmpty())
            return cFileClosed;
    }
    xFileHandle hFile = cFileClosed;
    int16_t lastCode = 0;
    xFileSpec spec;
    // Folders are tried in order, and the first successful open wins.
    for (int i = 0; i < (count ? count : 1) && hFile == cFileClosed; ++i)
    {
        spec = count ? _xFile.pfsSearchPath[i] : appSpec;
        xFileChangeFileSpec(spec, name);
        lastCode = xProtected([&] {
            xSetExceptionTrace(0);
            hFile = xFileOpen(spec, mode, creator, fileType);
        });
        if (hFile != cFileClosed)
            break;
        // A failed read-only open simply moves on to the next folder.
        if (mode != eFileModeRead)
        {
            // The file exists here when a plain read open works; only then is the next folder worth a try.
            int16_t probe = xProtected([&] {
                xSetExceptionTrace(0);
                xFileHandle h = xFileOpen(spec, eFileModeRead);
                xFileClose(h);
            });
            // For example, if a write open fails where no readable file exists, the search stops
            // there instead of creating the file in a later folder.
            if (probe != 0)
                break;
        }
    }
    if (hFile != cFileClosed)
        return hFile;
    // The detail is the last path tried, and the code is the last region's code, or 12003.
    xSetExceptionDetail(spec.c_str());
    xThrow(lastCode ? lastCode : cFileErrOpen);
    return cFileClosed;
}

void xFileClose(xFileHandle& hFile)
{
    xAssert(hFile != cFileClosed);
    // Resets the caller's handle, so a second close trips the assertion instead of touching a
    // reused slot.
    if (!ItemOf(hFile))
        return;
    DestroyItem(hFile, true);
    hFile = cFileClosed;
}

uint16_t xFileGetAttr(xFileHandle hFile)
{
    xFileItem* item = ItemOf(hFile);
    return item ? item->mode : 0;
}

uint32_t xFileRead(xFileHandle hFile, void* buf, uint32_t count)
{
    xFileItem* pFile = ItemOf(hFile);
    if (!xVerify(pFile) || !xVerify(buf))
        return cEOF;
    // A zero count returns 0, not cEOF.
    if (count == 0)
        return 0;
    uint32_t total = 0;
    while (total < count)
    {
        uint32_t piece = count - total < cReadPiece ? count - total : cReadPiece;
        int64_t got = xFileSysRead(pFile->osFile, static_cast<char*>(buf) + total, piece);
        if (got < 0)
        {
            xTrace(" _hread failed, GetLastError() returns %lx", xFileSysLastError());
            RaiseWithoutDetail(cFileErrRead);
            return cEOF;
        }
        total += static_cast<uint32_t>(got);
        // A short piece is taken as the end of the file.
        if (static_cast<uint32_t>(got) < piece)
            break;
    }
    // Reading nothing at all returns cEOF rather than 0.
    return total == 0 ? cEOF : total;
}

void xFileWrite(xFileHandle hFile, const void* buffer, uint32_t count)
{
    xFileItem* pFile = ItemOf(hFile);
    if (!xVerify(pFile) || !xVerify(buffer))
        return;
    uint32_t done = 0;
    while (done < count)
    {
        uint32_t piece = count - done < cWritePiece ? count - done : cWritePiece;
        int64_t wrote = xFileSysWrite(pFile->osFile, static_cast<const char*>(buffer) + done, piece);
        // A short write counts as a failure; pieces already written stay in the file.
        if (wrote < 0 || static_cast<uint32_t>(wrote) != piece)
        {
            RaiseWithoutDetail(cFileErrWrite);
            return;
        }
        done += piece;
    }
}

// Reads ahead up to bufferSize-1 bytes, then seeks back to just past the line end. Example: file
// "ab\r\ncd" with bufferSize 10 reads 6 bytes, finds CR at 2 and LF at 3, returns 4 with buffer
// "ab", and leaves the position at start+4.
uint32_t xFileReadLine(xFileHandle hFile, char* buffer, uint16_t usBufferSize)
{
    xAssert(hFile != cFileClosed);
    if (!xVerify(buffer) || usBufferSize == 0)
        return 0;
    const uint32_t bufferSize = usBufferSize;
    buffer[0] = '\0';
    uint32_t start = xFileSeek(hFile, 0, eSeekCurrent);
    uint32_t actual = xFileRead(hFile, buffer, bufferSize - 1);
    if (actual == cEOF)
    {
        buffer[0] = '\0';
        return cEOF;
    }
    if (!xVerify(actual <= bufferSize - 1))
        actual = bufferSize - 1;
    // Without a line end everything read forms the line.
    buffer[actual] = '\0';
    uint32_t consumed = actual;
    for (uint32_t i = 0; i < actual; ++i)
    {
        char c = buffer[i];
        if (c != '\r' && c != '\n')
            continue;
        char pair = c == '\r' ? '\n' : '\r';
        consumed = i + 1;
        if (i + 1 < actual)
        {
            if (buffer[i + 1] == pair)
                consumed = i + 2;
        }
        else
        {
            // The line end was the last byte read: its partner may be the next byte in the file.
            char next = 0;
            xFileSeek(hFile, static_cast<int32_t>(start + i + 1), eSeekStart);
            uint32_t got = xFileRead(hFile, &next, 1);
            if (got == 1 && next == pair)
                consumed = i + 2;
        }
        // A line longer than bufferSize-1 comes back cut at that length; the rest is read by the
        // next call.
        buffer[i] = '\0';
        break;
    }
    xFileSeek(hFile, static_cast<int32_t>(start + consumed), eSeekStart);
    // The count includes the line-end bytes, so an empty line returns 1 or 2, never 0.
    return consumed;
}

void xFileWriteLine(xFileHandle hFile, const char* text)
{
    if (text)
        xFileWrite(hFile, text, static_cast<uint32_t>(std::strlen(text)));
    // Every written line ends in CR LF; a null text writes an empty line.
    xFileWrite(hFile, "\r\n", 2);
}

uint32_t xFileSeek(xFileHandle hFile, int32_t offset, int16_t mode)
{
    xAssert(mode >= 0);
    xAssert(mode < eSeekNumModes);
    xFileItem* pFile = ItemOf(hFile);
    if (!pFile || mode < 0 || mode >= eSeekNumModes)
        return 0;
    int64_t pos = xFileSysSeek(pFile->osFile, offset, mode);
    // Positions past INT32_MAX are reported as a read failure, because callers pass them back as
    // 32-bit offsets.
    if (pos < 0 || pos > INT32_MAX)
    {
        RaiseWithoutDetail(cFileErrRead);
        return 0;
    }
    return static_cast<uint32_t>(pos);
}

int32_t xFileGetSize(xFileHandle hFile)
{
    xFileItem* pFile = ItemOf(hFile);
    if (!pFile)
        return 0;
    int64_t size = xFileSysSize(pFile->osFile);
    if (size < 0)
    {
        RaiseWithoutDetail(cFileErrRead);
        return 0;
    }
    // Sizes clamp at INT32_MAX.
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t xFileGetEOF(xFileHandle hFile)
{
    uint32_t here = xFileSeek(hFile, 0, eSeekCurrent);
    uint32_t end = xFileSeek(hFile, 0, eSeekEnd);
    // Restores the original position, so measuring the end does not move the file.
    xFileSeek(hFile, static_cast<int32_t>(here), eSeekStart);
    return static_cast<int32_t>(end);
}

void xFileSetEOF(xFileHandle hFile, int32_t length)
{
    // -1 is replaced by the current position before the range check.
    if (length == -1)
        length = static_cast<int32_t>(xFileSeek(hFile, 0, eSeekCurrent));
    if (!xVerify(length >= 0))
        return;
    xFileItem* pFile = ItemOf(hFile);
    if (!pFile)
        return;
    if (!xFileSysTruncate(pFile->osFile, length))
        RaiseWithoutDetail(cFileErrWrite);
}

uint16_t xFileExists(const xFileSpec& spec) { return xFileSysExists(spec.c_str()) ? 1 : 0; }

void xFileDelete(const xFileSpec& spec)
{
    if (!xFileSysDelete(spec.c_str()))
    {
        xSetExceptionDetail(spec.c_str());
        xThrow(cFileErrWrite);
    }
}

void xFileRename(const xFileSpec& from, const xFileSpec& to) { xFileSysRename(from.c_str(), to.c_str()); }

bool xFileCopyMode(const xFileSpec& from, const xFileSpec& to)
{
    return xFileSysCopyMode(from.c_str(), to.c_str());
}

bool xFileWriteAtomic(const xFileSpec& spec, const void* data, uint32_t size)
{
    if (!xVerify(data || size == 0))
        return false;
    // With size 0, a null data pointer is replaced by "", so the system layer never receives
    // nullptr.
    if (xFileSysWriteAtomic(spec.c_str(), data ? data : "", size))
        return true;
    xTrace("ERROR: xFileWriteAtomic: cannot write %s (error %lu).", spec.c_str(), xFileSysLastError());
    xSetExceptionDetail(spec.c_str());
    xThrow(cFileErrWrite);
    return false;
}

uint16_t xFileGetLastError() { return _xFile.lastError; }

uint16_t xFileSetError(uint16_t code)
{
    // Only this call and xFileStartup, which clears it, change the stored code.
    _xFile.lastError = code;
    return code;
}
