// The slot list: growth, the two chains and the accessors.
#include "XPlat/X/xDEQList.h"
#include "XPlat/X/xAssert.h"
#include "XPlat/X/xExcept.h"
#include <cstring>

// All set-up is done in IDEQList, which allocates the first growth step at once.
xDEQList::xDEQList(int16_t nSlots) { IDEQList(nSlots); }

xDEQList::~xDEQList()
{
    if (m_pList)
        xMemFree(m_pList, eAllocObject, __FILE__, __LINE__);
    m_pList = nullptr;
}

void xDEQList::IDEQList(int16_t nSlots)
{
    xAssert(nSlots);
    m_inUseCount = 0;
    // References are 1-based and 0 means none, so zero heads mean empty chains.
    m_inUseHead = m_inUseTail = m_freeHead = 0;
    m_capacity = 0;
    // A non-positive step could never grow the list; one slot at a time keeps it usable.
    m_growth = nSlots > 0 ? nSlots : 1;
    Expand();
}

void xDEQList::Expand()
{
    int newCapacity = m_capacity + m_growth;
    // The last step may be shorter: references never go beyond what 16 bits can name.
    if (newCapacity > cMaxSlots)
        newCapacity = cMaxSlots;
    xDEQItem* newList = nullptr;
    // Reached only when the list already holds cMaxSlots; raises 1.
    if (newCapacity <= m_capacity)
    {
        // More slots than a 16-bit reference can name is the same failure as running out of memory.
        xTrace("ERROR: xDEQList: cannot grow beyond %d slots.", cMaxSlots);
        xThrow(1);
        return;
    }
    newList = static_cast<xDEQItem*>(
        xMemAlloc(sizeof(xDEQItem) * static_cast<size_t>(newCapacity), eAllocObject, __FILE__, __LINE__));
    if (!newList)
    {
        xThrow(1);
        return;
    }
    if (m_pList)
    {
        // Slots are moved by index, so references stay valid, but any xDEQItem pointer taken
        // before Expand points into the freed block.
        std::memcpy(newList, m_pList, sizeof(xDEQItem) * static_cast<size_t>(m_capacity));
        xMemFree(m_pList, eAllocObject, __FILE__, __LINE__);
    }
    // New slots are chained in order as the free chain: growing 4 to 8 gives 5→6→7→8→0.
    for (int pos = m_capacity + 1; pos <= newCapacity; ++pos)
    {
        xDEQItem& item = newList[pos - 1];
        item.dataItem = 0;
        item.userFlags = 0;
        item.prev = 0;
        item.next = static_cast<xDEQRef>(pos < newCapacity ? pos + 1 : 0);
    }
    m_pList = newList;
    // Expand is only reached with the free chain empty (on construction, or from ReserveRef), so
    // nothing is lost by pointing the head at the first new slot.
    m_freeHead = static_cast<xDEQRef>(m_capacity + 1);
    m_capacity = static_cast<int16_t>(newCapacity);
}

xDEQItem* xDEQList::xlat(xDEQRef ref)
{
    xDEQItem* pList = m_pList;
    if (!xVerify(pList))
        return nullptr;
    // Both 0 and refs beyond capacity give null; ref 1 is the first slot.
    if (ref == 0 || ref > m_capacity)
        return nullptr;
    return &pList[ref - 1];
}

void xDEQList::PopOne(xDEQRef& head)
{
    xDEQItem* pHead = xlat(head);
    if (!pHead)
        return;
    // A head's prev is 0, so the next item becomes a head with prev 0.
    xDEQRef next = pHead->next;
    xDEQItem* pNext = xlat(next);
    if (pNext)
        pNext->prev = pHead->prev;
    pHead->next = 0;
    pHead->prev = 0;
    head = next;
}

void xDEQList::PushOne(xDEQRef ref, xDEQRef& head)
{
    xDEQItem* pItem = xlat(ref);
    if (!pItem)
        return;
    xDEQItem* pOld = xlat(head);
    if (pOld)
        pOld->prev = ref;
    // Links the item before the old head, making it the new head.
    pItem->next = head;
    pItem->prev = 0;
    head = ref;
}

