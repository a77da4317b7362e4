// The event record: a fixed-size value naming what happened, who sent it and up to six typed parameters.
// Strings and byte blocks are copied into the record's own payload, so an event can be queued, copied and
// re-posted without heap storage and without the sender keeping anything alive.
#pragma once
#include "GameClient/Event/EventTypes.h"
#include <cstddef>
#include <cstdint>
#include <string>

class EventHandler;

// Tags of the parameter slots.
enum EventParamType : int32_t
{
    ePTNone = -1,
    ePTLong = 0,
    ePTULong = 1,
    ePTShort = 2,
    ePTUShort = 3,
    ePTInt = 4,
    ePTUInt = 5,
    ePTString = 6,
    ePTData = 7,
};

// Selects the ePTInt setter (a 32-bit number tagged as an int, used for resource identifiers).
struct ParamInt
{
    int32_t value;
};

class Event
{
public:
    static constexpr int16_t csMaxParamCount = 6;
    // Usable payload bytes; the record keeps one spare byte.
    static constexpr uint16_t csMaxPayload = 1538;
    static constexpr int csNameSize = 52;

    Event();
    explicit Event(uint32_t type);
    Event(const Event& other);
    Event& operator=(const Event& other);
    virtual ~Event();

    // Back to the state of a new event (no type, no source, no parameters) with a new serial.
    void Reset();
    // New type, new serial, copy number 0; parameters and source are kept.
    void SetType(uint32_t type);
    uint32_t GetType() const { return m_type; }
    EventHandler* GetSource() const { return m_pSource; }
    void SetSource(EventHandler* pSource) { m_pSource = pSource; }

    const char* GetDebugName() const;
    uint32_t GetSerial() const { return m_serial; }
    uint32_t GetCopyNumber() const { return m_copyNumber; }
    // The name of a type; ET_Undefined stands for this event's own type.
    const char* GetTypeName(uint32_t type = ET_Undefined) const;

    // Setters: each marks slot sParamIndex (0..5) with the tag of its argument type.
    void SetParam(int16_t sParamIndex, int32_t value);  // ePTLong
    void SetParam(int16_t sParamIndex, long value);     // ePTLong (kept to 32 bits)
    void SetParam(int16_t sParamIndex, int16_t value);  // ePTShort
    void SetParam(int16_t sParamIndex, uint16_t value); // ePTUShort
    void SetParam(int16_t sParamIndex, ParamInt value); // ePTInt
    void SetParam(int16_t sParamIndex, uint32_t value); // ePTUInt
    // Text with its NUL. With a length, the stored text is that many bytes and always ends with NUL within
    // it.
    void SetParam(int16_t sParamIndex, const char* pText, uint16_t length = 0);
    void SetParam(int16_t sParamIndex, const std::string& text) { SetParam(sParamIndex, text.c_str()); }
    // Bytes, no NUL added.
    void SetParam(int16_t sParamIndex, const void* pData, uint16_t length);

    // Typed getters; a slot of another tag is reported and leaves the output neutral (0 or empty).
    void GetParam(int16_t sParamIndex, int16_t& value) const;
    void GetParam(int16_t sParamIndex, uint16_t& value) const;
    void GetParam(int16_t sParamIndex, std::string& text) const;
    // Copies at most capacity - 1 characters and always ends the buffer with NUL.
    void GetParam(int16_t sParamIndex, char* pBuffer, int capacity) const;
    // Copies the bytes when length equals the stored length.
    void GetParam(int16_t sParamIndex, void* pBuffer, int length) const;
    // The 32-bit value for tags 0-5 (sign-extended for the signed tags), the address of the bytes inside
    // this event for strings and data (valid while the event lives and is not reset), else 0.
    intptr_t GetParam(int16_t sParamIndex) const;

    int32_t GetParamType(int16_t sParamIndex) const;
    // Lenient reads for parameters a peer may leave out or send with another tag, without a report: the
    // text of a string slot (else empty), the value of a number slot (else missing).
    std::string GetText(int16_t sParamIndex) const;
    int32_t GetNumber(int16_t sParamIndex, int32_t missing = 0) const;
    uint16_t GetParamLength(int16_t sParamIndex) const;
    uint16_t GetPayloadUsed() const { return m_payloadUsed; }

    // Events alive now (constructions minus destructions).
    static long GetLiveCount();

private:
    struct Param
    {
        int32_t paramType;
        uint32_t value;
        uint16_t length;
    };

    void Clear();
    void TakeNewSerial();
    void BuildName() const;
    bool IndexIsValid(int16_t sParamIndex) const;
    // Valid index holding a parameter of this type; reports a mismatch.
    bool SlotHasType(int16_t sParamIndex, int32_t paramType) const;
    bool PrepareSlot(int16_t sParamIndex);
    void SetValue(int16_t sParamIndex, int32_t paramType, uint32_t value);
    bool ReserveBytes(int16_t sParamIndex, size_t length, int32_t paramType, uint32_t& offset);

    uint32_t m_type;
    EventHandler* m_pSource;
    Param m_apParams[csMaxParamCount];
    uint16_t m_payloadUsed;
    char m_payload[csMaxPayload + 1];
    uint32_t m_serial;
    uint32_t m_copyNumber;
    // Built on demand: copies in the queues never pay for a name nobody reads.
    mutable char m_szName[csNameSize];
    mutable bool m_bNameValid;
};
