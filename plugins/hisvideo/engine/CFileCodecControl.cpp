// The owner's controls of a session: pause, speed, seek, sound, position and
// the decoder operations passed through to the cell's adapter.
#include <cstdio>
#include <ctime>
#include <cwchar>

#include "common/LocalTime.h"
#include "common/StringUtil.h"
#include "language/TextTemplate.h"
#include "platform/Clock.h"
#include "plugins/hisvideo/engine/CFileCodec.h"

namespace {

bool Playing(SessionState state) { return state == SessionState::kPlaying; }
bool PlayingOrPaused(SessionState state) { return state == SessionState::kPlaying || state == SessionState::kPaused; }

// A time that LocalSecondsOf cannot convert becomes -1. When that happens to the current time, the
// difference to a valid first time is negative, which Position answers with -1 and PlayedSeconds
// with 0.
int64_t LocalSeconds(const ZFrameTime& time) {
    return LocalSecondsOf(time.year, time.month, time.day, time.hour, time.minute, time.second).value_or(-1);
}

}  // namespace

// The state is read once, so one call judges by one value even if the worker ends the playback
// meanwhile. Codes without a case here go to DecoderControl.
int CFileCodec::Control(int code, int argument, void* pointer) {
    SessionState state = m_state;
    bool vendor = m_family != StreamFamily::kMaker;
    switch (code) {
    case kControlTogglePause: {
        if (!PlayingOrPaused(state)) return 0;
        // A vendor decoder holds frames of its own and has to be paused itself; the same Pause
        // call serves both directions. For the maker's frames the state is enough, because the
        // play loop stops feeding when it sees kPaused.
        if (vendor) {
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            if (m_decoder == nullptr) return 0;
            m_decoder->Pause();
        }
        SessionState next = state == SessionState::kPlaying ? SessionState::kPaused : SessionState::kPlaying;
        m_state = next;
        Notify(kNoticePause, static_cast<int>(next), nullptr);
        return 0;
    }
    case kControlPause:
        // Unlike the toggle, this goes one way and sends no notice: a session that is already
        // paused stays paused, and the state changes even while there is no decoder yet.
        if (!Playing(state)) return 0;
        m_state = SessionState::kPaused;
        if (vendor) {
            std::lock_guard<std::mutex> lock(m_decoderMutex);
            if (m_decoder) m_decoder->Pause();
        }
        return 0;
    case kControlFaster:
    case kControlSlower:
        if (Playing(state)) ChangeSpeed(code == kControlFaster);
        return 0;
    case kControlPosition:
        return Position();
    case kControlSeek:
        // The target is in thousandths of the recording, so 999 is the last one accepted. Refused
        // values return 0, the same as a seek that was carried out.
        if (argument < 0 || argument > 999 || !PlayingOrPaused(state)) return 0;
        return Seek(argument);
    case kControlChannelRecord:
        if (pointer == nullptr) return -1;
        *static_cast<ZPlayChannelInfo*>(pointer) = m_record;
        return 0;
    case kControlToggleSound: {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        if (!Playing(state) || m_decoder == nullptr) return 0;
        // Vendor adapters switch the sound themselves. For the maker's frames the flag does the
        // work: AudioLoop checks it before it hands a frame to the decoder.
        if (m_sound) {
            if (vendor) m_decoder->CloseSound();
            m_sound = false;
        } else {
            if (vendor) m_decoder->OpenSound();
            m_sound = true;
        }
        return 0;
    }
    case kControlSoundFlag: {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        return Playing(state) && m_decoder ? (m_sound ? 1 : 0) : -1;
    }
    case kControlPlayedSeconds:
        return PlayingOrPaused(state) ? PlayedSeconds() : 0;
    case kControlTimeText:
        if (PlayingOrPaused(state) && pointer) TimeText(static_cast<wchar_t*>(pointer));
        return 0;
    case kControlIsPaused:
        return state == SessionState::kPaused ? 1 : 0;
    default:
        return DecoderControl(code, argument, pointer);
    }
}

