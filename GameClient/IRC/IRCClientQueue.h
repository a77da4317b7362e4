// The IRC client's line queue: digests each server line into a client message line such as
// "IRC_PUBLIC_MSG nick text" that the client turns into an ET_IRCMessage event.
#pragma once
#include "XPlat/X/xIRCQueue.h"

class xToken;

class IRCClientQueue : public xIRCQueue
{
public:
    // Empty output with success: nothing reaches the client. Failure: the line is not digested.
    bool DigestRcvdMessage(const char* line, char* out, size_t outSize) override;

    virtual bool FormatReply(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatPrivmsg(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatNotice(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatPart(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatJoin(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatNick(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatKick(char* out, size_t outSize, const char* sender, const xToken& words);
    virtual bool FormatQuit(char* out, size_t outSize, const char* sender, const xToken& words);
};
