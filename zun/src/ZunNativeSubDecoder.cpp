/*
 * Decides which segments sound, where each starts and how it fades. SetState looks up the
 * transition rule, and InterpretTransitionRule either acts at once or only stores a frame in
 * m_nextSync to wait for. UpdateSegmentsStates then does the work: it picks the next playlist
 * element, passes the sounding segments down from current to old to dying, and fills the current
 * slot. Those slots, the counters and the chosen elements form the NativeSequencerPlayState base,
 * which is why a reset or a snapshot is a single assignment of that base.
 */
#include "zun/src/ZunNativeSubDecoder.h"

#include <cmath>
#include <initializer_list>

namespace zun {

namespace {

// About 100 minutes at 44100 Hz: far beyond any rule, and sums of a few such values stay
// inside int range.
constexpr int32_t kMaxFrames = 1 << 28;

int32_t ClampFrames(int64_t frames) {
    if (frames > kMaxFrames) return kMaxFrames;
    if (frames < -kMaxFrames) return -kMaxFrames;
    return static_cast<int32_t>(frames);
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// A fade whose delay would start before now starts now, shortened by as much.
void StartNow(int64_t& delay, int32_t& length) {
    if (delay >= 0) return;
    // With a delay of -300 and a length of 1000 the fade starts now and lasts 700 frames; with a
    // length of 200 nothing is left and it becomes 0.
    length = ClampFrames(length + delay > 0 ? length + delay : 0);
    delay = 0;
}

}  // namespace

ZunNativeSubDecoder::ZunNativeSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                                       NativePlaylistsManager* playlists)
    : m_stream(stream),
      m_format(container.m_chunks.m_format),
      m_dataOffset(static_cast<int32_t>(container.m_chunks.m_dataOffset)),
      m_container(container),
      m_playlists(playlists) {
    // The output is 16-bit whatever the container stores. m_blockAlign keeps the container's
    // value, which the codecs check and count with.
    m_format.m_bitsPerSample = 16;
}

void ZunNativeSubDecoder::Reset() {
    if (m_playlists) m_playlists->ResetAll();
    // Assigns only the play-state base, so the stream, the format and the tables stay.
    // m_stateChanged lies outside that base and is cleared separately.
    static_cast<NativeSequencerPlayState&>(*this) = NativeSequencerPlayState();
    m_stateChanged = false;
}

TrackParams ZunNativeSubDecoder::GetTrackParams() const {
    TrackParams track;
    if (m_format.m_channels <= 0) return track;
    track.m_channels = m_format.m_channels;
    track.m_sampleRate = m_format.m_sampleRate;
    track.m_bitsPerSample = 16;
    // Interactive music has no fixed length.
    track.m_sampleCount = 0;
    return track;
}

int32_t ZunNativeSubDecoder::FramesFromSeconds(int32_t rate, float seconds) {
    float frames = static_cast<float>(rate) * seconds;
    // Must come before the range checks: every comparison with NaN is false, so it would slip
    // through to the conversion. At 44100 Hz, 0.5 seconds gives 22050 frames, while 7000 seconds
    // would give 308700000 and is held at kMaxFrames.
    if (std::isnan(frames)) return 0;
    // Clamped before the conversion, which would be undefined out of range.
    if (frames >= static_cast<float>(kMaxFrames)) return kMaxFrames;
    if (frames <= -static_cast<float>(kMaxFrames)) return -kMaxFrames;
    return static_cast<int32_t>(frames);
}

const AudioSegment* ZunNativeSubDecoder::Segment(int32_t index) const {
    const AudioSegments& segments = m_container.m_segments;
    return index >= 0 && index < static_cast<int32_t>(segments.size()) ? &segments[static_cast<size_t>(index)]
                                                                        : nullptr;
}

const CueList& ZunNativeSubDecoder::Cues(int32_t segment) const {
    // Lets an unknown segment return a reference that stays valid, so callers can treat it as a
    // segment without cues.
    static const CueList kNoCues;
    const CueLists& cues = m_container.m_cues;
    return segment >= 0 && segment < static_cast<int32_t>(cues.size()) ? cues[static_cast<size_t>(segment)]
                                                                        : kNoCues;
}

int32_t ZunNativeSubDecoder::Cue(int32_t segment, int index) const {
    const CueList& cues = Cues(segment);
    if (cues.empty()) return 0;
    // Any index outside the list gives the last cue, and FadeEnd passes -1 for just that. With
    // cues 0, 4410, 88200 and 90000, index 2 gives 88200 and index -1 gives 90000; with only the
    // first two, index 2 gives 4410.
    if (index < 0 || index >= static_cast<int>(cues.size())) return cues.back();
    return cues[static_cast<size_t>(index)];
}

int64_t ZunNativeSubDecoder::StreamOffset(const SegmentState& state, int64_t bytePosition) const {
    const AudioSegment* segment = Segment(state.m_segment);
    // Summed in 64 bits, so a codec can compare the result with the int range before it narrows it
    // for the stream.
    return static_cast<int64_t>(m_dataOffset) + (segment ? segment->m_offset : 0) + bytePosition;
}

const SegmentState& ZunNativeSubDecoder::GetSegmentState(int role) const {
    if (role == SegmentState::ROLE_DYING) return m_dying;
    if (role == SegmentState::ROLE_OLD) return m_old;
    return m_current;
}

bool ZunNativeSubDecoder::IsStateChangeValid(int from, int to) const {
    if (from < 0) return true;
    if (to < 0) return false;
    const TransitionParams* params = m_container.GetTransition(from, to);
    return params && params->m_rule >= 0;
}

void ZunNativeSubDecoder::SetState(int state) {
    // Cleared first, so a request that is out of range or refused also reports no change.
    m_stateChanged = false;
    if (state < 0 || state >= static_cast<int>(m_container.m_states.size())) return;
    // Used as they stand only while no state plays; otherwise the transition table replaces both.
    int32_t rule = m_currentRule;
    bool reset = m_resetPlaylist;
    if (m_currentState >= 0) {
        const TransitionParams* params = m_container.GetTransition(m_currentState, state);
        rule = params ? params->m_rule : -1;
        reset = params && params->m_reset != 0;
        // A change the table refuses leaves everything as it was, so the music never
        // looks up a rule that does not exist.
        if (rule < 0) return;
    }
    m_requestedState = state;
    m_currentRule = rule;
    m_resetPlaylist = reset;
    m_nextPlaylist = m_container.m_states[static_cast<size_t>(state)];
    if (m_currentRule >= 0 && m_currentRule < static_cast<int32_t>(m_container.m_rules.size())) {
        m_stateChanged = true;
        InterpretTransitionRule(m_currentRule);
    } else if (m_currentState < 0) {
        // First start without a usable rule: the playlist's next element begins at once, with no
        // fade.
        m_currentRule = -1;
        UpdateSegmentsStates();
    }
}

void ZunNativeSubDecoder::InterpretTransitionRule(int ruleIndex) {
    const TransitionRule& rule = m_container.m_rules[static_cast<size_t>(ruleIndex)];
    // Waiting makes sense only if the rule asks for it, something is playing and the playlist has
    // an element to enter. In all other cases the change happens now.
    if (rule.m_syncMode != 0 && Segment(m_current.m_segment)) {
        const PlaylistElement* peeked = m_playlists->PeekAtNextPlaylistElement(m_nextPlaylist);
        if (peeked) {
            // An element entering at its start plays its opening before the sync point.
            int32_t sync = Cue(m_current.m_segment, 2);
            // With an exit cue at 88200 and an opening of 4410 frames, the new segment must start
            // at frame 83790 for its entry cue to fall on the exit cue. A negative result becomes
            // 0, because a negative m_nextSync stands for no sync point.
            if (peeked->m_entryFlag == 1) sync -= Cue(peeked->m_segment, 1);
            m_nextSync = sync < 0 ? 0 : sync;
            return;
        }
    }
    UpdateSegmentsStates();
}

// Serves the first start, the step to the next element of the same playlist, and a change of
// state. Only the last sets rule; the slot updates read a null rule as no fade prescribed.
void ZunNativeSubDecoder::UpdateSegmentsStates() {
    const TransitionRule* rule = nullptr;
    if (m_requestedState == m_currentState || m_currentState < 0) {
        const PlaylistElement* element =
            m_playlists->GetPlaylistElement(m_nextPlaylist, NativePlaylistsManager::ELEMENT_NEXT, 0);
        if (element) {
            m_nextElement = *element;
        } else {
            m_nextElement.m_segment = -1;
        }
    } else if (m_currentRule >= 0 && m_currentRule < static_cast<int32_t>(m_container.m_rules.size())) {
        rule = &m_container.m_rules[static_cast<size_t>(m_currentRule)];
        ApplyTransitionRule(*rule);
    } else {
        m_nextElement.m_segment = -1;
    }

    if (m_nextElement.m_segment >= 0) {
        // With one segment active, an extra one raises the count to 2 and the current segment
        // moves to the old slot. Without it the current slot is simply refilled.
        bool extra = IsExtraSegmentNeeded(rule);
        if (extra && m_activeCount < 3) ++m_activeCount;
        if (m_activeCount == 3) {
            // The order matters: dying takes over old before old takes over current, and current
            // is filled last. Any other order would overwrite a segment before it was passed on.
            // At a count of 3 the previous dying segment is dropped.
            UpdateDyingSegmentState(rule);
            UpdateOldSegmentState(rule);
        } else if (m_activeCount == 2) {
            UpdateOldSegmentState(rule);
        }
        UpdateCurrentSegmentState(rule);
        // The codec decodes again at the new position, also at frame 0: a slot that keeps
        // its decoding buffer still holds the previous segment's block.
        m_current.m_reposition = true;
        m_nextSync = NextSyncPosition();
    } else {
        UpdateCurrentSegmentState(rule);
    }

    // Each older value is saved before its source is overwritten. Afterwards the current state
    // equals the requested one, so the next call steps through the playlist instead of applying
    // the rule again.
    m_previousState = m_currentState;
    m_currentState = m_requestedState;
    m_oldPlaylist = m_currentPlaylist;
    m_currentPlaylist = m_nextPlaylist;
    m_oldElement = m_currentElement;
    m_currentElement = m_nextElement;
    m_previousRule = m_currentRule;
}

int32_t ZunNativeSubDecoder::NextSyncPosition() const {
    // Only the last loop of the new current segment hands over early: to a successor that
    // enters at its start (whose opening plays before the exit cue), or at the exit cue
    // when this segment plays on past it. Any other successor simply follows the end, so
    // no sync point of an earlier segment is kept.
    if (m_current.m_loopsRemaining != 1) return -1;
    const PlaylistElement* peeked = m_playlists->PeekAtNextPlaylistElement(m_nextPlaylist);
    if (!peeked) return -1;
    int32_t exitCue = Cue(m_current.m_segment, 2);
    if (peeked->m_entryFlag == 1) {
        int32_t sync = exitCue - Cue(peeked->m_segment, 1);
        return sync < 0 ? 0 : sync;
    }
    // m_nextElement still describes the segment that has just become current, since it is copied
    // to m_currentElement only after this call.
    if (m_nextElement.m_playToEnd == 1) return exitCue;
    return -1;
}

void ZunNativeSubDecoder::ApplyTransitionRule(const TransitionRule& rule) {
    int life = GetNextDyingSegmentLifeState();
    const PlaylistElement* element = nullptr;
    // A type 1 rule carries the place reached in one playlist over to the next one, so the element
    // is fetched as the current one and not as the following one.
    if (rule.m_type == 1) {
        if (life == 2) {
            m_playlists->TransposePlaylistParameters(m_currentPlaylist, m_nextPlaylist);
        } else {
            // The older segment is the one to go on from, so its playlist position is the one
            // transposed. If both segments came from the same playlist, that playlist is first set
            // back.
            if (m_currentPlaylist == m_oldPlaylist) m_playlists->SetPlaylistToPreviousState(m_currentPlaylist);
            m_playlists->TransposePlaylistParameters(m_oldPlaylist, m_nextPlaylist);
            SwapOldAndCurrentSegments();
        }
        element = m_playlists->GetPlaylistElement(m_nextPlaylist, NativePlaylistsManager::ELEMENT_CURRENT, 0);
        // A fade-out shorter than one frame means the other segments stop now. Lowering the count
        // here also frees their places before UpdateSegmentsStates counts the slots.
        if (FramesFromSeconds(m_format.m_sampleRate, rule.m_fadeOutLength) < 1) {
            for (SegmentState* slot : {&m_old, &m_dying}) {
                if (!slot->IsSounding()) continue;
                slot->m_playState = SegmentState::PLAY_STOPPED;
                if (m_activeCount > 0) --m_activeCount;
            }
        }
    } else {
        if (m_resetPlaylist) {
            m_playlists->ResetPlaylist(m_nextPlaylist);
            m_resetPlaylist = false;
        }
        element = m_playlists->GetPlaylistElement(m_nextPlaylist, NativePlaylistsManager::ELEMENT_NEXT, 0);
    }
    if (!element) {
        m_nextElement.m_segment = -1;
        return;
    }
    m_nextElement = *element;
    // The rule overrides what the playlist says about continuing and entering. m_nextElement is a
    // copy, so the playlist's own element keeps its values.
    m_nextElement.m_continue = rule.m_type;
    m_nextElement.m_entryFlag = rule.m_entryFlag;
}

// Returns 1 when the current segment should give way and the old one go on, 2 otherwise. That is
// so when a continuing segment is still quieter than the old one, or when a segment entered at its
// start has not yet reached its entry cue. With one segment or none there is nothing to choose.
int ZunNativeSubDecoder::GetNextDyingSegmentLifeState() const {
    if (m_activeCount <= 1) return 2;
    if (m_currentElement.m_continue == 1) {
        if (m_requestedState != m_currentState && m_current.m_gain < m_old.m_gain) return 1;
    } else if (m_currentElement.m_entryFlag == 1 && m_current.m_samplePosition < Cue(m_current.m_segment, 1)) {
        return 1;
    }
    return 2;
}

bool ZunNativeSubDecoder::IsExtraSegmentNeeded(const TransitionRule* rule) const {
    if (m_activeCount == 0) return true;
    if (rule) return rule->m_syncMode != 0 || rule->m_fadeOutLength > 0.0f;
    // Without a rule, two segments overlap only if the outgoing one plays on to its end or the
    // incoming one plays its opening first.
    return m_currentElement.m_playToEnd == 1 || m_nextElement.m_entryFlag == 1;
}

int32_t ZunNativeSubDecoder::FadeEnd(const SegmentState& state, int endMode) const {
    // End mode 1 lets a fade run to the last cue, any other mode only to the exit cue.
    return endMode == 1 ? Cue(state.m_segment, -1) : Cue(state.m_segment, 2);
}

void ZunNativeSubDecoder::UpdateCurrentSegmentState(const TransitionRule* rule) {
    const PlaylistElement& element = m_nextElement;
    SegmentState& current = m_current;
    if (element.m_segment < 0) {
        // Nothing follows: the current segment plays out.
        current.m_loopCount = 1;
        current.m_loopsRemaining = 1;
        current.m_playState = SegmentState::PLAY_OUT;
        m_nextSync = -1;
        return;
    }
    bool continues = element.m_continue == 1;
    if (continues) {
        current.m_segment = element.m_segment;
        // The sample position and loop bounds are kept, so the new segment goes on at the frame
        // the outgoing one had reached. HandOver copies the slot and leaves these values in place,
        // which this case relies on.
        current.m_bytePosition = GetBytePositionFromSampleOffset(current.m_samplePosition);
    } else {
        int32_t start = element.m_entryFlag == 1 ? Cue(element.m_segment, 0) : Cue(element.m_segment, 1);
        current.m_segment = element.m_segment;
        current.m_loopStart = start;
        current.m_end = Cue(element.m_segment, 2);
        current.m_loopCount = element.m_loopCount;
        current.m_loopsRemaining = element.m_loopCount;
        current.m_endMode = element.m_playToEnd;
        // A negative start offset replaces the start cue: -500 begins at frame 500.
        current.m_samplePosition = m_startOffset < 0 ? -m_startOffset : start;
        current.m_bytePosition = GetBytePositionFromSampleOffset(current.m_samplePosition);
        current.m_playState = SegmentState::PLAY_LOOPING;
    }
    // HandOver leaves -1 here when the previous segment took its buffer along, so the new segment
    // needs one of its own.
    if (current.m_decodingBuffer < 0) {
        current.m_decodingBuffer = GetDecodingBuffer();
        current.m_reposition = false;
    }

    // The fade-in.
    int32_t rate = m_format.m_sampleRate;
    int32_t length = rule ? FramesFromSeconds(rate, rule->m_fadeInLength) : 0;
    if (length < 1) {
        current.ClearFade();
        return;
    }
    int32_t entryCue = Cue(element.m_segment, 1);
    int32_t reference = 0;
    int64_t delay = current.m_fadeDelay;
    if (rule->m_syncMode == 0) {
        // The rule gives the time at which the fade-in ends: an end of 2 seconds and a length of
        // 0.5 seconds give a delay of 66150 frames at 44100 Hz.
        delay = FramesFromSeconds(rate, rule->m_fadeInEnd - rule->m_fadeInLength);
        reference = continues ? current.m_samplePosition : (element.m_entryFlag == 0 ? entryCue : 0);
    } else if (rule->m_syncMode == 6 && !continues) {
        int64_t end = FramesFromSeconds(rate, rule->m_fadeInEnd);
        if (element.m_entryFlag == 1) {
            // Measures the end of the fade from the entry cue. With the cue at 4410, a length of
            // 2205 and both end and start offset 0, the delay is 2205 and full volume is reached
            // at the cue.
            delay = static_cast<int64_t>(entryCue) - length + end + m_startOffset;
        } else {
            delay = -static_cast<int64_t>(length) + end + m_startOffset;
            reference = entryCue;
        }
    }
    StartNow(delay, length);
    // In the last loop the fade must finish before the segment does. With the fade end at 88200
    // and a reference of 4410 it gets at most 83791 frames.
    if (current.m_loopsRemaining == 1) {
        length = Min(length, ClampFrames(static_cast<int64_t>(FadeEnd(current, rule->m_endMode)) - reference + 1));
    }
    current.FadeIn(ClampFrames(delay), length);
}

void ZunNativeSubDecoder::UpdateOldSegmentState(const TransitionRule* rule) {
    // Comes first, because everything below reads the outgoing segment from the old slot.
    HandOver(m_current, m_old);
    SegmentState& old = m_old;
    bool hadFade = old.HasFade();
    // A segment caught in the middle of a fade goes down from the gain it has reached; starting
    // from unity would make the volume jump.
    int32_t gain = hadFade ? old.m_gain : SegmentState::kUnityGain;
    int32_t length = rule ? FramesFromSeconds(m_format.m_sampleRate, rule->m_fadeOutLength) : 0;
    bool playsOut = true;
    if (rule) old.m_endMode = rule->m_endMode;
    if (length < 1) {
        old.ClearFade();
    } else {
        int32_t rate = m_format.m_sampleRate;
        int64_t delay0 = FramesFromSeconds(rate, rule->m_fadeOutDelay);
        int32_t position = old.m_samplePosition;
        int32_t target = position;
        int64_t delay = delay0;
        switch (rule->m_syncMode) {
            case 0:
                // With loops left, the segment keeps looping under its fade, so its end does not
                // limit the fade.
                playsOut = old.m_loopsRemaining == 1;
                break;
            case 4:
            case 5: {
                const CueList& cues = Cues(old.m_segment);
                // Takes the first cue in list order that lies after the position. At frame 10000
                // with cues 0, 4410, 88200, 20000 and 30000, mode 4 finds 88200 and mode 5, which
                // skips the first three, finds 20000. If none lies ahead, the target stays the
                // position and only the rule's delay counts.
                for (size_t i = rule->m_syncMode == 4 ? 0 : 3; i < cues.size(); ++i) {
                    if (cues[i] > position) {
                        target = cues[i];
                        break;
                    }
                }
                delay = static_cast<int64_t>(target) - position + delay0;
                break;
            }
            case 6:
                target = Cue(old.m_segment, 2);
                // Negative once the exit cue has passed by more than the rule's delay; StartNow
                // then shortens the fade by as much.
                delay = static_cast<int64_t>(target) - position + delay0;
                break;
            default:
                break;
        }
        StartNow(delay, length);
        if (playsOut) {
            length = Min(length, ClampFrames(static_cast<int64_t>(FadeEnd(old, old.m_endMode)) - target + 1));
        }
        old.FadeOut(ClampFrames(delay), length, gain);
    }
    if (playsOut) {
        old.m_playState = SegmentState::PLAY_OUT;
        old.m_loopCount = 1;
        old.m_loopsRemaining = 1;
    }
}

void ZunNativeSubDecoder::UpdateDyingSegmentState(const TransitionRule* rule) {
    HandOver(m_old, m_dying);
    SegmentState& dying = m_dying;
    // Only a looping segment changes; one that was stopped stays stopped.
    if (dying.m_playState == SegmentState::PLAY_LOOPING) dying.m_playState = SegmentState::PLAY_OUT;
    int32_t length = dying.m_fadeRemaining;
    if (!dying.HasFade()) {
        dying.m_gain = SegmentState::kUnityGain;
        // A segment with no fade running gets a short ramp from full gain instead of an abrupt
        // cut. A fade in progress keeps its remaining length, and a rule replaces either value.
        length = 256;
    }
    if (rule) length = FramesFromSeconds(m_format.m_sampleRate, rule->m_fadeOutLength);
    length = Min(length, ClampFrames(static_cast<int64_t>(FadeEnd(dying, dying.m_endMode)) - dying.m_samplePosition + 1));
    // The cap is negative when the segment is already past its fade end. The test below then also
    // avoids a division by zero.
    if (length < 0) length = 0;
    dying.m_fadeLength = length;
    dying.m_fadeRemaining = length;
    // The step takes the present gain down to about zero: 25600 over 256 frames gives -100 a
    // frame.
    if (length > 0) dying.m_gainStep = -dying.m_gain / length;
}

void ZunNativeSubDecoder::HandOver(SegmentState& from, SegmentState& to) {
    // Must precede the copy, which overwrites the only record of the buffer this slot held.
    ReleaseDecodingBuffer(to.m_decodingBuffer);
    int32_t role = to.m_role;
    to = from;
    to.m_role = role;
    // The buffer goes with the segment.
    from.m_decodingBuffer = -1;
}

void ZunNativeSubDecoder::SwapOldAndCurrentSegments() {
    SegmentState former = m_current;
    m_current = m_old;
    m_old = former;
    // The whole slots were exchanged, decoding buffers included, so only the roles need to be put
    // back.
    m_current.m_role = SegmentState::ROLE_CURRENT;
    m_old.m_role = SegmentState::ROLE_OLD;
}

NativeSubDecoderState* ZunNativeSubDecoder::CreateSnapshot() const {
    if (!m_playlists) return nullptr;
    // Receives only the playlists; the play state is filled in by GetState.
    auto* snapshot = new NativeSubDecoderPCMState(*m_playlists);
    if (snapshot && !snapshot->IsValid()) {
        delete snapshot;
        return nullptr;
    }
    return snapshot;
}

void ZunNativeSubDecoder::GetState(NativeSubDecoderState* snapshot) const {
    if (!snapshot) return;
    if (snapshot->m_playlists && m_playlists) snapshot->m_playlists->SetState(*m_playlists);
    // Copies just the play-state base of this object.
    snapshot->m_playState = *this;
}

void ZunNativeSubDecoder::SetState(const NativeSubDecoderState* snapshot) {
    if (!snapshot) return;
    if (snapshot->m_playlists && m_playlists) m_playlists->SetState(*snapshot->m_playlists);
    static_cast<NativeSequencerPlayState&>(*this) = snapshot->m_playState;
}

}  // namespace zun