xDEQRef xDEQList::ReserveRef(xDEQData data, int16_t flags, int setData)
{
    if (m_freeHead == 0)
        Expand();
    xDEQRef freeQ = m_freeHead;
    if (!xVerify(freeQ))
        return 0;
    xDEQRef r = freeQ;
    PopOne(m_freeHead);
    // New reservations go at the in-use head; the tail is set only when the chain was empty, so it
    // is the oldest reservation.
    PushOne(r, m_inUseHead);
    if (m_inUseTail == 0)
        m_inUseTail = r;
    // Without setData the slot keeps whatever data its last user left. The free chain is last-in
    // first-out, so a slot released and then reserved straight away comes back with that data.
    if (setData)
    {
        xDEQItem* pItem = xlat(r);
        pItem->dataItem = data;
        pItem->userFlags = flags;
    }
    ++m_inUseCount;
    return r;
}

xDEQRef xDEQList::ReserveCached(xDEQData) { return ReserveRef(0, 0, 0); }

void xDEQList::ReleaseRef(xDEQRef ref, int clearData)
{
    xDEQItem* pToFree = xlat(ref);
    if (!xVerify(pToFree))
        return;
    // Releasing with nothing in use would corrupt both chains.
    if (!xVerify(m_inUseCount > 0))
        return;
    if (clearData)
        pToFree->dataItem = 0;
    // The tail moves back to the previous item before the slot is unlinked.
    if (ref == m_inUseTail)
        m_inUseTail = pToFree->prev;
    // The head is unlinked with PopOne; a middle item is unlinked by joining its neighbours.
    if (ref == m_inUseHead)
        PopOne(m_inUseHead);
    else
    {
        xDEQItem* pToFreePrev = xlat(pToFree->prev);
        if (!xVerify(pToFreePrev))
            return;
        pToFreePrev->next = pToFree->next;
        if (pToFree->next > 0)
        {
            xDEQItem* pToFreeNext = xlat(pToFree->next);
            if (!xVerify(pToFreeNext))
                return;
            pToFreeNext->prev = pToFree->prev;
        }
    }
    // The released slot is the next one ReserveRef hands out.
    PushOne(ref, m_freeHead);
    --m_inUseCount;
}

void xDEQList::ReleaseCached(xDEQRef ref) { ReleaseRef(ref, 0); }

xDEQData xDEQList::GetDataItem(xDEQRef ref)
{
    xDEQItem* pItem = xlat(ref);
    // A bad reference gives 0 with no report here, while the other accessors report it through
    // xVerify.
    return pItem ? pItem->dataItem : 0;
}

xDEQData xDEQList::SetDataItem(xDEQRef ref, xDEQData value)
{
    xDEQItem* pItem = xlat(ref);
    if (!xVerify(pItem))
        return 0;
    // The previous value is returned so the caller can restore it.
    xDEQData old = pItem->dataItem;
    pItem->dataItem = value;
    return old;
}

int32_t xDEQList::GetUserFlags(xDEQRef ref)
{
    xDEQItem* pItem = xlat(ref);
    if (!xVerify(pItem))
        return 0;
    return pItem->userFlags;
}

void xDEQList::SetUserFlags(xDEQRef ref, int16_t value)
{
    xDEQItem* pItem = xlat(ref);
    if (!xVerify(pItem))
        return;
    pItem->userFlags = value;
}

xDEQRef xDEQList::GetNext(xDEQRef ref)
{
    xDEQItem* pItem = xlat(ref);
    if (!xVerify(pItem))
        return 0;
    return pItem->next;
}

xDEQRef xDEQList::GetPrev(xDEQRef ref)
{
    xDEQItem* pItem = xlat(ref);
    if (!xVerify(pItem))
        return 0;
    return pItem->prev;
}
