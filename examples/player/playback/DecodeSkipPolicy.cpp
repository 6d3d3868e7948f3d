#include "playback/DecodeSkipPolicy.h"

DecodeSkip DecodeSkipPolicy::observe(int pictures, int dropped)
{
    m_windowPictures += pictures;
    m_windowDrops += dropped;
    const bool escalates = (m_stage == DecodeSkip::None && m_windowDrops >= dropsForNonReference)
        || (m_stage == DecodeSkip::NonReference && m_windowDrops >= dropsForAllButKey);
    if (escalates) {
        m_stage = m_stage == DecodeSkip::None ? DecodeSkip::NonReference : DecodeSkip::AllButKey;
        // Drops reported just after a change may be of pictures decoded
        // before it: each stage starts a fresh window.
        m_cleanWindowsInARow = 0;
        m_windowPictures = 0;
        m_windowDrops = 0;
        return m_stage;
    }
    if (m_windowPictures < windowPictures)
        return m_stage;
    // Under AllButKey one call may span a key frame interval, several windows.
    m_cleanWindowsInARow = m_windowDrops == 0 ? m_cleanWindowsInARow + m_windowPictures / windowPictures : 0;
    m_windowPictures = 0;
    m_windowDrops = 0;
    if (m_cleanWindowsInARow >= cleanWindows && m_stage != DecodeSkip::None) {
        m_stage = m_stage == DecodeSkip::AllButKey ? DecodeSkip::NonReference : DecodeSkip::None;
        m_cleanWindowsInARow = 0;
    }
    return m_stage;
}
