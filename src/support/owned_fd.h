/*
 * Holds one descriptor, or -1 for none; a move leaves -1 behind, so the source no longer closes
 * it.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace zelvani::support {

// A file descriptor with one owner, closed with it (or at `reset`).
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        // Without this check a self-move would close the descriptor and keep -1.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Lets the destructor follow a reset without closing a number the system has reused.
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace zelvani::support