int CFileCodec::DecoderControl(int code, int argument, void* pointer) {
    SessionState state = m_state;
    // The lock is held across the adapter call, so the worker cannot publish or exchange the
    // decoder pointer halfway through an operation.
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    IZevoPlayCtrl* decoder = m_decoder;
    bool ready = PlayingOrPaused(state) && decoder != nullptr;
    switch (code) {
    case kControlSnapshot:
        if (ready && pointer) decoder->GetImage(m_owner, static_cast<const char*>(pointer));
        return 0;
    case kControlRefresh:
        if (ready) decoder->RefreshHwnd(m_owner);
        return 0;
    case kControlVideoInfo:
        if (ready && pointer) decoder->GetVideoInfo(static_cast<ZVideoInfo*>(pointer), m_owner);
        return 0;
    case kControlScreenScale:
        if (ready) decoder->SetScreenScale(m_owner, argument);
        return 0;
    case kControlInterceptShow:
        return state == SessionState::kPlaying && decoder ? decoder->InterceptShow(m_owner, argument) : 0;
    case kControlPlayRender:
        if (ready && argument == 0) decoder->ClosePlayRender(static_cast<HWND>(pointer));
        if (ready && argument == 1) decoder->SetPlayRender(static_cast<HWND>(pointer), m_owner);
        return 0;
    case kControlDigitalZoom:
        return ready ? decoder->SetDigitalZoom(m_owner, static_cast<const RECT*>(pointer)) : 0;
    case kControlHasDecoder:
        return PlayingOrPaused(state) && decoder ? 1 : 0;
    case kControlIsRecording:
        return ready ? decoder->IsWndRecording(m_owner) : 0;
    case kControlClip:
        // Clip requests answer -1 when there is no usable decoder, a start has no request or the
        // argument is neither 0 nor 1; the other operations answer 0 when they cannot run.
        if (!ready) return -1;
        if (argument == 1) {
            if (pointer == nullptr) return -1;
            const auto* clip = static_cast<const ClipRequest*>(pointer);
            std::string name = TextFromField(clip->fileName, sizeof clip->fileName);
            return decoder->StartWndRecord(name.c_str(), clip->limitType, clip->limit, clip->format, m_owner);
        }
        if (argument == 0) {
            decoder->StopWndRecord(m_owner);
            return 0;
        }
        return -1;
    default:
        return 0;
    }
}

void CFileCodec::ChangeSpeed(bool faster) {
    float speed = m_speed;
    // Speeds run from 1/8 to 8. Slowing is still allowed at 0.25, which gives 0.125, and refused
    // from there; speeding up is refused at 8.
    if (faster ? speed >= 8.0f : speed < 0.25f) return;
    // Doubling and halving are exact in binary floating point, so coming back to normal gives
    // exactly 1.0. SpeedText and AudioLoop compare with that value directly.
    m_speed = faster ? speed * 2.0f : speed * 0.5f;
    {
        std::lock_guard<std::mutex> lock(m_decoderMutex);
        if (m_decoder) {
            // This family is steered relative to the speed its decoder reports, and that speed
            // decides between SetSpeed and SetSpeedEx. The maker's frames need no call here, since
            // PaceVideo divides its waits by m_speed.
            if (m_family == StreamFamily::kHik) {
                int current = m_decoder->GetSpeed();
                if (faster)
                    current < -2 ? m_decoder->SetSpeedEx(2, 1) : m_decoder->SetSpeed(2);
                else
                    current >= 2 ? m_decoder->SetSpeed(-2) : m_decoder->SetSpeedEx(-2, 1);
            } else if (m_family == StreamFamily::kDah || m_family == StreamFamily::kXmt) {
                m_decoder->SetSpeed(faster ? 2 : -2);
            }
        }
    }
    ShowSpeedText();
}

// Below 1 the divisor is rounded, so 0.125 becomes 1 / 0.125 + 0.5 = 8.5, cut to 8, and reads
// "1/8".
std::string SpeedText(float speed, const std::string& format, const std::string& normal) {
    char number[16];
    if (speed > 1.0f)
        std::snprintf(number, sizeof number, "%d", static_cast<int>(speed));
    else if (speed < 1.0f)
        std::snprintf(number, sizeof number, "1/%d", static_cast<int>(1.0f / speed + 0.5f));
    else
        return normal.substr(0, 31);
    std::string text = FillTemplate(format, {number}, {});
    // At most 31 bytes, never splitting a character.
    if (text.size() > 31) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character fills
        // bytes 30 to 32, byte 31 continues it, so the cut moves back to 30 and the whole
        // character goes.
        size_t end = 31;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.resize(end);
    }
    return text;
}

void CFileCodec::ShowSpeedText() {
    std::string text = SpeedText(m_speed, m_text1, m_text2);
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder) m_decoder->SetOverlayText(m_owner, text.c_str());
    // The tick is stored before the flag, so a thread that sees the flag set also finds the time
    // that belongs to this text.
    m_speedTextTick = SystemClock().TickMs();
    m_speedTextShown = true;
}

