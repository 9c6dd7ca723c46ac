/*
 * Runs a serial terminal through one thread that sleeps in poll on two descriptors, the port and
 * an eventfd. OpenComm claims and configures the port, makes the eventfd and starts the thread
 * last; CloseComm joins the thread before it closes either descriptor. PostWrite leaves a request
 * in m_pending under m_writeLock and signals the eventfd, and the thread then moves it to
 * m_sending and writes it as the line takes it. Received bytes and errors reach the owner through
 * the callback, on that thread.
 */
#include "platform/serial/CZComm.h"

#include "platform/DebugOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The thread uses this class's members and its RequestStop override, so it must be joined here,
// before the base destructor runs.
CZComm::~CZComm() { CloseComm(); }

void CZComm::SetCallback(CommCallback callback, void* user) {
    m_callback = callback;
    m_user = user;
}

// Closes whatever OpenComm had opened so far, so its steps need no cleanup of their own. CloseComm
// leaves the three error fields alone, and they stay readable afterwards.
int CZComm::Fail(const std::string& step, const std::string& reason, CommFault fault, int error) {
    m_lastError = step + ": " + reason;
    m_lastFault = fault;
    m_lastErrno = error;
    DebugOutput(("CZComm::OpenComm [" + m_lastError + "]\n").c_str());
    CloseComm();
    return 1;
}

// Sorts the errno into a fault: ENOENT gives Missing, EACCES gives Denied, and one not listed,
// such as EINVAL, stays Other.
int CZComm::FailWithErrno(const std::string& step, int error) {
    CommFault fault = CommFault::Other;
    if (error == ENOENT || error == ENODEV || error == ENXIO || error == ENOTDIR) fault = CommFault::Missing;
    if (error == EACCES || error == EPERM) fault = CommFault::Denied;
    if (error == EBUSY || error == EWOULDBLOCK) fault = CommFault::InUse;
    return Fail(step, std::strerror(error), fault, error);
}

int CZComm::OpenComm(const std::string& path, const SerialLineSettings& settings) {
    CloseComm();
    m_lastError.clear();
    m_lastFault = CommFault::None;
    m_lastErrno = 0;
    // O_NONBLOCK keeps the open from waiting for a carrier and lets the read and write loops end
    // with EAGAIN. O_NOCTTY keeps the port from becoming the process's controlling terminal.
    m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        // Another program holds the port exclusively: an ordinary user learns it here, root at the lock below.
        if (error == EBUSY) return Fail(path, "in use by another program", CommFault::InUse, error);
        return FailWithErrno(path, error);
    }
    // A path such as /dev/null opens without error but takes no line settings.
    if (!isatty(m_fd)) return Fail(path, "not a serial port", CommFault::NotSerial);
    // The terminal flag keeps other programs out, the lock also those run by root.
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) return Fail(path, "in use by another program", CommFault::InUse);
        return FailWithErrno(path, error);
    }
    if (ioctl(m_fd, TIOCEXCL) != 0) return FailWithErrno(path, errno);
    std::string reason;
    if (!ApplySerialLineSettings(m_fd, settings, reason)) return Fail(path, reason, CommFault::Settings);
    // Drops bytes that arrived before the new settings were in force.
    tcflush(m_fd, TCIOFLUSH);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) return FailWithErrno("eventfd", errno);
    // These flags may still be set from an earlier use of the object; they are cleared before the
    // thread starts, since it reads them at once.
    m_stop = false;
    m_portFailed = false;
    ResetStopRequest();
    if (!StartNamedThread("ZevoComm", [this] { ReadThread(); }))
        return Fail("reader thread", "cannot be started", CommFault::Other);
    return 0;
}

void CZComm::RequestStop() {
    // Set before the eventfd is signalled, so the thread finds it when it wakes.
    m_stop = true;
    CZThreadOwner::RequestStop();
    const uint64_t one = 1;
    if (m_wake >= 0) (void)!write(m_wake, &one, sizeof(one));
}

