// The file layer: files opened over small 16-bit handles, a search path of up to four folders for
// relative names, line reading and whole-file operations. Failures raise numbered codes (xThrow) with the
// path as the exception detail where one is known.
#pragma once
#include "XPlat/X/xFileSpec.h"
#include <cstdint>

using xFileHandle = uint16_t;
constexpr xFileHandle cFileClosed = 0;
// What xFileRead and xFileReadLine return when nothing could be read.
constexpr uint32_t cEOF = 0xFFFFFFFFu;
constexpr int cMaxSearchPaths = 4;

enum : uint16_t
{
    eFileModeCreate = 0x01, // create a new, empty file (with eFileModeWrite)
    eFileModeRead = 0x02,
    eFileModeWrite = 0x04, // a missing file is created
    eFileModeAny = 0x17,   // 0x10 is accepted and has no effect here
};

enum : int16_t
{
    eSeekStart = 0,
    eSeekCurrent = 1,
    eSeekEnd = 2,
    eSeekNumModes = 3,
};

// Codes raised by the layer.
constexpr int16_t cFileErrNoItem = 1;
constexpr int16_t cFileErrOpen = 12003;
constexpr int16_t cFileErrRead = 12004;
constexpr int16_t cFileErrWrite = 12005;
constexpr int16_t cFileErrCreate = 12006;
constexpr int16_t cFileErrSearchPathFull = 12008;
constexpr int16_t cFileErrNoAppPath = 12011;

// Counted: the first start creates room for maxOpenFiles handles (growing when more are opened).
void xFileStartup(uint16_t maxOpenFiles);
void xFileCleanup();

xFileSpec xFileGetApplicationFileSpec();
// Keeps spec up to its last '\' or '/' and appends name (':' in name becomes a separator; with a '/'
// spec every '\' of the name becomes '/'). A spec without separator becomes the name.
void xFileChangeFileSpec(xFileSpec& spec, const char* name);
uint16_t xFileIsAbsolutePath(const char* name);
uint16_t xFileIsAbsolutePath(const xFileSpec& spec);
// Creates one folder level named relative to the program's folder, unless it exists.
void xFileMakeDirectory(const char* name);

void xFileAddToSearchPath(const xFileSpec& directory);
void xFileRemoveFromSearchPath(const xFileSpec& directory);
void xFileResetSearchPath();
int xFileSearchPathCount();
// The entry at index (0-based), or nullptr.
const xFileSpec* xFileGetSearchPathEntry(int index);
uint16_t xFileFindOnPath(const char* name, xFileSpec* found = nullptr);

// Opens one full path. creator and fileType are accepted and ignored on this platform.
xFileHandle xFileOpen(const xFileSpec& spec, uint16_t attr, uint32_t creator = 0, uint32_t fileType = 0);
// Opens a name along the search path.
xFileHandle xFileOpen(const char* name, uint16_t mode, uint32_t creator = 0, uint32_t fileType = 0);
void xFileClose(xFileHandle& hFile);
uint16_t xFileGetAttr(xFileHandle hFile);

uint32_t xFileRead(xFileHandle hFile, void* buf, uint32_t count);
void xFileWrite(xFileHandle hFile, const void* buffer, uint32_t count);
// Reads one line (CR, LF, CR LF or LF CR ends it) into buffer; returns the bytes consumed, cEOF at the end.
uint32_t xFileReadLine(xFileHandle hFile, char* buffer, uint16_t bufferSize);
void xFileWriteLine(xFileHandle hFile, const char* text);
uint32_t xFileSeek(xFileHandle hFile, int32_t offset, int16_t mode);
int32_t xFileGetSize(xFileHandle hFile);
int32_t xFileGetEOF(xFileHandle hFile);
// length -1 means the current position.
void xFileSetEOF(xFileHandle hFile, int32_t length);

uint16_t xFileExists(const xFileSpec& spec);
void xFileDelete(const xFileSpec& spec);
// Failure is not reported: callers check the result themselves.
void xFileRename(const xFileSpec& from, const xFileSpec& to);
// Gives to the permission bits of from (a replacement keeps the replaced file's mode); false on failure.
bool xFileCopyMode(const xFileSpec& from, const xFileSpec& to);
// Replaces the file's whole contents so that a failure never leaves a half-written file: the data goes to
// a temporary file beside it, which is then renamed over the old one. Raises 12005 (path as detail).
bool xFileWriteAtomic(const xFileSpec& spec, const void* data, uint32_t size);

uint16_t xFileGetLastError();
uint16_t xFileSetError(uint16_t code);