int CFileCodec::Seek(int perMille) {
    SessionState before = m_state;
    // Pausing first keeps the play loop from starting another read while the position moves; the
    // read lock below covers a read already under way.
    m_state = SessionState::kPaused;
    if (m_family == StreamFamily::kMaker) {
        // Times are in microseconds. For a 600 s recording, 250 gives m_readFirst + 150,000,000,
        // and an interval of 40,000 allows a tolerance of 80,000.
        uint64_t target = m_readFirst + m_readDuration * static_cast<uint64_t>(perMille) / 1000;
        uint64_t tolerance = 2 * m_readInterval;
        std::lock_guard<std::mutex> lock(m_readMutex);
        // A target ahead is searched from the current entry, which saves going through the index
        // again; one behind has to be searched from the beginning.
        CFileEdit::MoveMethod from = target >= m_readCurrent ? CFileEdit::FILE_CURRENT : CFileEdit::FILE_BEGIN;
        if (m_readCache.SeekByTime(from, target, tolerance) != 0) {
            std::lock_guard<std::mutex> audioLock(m_audioMutex);
            // Queued sound belongs to the old place and would be heard after the jump. Clearing
            // m_readState also gets the loop out of its dry or gap state.
            m_audio.clear();
            m_readState = 0;
        }
    } else {
        std::lock_guard<std::mutex> decoderLock(m_decoderMutex);
        if (m_decoder) {
            // Vendor streams are sought by bytes, in proportion to the size: 250 of a 200,000,000
            // byte recording is offset 50,000,000. The decoder lock is taken before the read lock,
            // an order other code must keep.
            uint32_t offset = static_cast<uint32_t>(m_expectedSize * static_cast<uint64_t>(perMille) / 1000);
            std::lock_guard<std::mutex> lock(m_readMutex);
            if (m_readCache.SeekByOffset(offset) != 0) {
                // The decoder still buffers data from before the jump, which must not be joined to
                // the data from the new offset.
                m_decoder->ResetSourceBuffer();
                m_readState = 0;
            }
        }
    }
    m_state = SessionState::kPlaying;
    // A seek leaves the session playing even if it was paused, so the owner is told that the pause
    // has ended.
    if (before == SessionState::kPaused) Notify(kNoticePause, 1, nullptr);
    return 0;
}

int CFileCodec::Position() {
    if (m_family == StreamFamily::kMaker) {
        uint64_t first = m_readFirst;
        uint64_t current = m_readCurrent;
        if (current < first || m_readDuration == 0) return -1;
        // With 150 s played of 600 s, 150,000,000 * 1000 / 600,000,000 gives 250. The check above
        // keeps the unsigned subtraction from wrapping and the divisor from being zero.
        return static_cast<int>((current - first) * 1000 / m_readDuration);
    }
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    if (m_decoder == nullptr) return -1;
    ZFrameTime first{}, current{};
    if (m_decoder->GetFrameTime(&first, &current) == 0) return -1;
    int64_t played = LocalSeconds(current) - LocalSeconds(first);
    if (played < 0) return -1;
    // Played time is in seconds and the duration in microseconds, so the factor is 1,000,000 for
    // the unit times 1000 for the scale: 90 s of 600 s gives 150.
    return static_cast<int>(static_cast<uint64_t>(played) * 1000000000u / m_readDuration);
}

int CFileCodec::PlayedSeconds() {
    if (m_family == StreamFamily::kMaker) {
        uint64_t first = m_readFirst;
        uint64_t current = m_readCurrent;
        return current > first ? static_cast<int>((current - first) / 1000000u) : 0;
    }
    std::lock_guard<std::mutex> lock(m_decoderMutex);
    ZFrameTime first{}, current{};
    if (m_decoder == nullptr || m_decoder->GetFrameTime(&first, &current) == 0) return 0;
    int64_t played = LocalSeconds(current) - LocalSeconds(first);
    return played > 0 ? static_cast<int>(played) : 0;
}

void CFileCodec::TimeText(wchar_t* out) {
    int played = PlayedSeconds();
    int total = static_cast<int>(m_readDuration / 1000000u);
    // The caller's buffer must hold 32 wide characters. 75 s of a 600 s recording reads
    // "1:15/10:00"; minutes start again at 0 after 1439.
    std::swprintf(out, 32, L"%d:%02d/%d:%02d", (played / 60) % 1440, played % 60, (total / 60) % 1440, total % 60);
}
