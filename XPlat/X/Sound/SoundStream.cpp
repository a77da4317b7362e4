// A mixer channel's stream; owns its library decoders.
#include "XPlat/X/Sound/SoundStream.h"
#include "XPlat/X/Sound/xLayerIIDecoder.h"
#include "XPlat/X/Sound/xSpeechDecoder.h"

SoundStream::~SoundStream() { ReleaseDecoders(); }

void SoundStream::ReleaseDecoders()
{
    delete m_layerII;
    m_layerII = nullptr;
    delete m_speech;
    m_speech = nullptr;
}
