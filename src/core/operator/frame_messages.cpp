#include "core/operator/frame_messages.h"

Mailbox<FrameMessage>& FrameMailbox()
{
    static Mailbox<FrameMessage> mailbox;
    return mailbox;
}

bool PostToFrame(FrameMessage message)
{
    return FrameMailbox().Post(std::move(message));
}

std::optional<int> SendToFrame(FrameMessage message)
{
    return FrameMailbox().Send(std::move(message));
}

bool PostFrameCommand(CommandId id)
{
    return PostToFrame(FrameMsg::Command{id});
}

bool SendFrameCommand(CommandId id)
{
    return SendToFrame(FrameMsg::Command{id}).has_value();
}

bool PostPlaySound(SoundCommand command)
{
    return PostToFrame(FrameMsg::Sound{command});
}

bool PostFrameDialog(std::function<int()> run)
{
    return PostToFrame(FrameMsg::RunDialog{std::move(run)});
}
