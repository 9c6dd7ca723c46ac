/*
 * Plays a sound track on its own thread, fed with compressed packets by another. Start opens the
 * decoder and then starts Run; Queue and Flush only change the queue and flags under m_mutex and
 * wake it. Run takes one packet at a time, Decode turns it into frames, and Play converts each
 * frame to 16-bit samples and writes them out. Decoding and writing happen outside the lock, so a
 * write that waits does not hold up Queue.
 */
#include "vendor/playcore/CFileSound.h"

#include "common/LogWrite.h"
#include "platform/audio/AudioPlayback.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// Start sets the decoder before the thread exists; after that only Run, Decode and Play use these,
// which is why they need no lock.
struct CFileSound::Owners {
    struct DecoderFree {
        void operator()(AVCodecContext* decoder) const { avcodec_free_context(&decoder); }
    };
    struct ConverterFree {
        void operator()(SwrContext* converter) const { swr_free(&converter); }
    };
    struct FrameFree {
        void operator()(AVFrame* frame) const { av_frame_free(&frame); }
    };
    struct PacketFree {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };
    std::unique_ptr<AVCodecContext, DecoderFree> decoder;
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    // The converter and the input it was made for.
    std::unique_ptr<SwrContext, ConverterFree> converter;
    int converterFormat = -1;
    int converterRate = 0;
    int converterChannels = 0;
    // The channels the converter puts out; outputOpenChannels below is what the output was last
    // opened with, and Play compares the two.
    int outputChannels = 0;
    std::vector<int16_t> samples;
    CAudioPlayback output;
    uint32_t outputRate = 0;
    int outputOpenChannels = 0;
    // Nothing sets this back, so once it is true Play drops every later frame at its first check.
    bool noOutput = false;  // the sound server refused or went away
};

CFileSound::CFileSound() : m_owners(std::make_unique<Owners>()) {}

CFileSound::~CFileSound() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that the thread cannot test the condition, miss the change and
        // then go to sleep. The notify ends a wait for packets, the interrupt a wait in the sound
        // output, and the join must come before m_owners is destroyed.
        m_stop = true;
    }
    m_changed.notify_all();
    m_interrupt.Interrupt();
    RequestStop();
    JoinThreads();
    if (m_dropped > 0) LogWrite("file sound: %u packets dropped in all", m_dropped.load());
}

bool CFileSound::Start(const AVCodecParameters& codec) {
    if (Started() || !m_owners->frame || !m_owners->packet) return false;
    const AVCodec* kind = avcodec_find_decoder(codec.codec_id);
    if (kind == nullptr) return false;
    // Held locally until it is fully open, so a failure leaves m_owners as it was.
    std::unique_ptr<AVCodecContext, Owners::DecoderFree> decoder(avcodec_alloc_context3(kind));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), &codec) < 0 ||
        avcodec_open2(decoder.get(), kind, nullptr) < 0)
        return false;
    m_owners->decoder = std::move(decoder);
    return StartNamedThread("vendor sound", [this] { Run(); });
}

void CFileSound::Queue(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) return;
        // Oldest packets go until the new one fits: with 1048000 bytes waiting, a packet of 1000
        // passes the limit of 1048576, so at least one is dropped.
        while (!m_packets.empty() && m_queuedBytes + size > kMaxQueuedBytes) {
            m_queuedBytes -= m_packets.front().size();
            m_packets.pop_front();
            ++m_dropped;
        }
        m_packets.emplace_back(data, data + size);
        m_queuedBytes += size;
    }
    m_changed.notify_one();
}

// The decoder belongs to the sound thread, so this only leaves a flag for Run. A packet Run has
// already taken out is still decoded before the flush is seen.
void CFileSound::Flush() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_packets.clear();
        m_queuedBytes = 0;
        m_flush = true;
    }
    m_changed.notify_one();
}

void CFileSound::Run() {
    CAudioInterrupt::Scope interruptible(m_interrupt);
    for (;;) {
        std::vector<uint8_t> packet;
        bool flush = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_flush || !m_packets.empty(); });
            if (m_stop) break;
            // The flag and the next packet are taken under one lock. Flush empties the queue as it
            // sets the flag, so a packet found along with it was queued later and must be decoded
            // after the decoder is reset.
            flush = m_flush;
            m_flush = false;
            if (!m_packets.empty()) {
                packet = std::move(m_packets.front());
                m_packets.pop_front();
                m_queuedBytes -= packet.size();
            }
        }
        if (flush) {
            avcodec_flush_buffers(m_owners->decoder.get());
            // Dropping the converter also drops any samples it still holds; Play makes a new one
            // for the next frame.
            m_owners->converter.reset();
        }
        // Queue refuses empty packets, so an empty one here means that only a flush was asked for.
        if (!packet.empty()) Decode(packet);
    }
}

