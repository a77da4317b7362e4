// The event record: identity, debug name and the typed parameter slots with their checks.
#include "GameClient/Event/Event.h"
#include "XPlat/X/xAssert.h"
#include <charconv>
#include <cstring>

namespace
{
// Shared by every event and pre-incremented in TakeNewSerial, so the first serial handed out is 1.
// A copy keeps the serial of the event it copies and raises m_copyNumber instead.
uint32_t sSerialCounter = 0;
// Raised by each constructor and lowered by the destructor, while assignment leaves it alone. It
// therefore counts every Event object, including the prebuilt slots of every handler's queue.
long sLiveCount = 0;
// The type name is cut here so the serial and copy number always fit behind it.
constexpr size_t cNameTypeChars = 35;

// Length of a text, looking at no more than limit characters.
size_t BoundedLength(const char* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n])
        ++n;
    return n;
}
} // namespace

// A default event has type ET_None, which Post, PostTo and SendTo drop without delivering.
Event::Event() : Event(ET_None) {}

Event::Event(uint32_t type)
{
    ++sLiveCount;
    // Clear sets m_type back to ET_None, so it must run before the type is stored.
    Clear();
    m_type = type;
    TakeNewSerial();
}

// Goes through operator=, so a copy of event 12 with copy number 0 keeps serial 12 and gets copy
// number 1.
Event::Event(const Event& other)
{
    ++sLiveCount;
    Clear();
    *this = other;
}

Event& Event::operator=(const Event& other)
{
    // Without this check a self-assignment would still raise the copy number.
    if (this == &other)
        return *this;
    m_type = other.m_type;
    m_pSource = other.m_pSource;
    std::memcpy(m_apParams, other.m_apParams, sizeof m_apParams);
    m_payloadUsed = other.m_payloadUsed;
    // Bytes beyond the used part are never read, so only the used part travels.
    std::memcpy(m_payload, other.m_payload, m_payloadUsed);
    m_serial = other.m_serial;
    // Every hop through a queue is an assignment. An event posted with serial 12 sits in the queue
    // as copy 1 and reaches Handle in the delivery record as copy 2, so its debug name ends in
    // (12.2).
    m_copyNumber = other.m_copyNumber + 1;
    // The serial or copy number may have changed, so the cached name is rebuilt on the next
    // GetDebugName.
    m_bNameValid = false;
    return *this;
}

Event::~Event() { --sLiveCount; }

long Event::GetLiveCount() { return sLiveCount; }

// Leaves serial, copy number and name alone, which is why callers pair it with TakeNewSerial. Only
// the first payload byte is zeroed, because payload bytes are reached only through a slot's offset
// and length.
void Event::Clear()
{
    m_type = ET_None;
    m_pSource = nullptr;
    for (Param& p : m_apParams)
        p = Param{ePTNone, 0, 0};
    m_payloadUsed = 0;
    m_payload[0] = '\0';
}

void Event::TakeNewSerial()
{
    m_serial = ++sSerialCounter;
    m_copyNumber = 0;
    m_bNameValid = false;
}

void Event::Reset()
{
    Clear();
    TakeNewSerial();
}

void Event::SetType(uint32_t type)
{
    m_type = type;
    TakeNewSerial();
}

const char* Event::GetTypeName(uint32_t type) const
{
    return EventTypeName(type == ET_Undefined ? m_type : type);
}

const char* Event::GetDebugName() const
{
    if (!m_bNameValid)
        BuildName();
    return m_szName;
}

void Event::BuildName() const
{
    // Type name (at most 35 characters), "(", serial, then "." and the copy number for a copy, ")".
    // Every step is bounded by the field, which always ends with NUL.
    const char* typeName = EventTypeName(m_type);
    // Cutting at 35 puts '(' no later than index 35 and leaves room for the digits.
    size_t n = BoundedLength(typeName, cNameTypeChars);
    std::memcpy(m_szName, typeName, n);
    char* out = m_szName + n;
    // end points at the last byte, which is kept for the NUL. When to_chars lacks room it returns
    // end, so the '.', the copy number and the ')' are skipped and the NUL still fits.
    char* const end = m_szName + csNameSize - 1;
    *out++ = '(';
    // Take a 5-character type name with serial 42 and copy number 2: the result is 11 characters,
    // the name followed by (42.2). With copy number 0 the '.' part is left out, giving (42).
    out = std::to_chars(out, end, m_serial).ptr;
    if (m_copyNumber > 0 && out < end)
    {
        *out++ = '.';
        out = std::to_chars(out, end, m_copyNumber).ptr;
    }
    if (out < end)
        *out++ = ')';
    *out = '\0';
    m_bNameValid = true;
}

