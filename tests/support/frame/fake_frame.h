#pragma once

#include "core/operator/frame_messages.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Stands in for the main frame, on a thread of its own: records every message and answers the boxes.
// The queries first wait until all that was posted before the call has been handled.
class FakeFrame {
public:
    FakeFrame();
    ~FakeFrame();

    // For the next boxes that offer a choice, in order. After them the first button is pressed.
    void Answer(std::initializer_list<BoxAnswer> answers);
    // Runs on the frame's thread for each message that is not a box, and gives the answer to it (otherwise 0).
    void OnMessage(std::function<int(FrameMessage&)> handler);

    std::vector<FrameMessage> Messages();
    void Clear();

    template <class Kind>
    std::vector<Kind> All()
    {
        std::vector<Kind> found;
        for (FrameMessage& message : Messages())
            if (auto* it = std::get_if<Kind>(&message))
                found.push_back(std::move(*it));
        return found;
    }

    template <class Kind>
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (Kind& message : All<Kind>())
            texts.push_back(std::move(message.text));
        return texts;
    }

    std::vector<std::string> Boxes() { return Texts<FrameMsg::ShowBox>(); }
    std::vector<std::string> LogLines() { return Texts<FrameMsg::LogLine>(); }
    std::vector<std::string> ErrorLogLines() { return Texts<FrameMsg::ErrorLogLine>(); }
    std::vector<CommandId> Commands();

private:
    int Handle(FrameMessage& message);
    BoxAnswer NextAnswer(BoxButtons buttons);
    void CatchUp();

    std::mutex m_mutex;
    std::vector<FrameMessage> m_messages;
    std::deque<BoxAnswer> m_answers;
    std::function<int(FrameMessage&)> m_handler;
    Mailbox<std::function<void()>> m_markers; // shares the thread's queue with the frame's mailbox
    std::jthread m_thread;
};
