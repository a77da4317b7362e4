// A list of fixed slots addressed by 16-bit references (1-based; 0 is none). Every slot is either on the
// in-use chain (newest first) or on the free chain; the slot array grows by a fixed step when full.
#pragma once
#include "XPlat/X/xMemory.h"
#include <cstdint>

using xDEQRef = uint16_t;
// A slot's data item is wide enough to hold a pointer.
using xDEQData = uintptr_t;

struct xDEQItem
{
    xDEQData dataItem;
    int32_t userFlags;
    xDEQRef prev;
    xDEQRef next;
};

class xDEQList : public xObject
{
  public:
    // References and counts are 16-bit signed quantities, so a list never holds more slots than this.
    static constexpr int16_t cMaxSlots = 32767;

    explicit xDEQList(int16_t nSlots);
    virtual ~xDEQList();
    xDEQList(const xDEQList&) = delete;
    xDEQList& operator=(const xDEQList&) = delete;

    virtual void Expand();
    virtual xDEQData GetDataItem(xDEQRef ref);
    virtual int32_t GetUserFlags(xDEQRef ref);
    virtual int16_t GetInUseCount() const { return m_inUseCount; }
    virtual xDEQRef GetInUseHead() const { return m_inUseHead; }
    virtual xDEQRef GetInUseTail() const { return m_inUseTail; }
    virtual xDEQRef GetFreeHead() const { return m_freeHead; }
    virtual xDEQRef GetNext(xDEQRef ref);
    virtual xDEQRef GetPrev(xDEQRef ref);
    virtual bool IsEmpty() const { return m_inUseCount == 0; }
    virtual bool IsFull() const { return m_inUseCount == m_capacity; }
    virtual void ReleaseCached(xDEQRef ref);
    virtual void ReleaseRef(xDEQRef ref, int clearData);
    virtual xDEQRef ReserveCached(xDEQData ignored);
    virtual xDEQRef ReserveRef(xDEQData data, int16_t flags, int setData);
    virtual xDEQData SetDataItem(xDEQRef ref, xDEQData value);
    virtual void SetUserFlags(xDEQRef ref, int16_t value);

    int16_t GetCapacity() const { return m_capacity; }
    int16_t GetGrowthStep() const { return m_growth; }

  protected:
    void IDEQList(int16_t nSlots);
    // The slot of a reference, or nullptr when it names none.
    xDEQItem* xlat(xDEQRef ref);
    // Unlinks the head slot of a chain; the next slot becomes the head.
    void PopOne(xDEQRef& head);
    // Makes ref the new head of a chain.
    void PushOne(xDEQRef ref, xDEQRef& head);

  private:
    int16_t m_capacity = 0;
    int16_t m_growth = 0;
    int16_t m_inUseCount = 0;
    xDEQRef m_inUseHead = 0;
    xDEQRef m_inUseTail = 0;
    xDEQRef m_freeHead = 0;
    xDEQItem* m_pList = nullptr;
};