void CZComm::CloseComm() {
    if (Started()) {
        RequestStop();
        JoinThreads();
    }
    if (m_wake >= 0) close(m_wake);
    m_wake = -1;
    if (m_fd >= 0) {
        // The exclusive flag belongs to the terminal, not to this descriptor. Left set, it would
        // go on refusing ordinary users for as long as another process held the terminal open.
        ioctl(m_fd, TIOCNXCL);
        close(m_fd);
    }
    m_fd = -1;
    std::lock_guard<std::mutex> lock(m_writeLock);
    m_pending.clear();
    m_sending.clear();
    m_sent = 0;
}

bool CZComm::PostWrite(const uint8_t* bytes, size_t length) {
    if (m_fd < 0 || bytes == nullptr || length == 0 || length > kWriteBufferSize) return false;
    {
        std::lock_guard<std::mutex> lock(m_writeLock);
        // Two requests posted before the thread wakes leave just the second.
        m_pending.assign(bytes, bytes + length);
    }
    const uint64_t one = 1;
    return write(m_wake, &one, sizeof(one)) == static_cast<ssize_t>(sizeof(one));
}

void CZComm::ReadThread() {
    while (!m_stop) {
        pollfd watched[2] = {{m_wake, POLLIN, 0}, {m_fd, 0, 0}};
        // POLLOUT is asked for only while something is unsent; an idle line is nearly always
        // writable and would wake poll again and again.
        if (!m_portFailed) watched[1].events = static_cast<short>(POLLIN | (m_sending.empty() ? 0 : POLLOUT));
        // A failed port is no longer watched, so a hung-up line cannot spin this thread.
        const nfds_t count = m_portFailed ? 1 : 2;
        if (poll(watched, count, -1) < 0) {
            if (errno == EINTR) continue;
            Report(errno);
            return;
        }
        if (watched[0].revents & POLLIN) {
            // Reading resets the counter, however many signals were added. Without it poll would
            // return at once every time.
            uint64_t signals = 0;
            (void)!read(m_wake, &signals, sizeof(signals));
            if (m_stop) return;
            TakePendingWrite();
        }
        if (m_portFailed || watched[1].revents == 0) continue;
        int error = 0;
        // A hang-up or error also goes through the read, which hands over bytes still buffered and
        // then yields the errno to report.
        if (watched[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) error = ReceiveBytes();
        if (error == 0 && !m_sending.empty()) error = SendBytes();
        if (error != 0) {
            m_portFailed = true;
            Report(error);
        }
    }
}

int CZComm::ReceiveBytes() {
    for (;;) {
        const ssize_t got = read(m_fd, m_readBuffer.data(), m_readBuffer.size());
        if (got > 0) {
            if (m_callback) m_callback(kCommData, m_readBuffer.data(), static_cast<int>(got), 0, m_user);
            // Checked after each block, so a steady stream of input cannot hold up CloseComm.
            if (m_stop) return 0;
            continue;
        }
        if (got == 0) return EIO;  // the line hung up
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        const int error = errno;
        DebugOutput(("CZComm::RecvChar [read = " + std::to_string(error) + "]\n").c_str());
        return error;
    }
}

void CZComm::TakePendingWrite() {
    if (!m_sending.empty()) return;  // the one being written finishes first
    std::lock_guard<std::mutex> lock(m_writeLock);
    m_sending.swap(m_pending);
    m_pending.clear();
    m_sent = 0;
}

// Keeps its place across calls: if the line takes 200 of 512 bytes and then gives EAGAIN, m_sent
// is 200 and the next call goes on from there.
int CZComm::SendBytes() {
    while (m_sent < m_sending.size()) {
        const ssize_t put = write(m_fd, m_sending.data() + m_sent, m_sending.size() - m_sent);
        if (put > 0) {
            m_sent += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) return 0;  // the rest when the line takes it
        const int error = put < 0 ? errno : EIO;
        DebugOutput(("CZComm::SendChar [write = " + std::to_string(error) + "]\n").c_str());
        m_sending.clear();
        return error;
    }
    m_sending.clear();
    m_sent = 0;
    // The signal for that request was already used up while TakePendingWrite returned early, so
    // without this call it would wait for the next PostWrite.
    TakePendingWrite();  // a request that came while this one was written
    return 0;
}

void CZComm::Report(int error) {
    if (m_callback) m_callback(kCommError, nullptr, 0, static_cast<uint32_t>(error), m_user);
}