bool Event::IndexIsValid(int16_t sParamIndex) const
{
    // Both checks always run and report, in this order.
    bool below = xVerify(sParamIndex < csMaxParamCount);
    // An index of -1 fails this check and an index of 6 fails the one above.
    bool above = xVerify(sParamIndex >= 0);
    return below && above;
}

bool Event::SlotHasType(int16_t sParamIndex, int32_t paramType) const
{
    // An invalid index has already been reported by IndexIsValid. An empty slot (ePTNone) counts
    // as a mismatch and is reported too.
    if (!IndexIsValid(sParamIndex))
        return false;
    if (m_apParams[sParamIndex].paramType != paramType)
    {
        xReportHere("ERROR: Event::GetParam() - Parameter type mismatch.");
        return false;
    }
    return true;
}

bool Event::PrepareSlot(int16_t sParamIndex)
{
    if (!IndexIsValid(sParamIndex))
        return false;
    // Reported but not refused: the setter still overwrites the slot.
    if (m_apParams[sParamIndex].paramType != ePTNone)
        xReportHere("ERROR: Event::SetParam() - Parameter already set.");
    return true;
}

void Event::SetValue(int16_t sParamIndex, int32_t paramType, uint32_t value)
{
    if (!PrepareSlot(sParamIndex))
        return;
    m_apParams[sParamIndex] = Param{paramType, value, 0};
}

void Event::SetParam(int16_t sParamIndex, int32_t value)
{
    // Stored as its bit pattern; GetParam(index) and GetNumber sign-extend it back through
    // int32_t.
    SetValue(sParamIndex, ePTLong, static_cast<uint32_t>(value));
}

void Event::SetParam(int16_t sParamIndex, long value)
{
    // Only the low 32 bits survive where long is wider.
    SetValue(sParamIndex, ePTLong, static_cast<uint32_t>(value));
}

void Event::SetParam(int16_t sParamIndex, int16_t value)
{
    // Sign-extended first, so -1 is stored as 0xFFFFFFFF and the int16_t getter narrows it back to
    // -1.
    SetValue(sParamIndex, ePTShort, static_cast<uint32_t>(static_cast<int32_t>(value)));
}

void Event::SetParam(int16_t sParamIndex, uint16_t value) { SetValue(sParamIndex, ePTUShort, value); }

void Event::SetParam(int16_t sParamIndex, ParamInt value)
{
    SetValue(sParamIndex, ePTInt, static_cast<uint32_t>(value.value));
}

void Event::SetParam(int16_t sParamIndex, uint32_t value) { SetValue(sParamIndex, ePTUInt, value); }

bool Event::ReserveBytes(int16_t sParamIndex, size_t length, int32_t paramType, uint32_t& offset)
{
    if (!PrepareSlot(sParamIndex))
        return false;
    // The first test catches a huge length before the sum is formed. With 1500 bytes used, a
    // 40-byte request gives 1540 > 1538 and is refused, leaving the slot and m_payloadUsed as they
    // were.
    if (length > csMaxPayload || m_payloadUsed + length > csMaxPayload)
    {
        xReportHere("ERROR: Event::SetParam() - Too much parameter data.");
        return false;
    }
    // Blocks are laid end to end in the order they are set, and the space comes back only through
    // Clear.
    offset = m_payloadUsed;
    m_payloadUsed = static_cast<uint16_t>(m_payloadUsed + length);
    // For byte slots the value field holds the offset into m_payload, not the data itself.
    m_apParams[sParamIndex] = Param{paramType, offset, static_cast<uint16_t>(length)};
    return true;
}

void Event::SetParam(int16_t sParamIndex, const char* pText, uint16_t length)
{
    if (!xVerify(pText))
        return;
    // With a length the source may be a fixed field without NUL: look at no more than length bytes.
    size_t textBytes = (length == 0 ? std::strlen(pText) : BoundedLength(pText, length)) + 1;
    size_t wanted = length == 0 ? textBytes : length;
    uint32_t offset = 0;
    if (!ReserveBytes(sParamIndex, wanted, ePTString, offset))
        return;
    // Fits in 16 bits, since ReserveBytes refused anything above csMaxPayload.
    length = static_cast<uint16_t>(wanted);
    // Never read past the caller's text: copy what it has, pad the rest, end with NUL inside the length.
    size_t copied = textBytes < length ? textBytes : length;
    std::memcpy(m_payload + offset, pText, copied);
    std::memset(m_payload + offset + copied, 0, length - copied);
    // Needed when the text filled the whole length, as in the 3-byte case: "abcdef" is copied as
    // abc and its last byte is overwritten with NUL.
    m_payload[offset + length - 1] = '\0';
}

