// The chat entry field's Enter: the language filter, the commands, and the plain line passed on.
#include "GameClient/ChatBox/ChatBoxEditControl.h"
#include "GameClient/ChatBox/ChatCommand.h"
#include "GameClient/Client/GameClient.h"
#include "GameClient/Game/QuorGameService.h"
#include "GameClient/PlayerDB/PlayerDBService.h"
#include "XPlat/X/xTrace.h"
#include <string>

ChatBoxEditControl::ChatBoxEditControl(EventHandler* pParent) : EditControl(pParent)
{
    SetName("ChatBoxEditControl");
}

// An empty field still returns true, so a bare Enter is swallowed and nothing is sent.
bool ChatBoxEditControl::OnEnter()
{
    char buffer[cMaxLine + 1];
    if (GetText(buffer, sizeof buffer) <= 0)
        return true;
    const std::string line = buffer;
    if (QuorGameService::IsCleanRoom())
    {
        // CheckLanguage writes the first filtered word it finds into this buffer, which stays
        // empty when the line passes.
        char word[128] = "";
        QuorGameService::CheckLanguage(line.c_str(), word, sizeof word);
        if (word[0])
        {
            // The line stays in the field for the player to change.
            const std::string text =
                std::string("*** We're sorry, but we don't use words like \"") + word + "\" here.";
            // Parameter 2 carries the bot nickname as the sender, so ChatBoxUI::OnMessage shows
            // the notice as a green ZireZir line and does not drop it as an unknown sender.
            Event sorry(ET_ChatMessageIn);
            sorry.SetParam(0, int32_t{0});
            sorry.SetParam(1, QuorGameService::GetNickname());
            sorry.SetParam(2, QuorGameService::GetBotNickname());
            sorry.SetParam(3, text.c_str());
            if (m_pParent)
                PostTo(m_pParent, sorry);
            return true;
        }
    }
    // Returning false lets EditControl::Handle take the Enter key, and the plain text stays in the
    // field.
    if (line[0] != '/')
        return false;
    // The lambda lets ChatCommand try recipient names that contain spaces, keeping one only if the
    // player database knows it.
    const ChatCommand command(line, [](const std::string& name) {
        return PlayerDBService::FindPlayerByName(name.c_str()) != nullptr;
    });
    // The field is cleared before the event goes out, so the command text is never left to be sent
    // again as a chat line.
    SetText(nullptr);
    Event event(ET_ChatCommand);
    command.ToEvent(event);
    xTrace("ChatBoxEditControl: Command kind %d.", static_cast<int>(command.kind));
    if (GameClient* pClient = GetGameClient())
        SendTo(pClient, event);
    return true;
}

int16_t ChatBoxEditControl::Handle(Event& event)
{
    if (event.GetType() == ET_Key && IsOpen() && IsEnabled())
    {
        int16_t key = 0;
        event.GetParam(0, key);
        // Only an Enter that OnEnter reports as handled returns 0; every other key, and an
        // unhandled Enter, goes to the base edit control.
        if (key == cKeyEnter && OnEnter())
            return 0;
    }
    return EditControl::Handle(event);
}