void CFileSound::Decode(const std::vector<uint8_t>& bytes) {
    AVCodecContext* decoder = m_owners->decoder.get();
    AVPacket* packet = m_owners->packet.get();
    // The decoder copies the bytes into a padded buffer of its own.
    packet->data = const_cast<uint8_t*>(bytes.data());
    packet->size = int(bytes.size());
    const int sent = avcodec_send_packet(decoder, packet);
    // Clears the borrowed pointer, so the packet does not keep pointing at bytes that are freed
    // once Run goes round again. It frees nothing, as no buffer was attached.
    av_packet_unref(packet);
    if (sent < 0) return;  // a damaged packet is skipped
    AVFrame* frame = m_owners->frame.get();
    // One packet may give no frame or several. Taking them all leaves the decoder ready to accept
    // the next packet.
    while (avcodec_receive_frame(decoder, frame) == 0) {
        Play(*frame);
        av_frame_unref(frame);
    }
}

void CFileSound::Play(const AVFrame& frame) {
    Owners& own = *m_owners;
    if (own.noOutput || frame.nb_samples <= 0 || frame.sample_rate <= 0) return;
    const int channels = frame.ch_layout.nb_channels;
    if (channels <= 0) return;
    // Made for the first frame, after a flush, and whenever the format, rate or channel count
    // changes in mid-track.
    if (!own.converter || own.converterFormat != frame.format || own.converterRate != frame.sample_rate ||
        own.converterChannels != channels) {
        AVChannelLayout in{};
        // A track may give only a channel count, with no order. The default layout for that count
        // is used then, so that the converter knows how to mix it down.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, channels);
        else
            av_channel_layout_copy(&in, &frame.ch_layout);
        AVChannelLayout out{};
        // One channel stays mono and anything more becomes stereo: 2 gives 2, 6 gives 2. The rate
        // is the same on both sides, so only the sample format and the channels are converted.
        av_channel_layout_default(&out, channels == 1 ? 1 : 2);
        SwrContext* converter = nullptr;
        const int made = swr_alloc_set_opts2(&converter, &out, AV_SAMPLE_FMT_S16, frame.sample_rate, &in,
                                             AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
        own.converter.reset(converter);
        own.outputChannels = out.nb_channels;
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        // A failure leaves no converter, so this frame is dropped and the next one tries again.
        if (made < 0 || swr_init(converter) < 0) {
            own.converter.reset();
            return;
        }
        own.converterFormat = frame.format;
        own.converterRate = frame.sample_rate;
        own.converterChannels = channels;
    }
    // An upper bound in samples for each channel. The buffer is interleaved, so room for 1024 in
    // stereo takes 2048 values, and a single output plane is enough.
    const int room = swr_get_out_samples(own.converter.get(), frame.nb_samples);
    if (room <= 0) return;
    own.samples.resize(size_t(room) * size_t(own.outputChannels));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(own.samples.data())};
    const int got =
        swr_convert(own.converter.get(), out, room, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (got <= 0) return;
    // Opened only when the first converted samples are there, and opened again when the rate or
    // channel count differs from the one in use.
    if (!own.output.IsOpen() || own.outputRate != uint32_t(frame.sample_rate) ||
        own.outputOpenChannels != own.outputChannels) {
        if (!own.output.Open(uint32_t(frame.sample_rate), uint8_t(own.outputChannels), "file sound")) {
            LogWrite("file sound: no sound output for %d Hz, %d channels", frame.sample_rate, own.outputChannels);
            own.noOutput = true;
            return;
        }
        own.outputRate = uint32_t(frame.sample_rate);
        own.outputOpenChannels = own.outputChannels;
    }
    // The count is in single values, not in samples for each channel: 1024 converted stereo
    // samples are written as 2048.
    if (!own.output.Write(own.samples.data(), size_t(got) * size_t(own.outputChannels))) {
        // The server went away, or the port is closing.
        own.output.Close();
        own.noOutput = true;
    }
}
