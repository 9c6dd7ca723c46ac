/*
 * Turns libpulse's callbacks, which run on its own loop thread, into blocking calls. The callbacks
 * do no work but raise m_events through Notify; Connect, Write, Read and Drain put their work into
 * a step that WaitFor runs on the calling thread, again after each event, until it is done or
 * fails. The main loop's lock guards the libpulse objects and m_mutex only the event count. A
 * stream must be connected before the other calls succeed, and Close returns it to the empty state
 * from which Connect starts.
 */
#include "platform/audio/PulseStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/audio/AudioInterrupt.h"

CPulseStream::~CPulseStream() { Close(); }

void CPulseStream::Notify() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_events;
    }
    // Notified after the lock is released, so the woken thread does not run straight into it.
    m_changed.notify_all();
}

void CPulseStream::OnContextState(pa_context*, void* self) { static_cast<CPulseStream*>(self)->Notify(); }
void CPulseStream::OnStreamState(pa_stream*, void* self) { static_cast<CPulseStream*>(self)->Notify(); }
void CPulseStream::OnStreamRequest(pa_stream*, size_t, void* self) { static_cast<CPulseStream*>(self)->Notify(); }
void CPulseStream::OnOperationDone(pa_stream*, int, void* self) { static_cast<CPulseStream*>(self)->Notify(); }

bool CPulseStream::Usable() const {
    return m_context != nullptr && m_stream != nullptr && pa_context_get_state(m_context) == PA_CONTEXT_READY &&
           pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

bool CPulseStream::WaitFor(const std::function<Step()>& step, int limitMs) {
    if (m_loop == nullptr) return false;
    CAudioInterrupt* interrupt = CAudioInterrupt::OfThisThread();
    // Registered before the flag is first checked, so an interrupt is either seen by the check or
    // wakes the wait.
    CAudioInterrupt::Watch watch(interrupt, [this] { Notify(); });
    // Unused when the limit is negative. A limit of 0 still runs the step once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
    for (;;) {
        uint64_t seen;
        {
            // Released before the main loop is locked. Callbacks take m_mutex with the loop's lock
            // held, so holding both here in the opposite order could deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Read before the step runs: an event that arrives during or just after the step then
            // differs from this count, and the wait below returns at once instead of sleeping
            // through it.
            seen = m_events;
        }
        // Checked ahead of each step, so an interrupted thread fails even when the step could have
        // finished.
        if (interrupt != nullptr && interrupt->Interrupted()) return false;
        pa_threaded_mainloop_lock(m_loop);
        const Step result = step();
        pa_threaded_mainloop_unlock(m_loop);
        if (result != Step::Wait) return result == Step::Done;
        // Whatever the server does next comes through a callback, and so does
        // the interrupt: waiting for the next one misses nothing.
        std::unique_lock<std::mutex> lock(m_mutex);
        auto woken = [&] { return m_events != seen || (interrupt != nullptr && interrupt->Interrupted()); };
        if (limitMs < 0)
            m_changed.wait(lock, woken);
        else if (!m_changed.wait_until(lock, deadline, woken))
            return false;
    }
}

bool CPulseStream::Connect(Direction direction, const pa_sample_spec& spec, const pa_buffer_attr& buffer,
                           const char* name) {
    Close();
    m_loop = pa_threaded_mainloop_new();
    if (m_loop == nullptr) return false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Zevo");
    if (m_context == nullptr) {
        Close();
        return false;
    }
    // Set before connecting, so no state change goes unnoticed. The loop thread is not running
    // yet, hence no lock.
    pa_context_set_state_callback(m_context, &CPulseStream::OnContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 ||
        pa_threaded_mainloop_start(m_loop) < 0) {
        Close();
        return false;
    }
    // One limit for both waits: when the context takes 3 s, the stream has 2 s left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectMs);
    auto msLeft = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Kept from going below 0, which WaitFor would take as no limit.
        return static_cast<int>(std::max<int64_t>(left.count(), 0));
    };
    bool ok = WaitFor(
        [this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) return Step::Done;
            // States on the way to ready count as good; failed and terminated do not.
            return PA_CONTEXT_IS_GOOD(state) ? Step::Wait : Step::Failed;
        },
        msLeft());
    if (ok) {
        // From here on the loop thread runs, so libpulse objects may be touched only under its
        // lock.
        pa_threaded_mainloop_lock(m_loop);
        m_stream = pa_stream_new(m_context, name, &spec, nullptr);
        if (m_stream != nullptr) {
            pa_stream_set_state_callback(m_stream, &CPulseStream::OnStreamState, this);
            pa_stream_set_write_callback(m_stream, &CPulseStream::OnStreamRequest, this);
            pa_stream_set_read_callback(m_stream, &CPulseStream::OnStreamRequest, this);
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                                              PA_STREAM_AUTO_TIMING_UPDATE);
            const int result = direction == Direction::Playback
                                   ? pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr)
                                   : pa_stream_connect_record(m_stream, nullptr, &buffer, flags);
            ok = result >= 0;
        } else {
            ok = false;
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    if (ok)
        ok = WaitFor(
            [this] {
                const pa_stream_state_t state = pa_stream_get_state(m_stream);
                if (state == PA_STREAM_READY) return Step::Done;
                // The context is checked as well, since the stream cannot become ready once the
                // connection is lost.
                return PA_STREAM_IS_GOOD(state) && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) ? Step::Wait
                                                                                                       : Step::Failed;
            },
            msLeft());
    if (!ok) Close();
    return ok;
}