void Event::SetParam(int16_t sParamIndex, const void* pData, uint16_t length)
{
    // A null pointer is accepted with length 0; the slot is then tagged ePTData with zero length.
    if (length > 0 && !xVerify(pData))
        return;
    uint32_t offset = 0;
    if (!ReserveBytes(sParamIndex, length, ePTData, offset))
        return;
    if (length > 0)
        std::memcpy(m_payload + offset, pData, length);
}

void Event::GetParam(int16_t sParamIndex, int16_t& value) const
{
    // Zeroed first, so any failed check leaves 0 rather than the caller's old value.
    value = 0;
    if (!SlotHasType(sParamIndex, ePTShort))
        return;
    value = static_cast<int16_t>(m_apParams[sParamIndex].value);
}

void Event::GetParam(int16_t sParamIndex, uint16_t& value) const
{
    value = 0;
    if (!SlotHasType(sParamIndex, ePTUShort))
        return;
    value = static_cast<uint16_t>(m_apParams[sParamIndex].value);
}

void Event::GetParam(int16_t sParamIndex, std::string& text) const
{
    text.clear();
    if (!SlotHasType(sParamIndex, ePTString))
        return;
    const Param& p = m_apParams[sParamIndex];
    const char* stored = m_payload + p.value;
    // Bounded by the slot's length, so a missing NUL cannot run into the next block.
    text.assign(stored, BoundedLength(stored, p.length));
}

void Event::GetParam(int16_t sParamIndex, char* pBuffer, int capacity) const
{
    if (!xVerify(pBuffer && capacity > 0))
        return;
    pBuffer[0] = '\0';
    if (!SlotHasType(sParamIndex, ePTString))
        return;
    const Param& p = m_apParams[sParamIndex];
    const char* stored = m_payload + p.value;
    size_t n = BoundedLength(stored, p.length);
    // Keeps one byte for the NUL: with capacity 4 and stored hello, the buffer gets hel.
    if (n > static_cast<size_t>(capacity - 1))
        n = static_cast<size_t>(capacity - 1);
    std::memcpy(pBuffer, stored, n);
    pBuffer[n] = '\0';
}

void Event::GetParam(int16_t sParamIndex, void* pBuffer, int length) const
{
    if (!SlotHasType(sParamIndex, ePTData))
        return;
    const Param& p = m_apParams[sParamIndex];
    // Only an exact size match copies; a wrong size leaves the buffer untouched.
    if (length != p.length)
    {
        xReportHere("ERROR: Event::GetParam() - Buffer is wrong size.");
        return;
    }
    if (length > 0 && xVerify(pBuffer))
        std::memcpy(pBuffer, m_payload + p.value, static_cast<size_t>(length));
}

intptr_t Event::GetParam(int16_t sParamIndex) const
{
    if (!IndexIsValid(sParamIndex))
        return 0;
    // An empty slot trips the assertion. If the assertion returns, the default case reports it and
    // 0 comes back.
    xAssert(m_apParams[sParamIndex].paramType != ePTNone);
    const Param& p = m_apParams[sParamIndex];
    switch (p.paramType)
    {
    case ePTLong:
    case ePTShort:
    case ePTInt:
        // Signed tags come back sign-extended through int32_t, so a short -1 returns -1.
        return static_cast<int32_t>(p.value);
    case ePTULong:
    case ePTUShort:
    case ePTUInt:
        // Unsigned tags are returned without sign extension where intptr_t is wider than 32 bits.
        return static_cast<intptr_t>(p.value);
    case ePTString:
    case ePTData:
        // The address lies inside this event; it does not follow copies or queue moves.
        return reinterpret_cast<intptr_t>(m_payload + p.value);
    default:
        xReportHere("ERROR: Event::GetParam() cannot access this type of parameter.");
        return 0;
    }
}

int32_t Event::GetParamType(int16_t sParamIndex) const
{
    // An invalid index is reported by IndexIsValid and then reads as an empty slot.
    return IndexIsValid(sParamIndex) ? m_apParams[sParamIndex].paramType : ePTNone;
}

uint16_t Event::GetParamLength(int16_t sParamIndex) const
{
    return IndexIsValid(sParamIndex) ? m_apParams[sParamIndex].length : 0;
}

std::string Event::GetText(int16_t sParamIndex) const
{
    std::string text;
    // Checking the tag first keeps a non-string slot away from the reporting getter.
    if (GetParamType(sParamIndex) == ePTString)
        GetParam(sParamIndex, text);
    return text;
}

int32_t Event::GetNumber(int16_t sParamIndex, int32_t missing) const
{
    const int32_t type = GetParamType(sParamIndex);
    if (type == ePTNone || type == ePTString || type == ePTData)
        return missing;
    return static_cast<int32_t>(GetParam(sParamIndex));
}
