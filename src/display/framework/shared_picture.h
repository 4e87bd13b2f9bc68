#pragma once

#include <QImage>
#include <mutex>

// A picture that a window's thread keeps drawing into and its view paints from, each while it holds the lock: the
// parts that change reach the screen with no copy in between.
class SharedPicture {
public:
    // Runs `use` on the picture under the lock; it must not wait for the other thread.
    template <class Use>
    decltype(auto) With(Use&& use)
    {
        const std::scoped_lock lock(m_lock);
        return use(m_image);
    }

private:
    std::mutex m_lock;
    QImage m_image;
};