bool CPulseStream::Write(const void* data, size_t bytes) {
    if (data == nullptr) return false;
    const auto* at = static_cast<const uint8_t*>(data);
    // Kept outside the step, which may run many times and goes on where it stopped: of 10000 bytes
    // with room for 4096, 5904 are left for the next runs.
    size_t left = bytes;
    return WaitFor([&] {
        if (!Usable()) return Step::Failed;
        while (left > 0) {
            const size_t room = pa_stream_writable_size(m_stream);
            // The value libpulse returns for an error; unchecked it would pass for endless room.
            if (room == static_cast<size_t>(-1)) return Step::Failed;
            if (room == 0) return Step::Wait;
            const size_t count = std::min(room, left);
            if (pa_stream_write(m_stream, at, count, nullptr, 0, PA_SEEK_RELATIVE) < 0) return Step::Failed;
            at += count;
            left -= count;
        }
        return Step::Done;
    });
}

bool CPulseStream::Read(void* data, size_t bytes) {
    if (data == nullptr) return false;
    auto* at = static_cast<uint8_t*>(data);
    size_t left = bytes;
    return WaitFor([&] {
        if (!Usable()) return Step::Failed;
        while (left > 0) {
            // A fragment may outlast one call: when 1920 bytes arrive and 960 are asked for, the
            // other 960 stay here for the next Read.
            if (m_fragment == nullptr) {
                const void* fragment = nullptr;
                size_t size = 0;
                if (pa_stream_peek(m_stream, &fragment, &size) < 0) return Step::Failed;
                // Size 0 means that nothing is waiting, and there is nothing to drop. A hole has a
                // size but no data, and must be dropped to get past it.
                if (size == 0) return Step::Wait;
                if (fragment == nullptr) {  // a hole in the recording: skipped
                    pa_stream_drop(m_stream);
                    continue;
                }
                m_fragment = static_cast<const uint8_t*>(fragment);
                m_fragmentLeft = size;
            }
            const size_t count = std::min(m_fragmentLeft, left);
            std::memcpy(at, m_fragment, count);
            at += count;
            left -= count;
            m_fragment += count;
            m_fragmentLeft -= count;
            // The memory belongs to libpulse and is valid until the drop, so the drop comes only
            // after the last byte is copied.
            if (m_fragmentLeft == 0) {
                m_fragment = nullptr;
                pa_stream_drop(m_stream);
            }
        }
        return Step::Done;
    });
}

bool CPulseStream::Drain() {
    if (m_loop == nullptr) return false;
    pa_operation* operation = nullptr;
    pa_threaded_mainloop_lock(m_loop);
    // Started once, outside the step, because the step is repeated and would ask for a new drain
    // each time.
    if (Usable()) operation = pa_stream_drain(m_stream, &CPulseStream::OnOperationDone, this);
    pa_threaded_mainloop_unlock(m_loop);
    if (operation == nullptr) return false;
    const bool drained = WaitFor([&] {
        if (!Usable()) return Step::Failed;
        switch (pa_operation_get_state(operation)) {
        case PA_OPERATION_DONE:
            return Step::Done;
        case PA_OPERATION_RUNNING:
            return Step::Wait;
        default:
            return Step::Failed;
        }
    });
    pa_threaded_mainloop_lock(m_loop);
    // After an interrupt or failure the operation may still be running; cancelled, it no longer
    // calls back into this object.
    if (!drained) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(m_loop);
    return drained;
}

void CPulseStream::Close() {
    // The loop thread ends first, so no callback runs while the rest goes;
    // nothing here waits for an answer of the server.
    if (m_loop != nullptr) pa_threaded_mainloop_stop(m_loop);
    // Stream, context and loop go in the reverse order of their creation. Their callbacks are
    // removed first, because disconnecting changes the states and would call Notify. With the loop
    // thread ended, no lock is needed.
    if (m_stream != nullptr) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop != nullptr) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    // Pointed into the memory of the released stream, so a later Connect must not find it.
    m_fragment = nullptr;
    m_fragmentLeft = 0;
}
