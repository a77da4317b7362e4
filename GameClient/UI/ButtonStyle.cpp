/*
 * Keeps every constructed style on a static singly linked list, newest first, so Find can look one
 * up by name, and the destructor unlinks it. Startup fills the art and scene numbers from the art
 * contract. Until a Startup succeeds, or after Shutdown, GetArt gives -1 and GetScene gives 0,
 * each with a trace line.
 */
#include "GameClient/UI/ButtonStyle.h"
#include "GameClient/Animate/ArtContract.h"
#include "XPlat/X/xTrace.h"

ButtonStyle* ButtonStyle::sm_pFirst = nullptr;

ButtonStyle::ButtonStyle(const char* name, Frame frame) : m_name(name ? name : ""), m_frame(frame)
{
    m_pNext = sm_pFirst;
    sm_pFirst = this;
}

ButtonStyle::~ButtonStyle()
{
    // Walks the links by address, so unlinking the head and unlinking a later style are the same
    // single assignment.
    for (ButtonStyle** p = &sm_pFirst; *p; p = &(*p)->m_pNext)
        if (*p == this)
        {
            *p = m_pNext;
            break;
        }
}

bool ButtonStyle::Startup()
{
    if (m_frame == eFrameless)
    {
        m_art = -1;
        m_started = true;
        return true;
    }
    if (!ArtContract::FindStyle(m_name.c_str(), m_art, m_normal, m_selected))
    {
        xTrace("ERROR: ButtonStyle: the art lists no style \"%s\".", m_name.c_str());
        // m_started stays false, so later GetArt and GetScene calls trace the warning and give
        // nothing to draw.
        m_art = -1;
        return false;
    }
    m_started = true;
    return true;
}

void ButtonStyle::Shutdown() { m_started = false; }

bool ButtonStyle::CheckStarted() const
{
    if (!m_started)
        xTrace("**** Attention: ButtonStyle never started up. ****");
    return m_started;
}

int32_t ButtonStyle::GetArt() const { return CheckStarted() ? m_art : -1; }

int16_t ButtonStyle::GetScene(bool selected) const
{
    if (!CheckStarted())
        return 0;
    return selected ? m_selected : m_normal;
}

ButtonStyle* ButtonStyle::Find(const char* name)
{
    if (!name)
        return nullptr;
    for (ButtonStyle* p = sm_pFirst; p; p = p->m_pNext)
        if (p->m_name == name)
            return p;
    return nullptr;
}
