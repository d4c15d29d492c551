// The emitter's pass on the engine thread: the asynchronous open, rewinds, loop, 3D and
// DSP settings, the fades, the feeding of the driver source and the state machine.

#include <cstring>

#include "zun/src/DataObj.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/DriverSourceInterface.h"
#include "zun/src/EmitterObj.h"

namespace zun {

// Runs one engine pass over an emitter. Update holds the mutex throughout and keeps a fixed order:
// finish a pending open, carry out a restart, push the loop, 3D and DSP settings, advance the
// fades, read the driver's state, decode at most one buffer into the driver source, then act on
// the requested state. Decoded audio passes through a ring of buffers indexed by m_nextBuffer. A
// stop or the end of the track leaves m_restart set, and the rewind follows in a later pass.
bool EmitterObj::LoadAsync() {
    if (!m_cursor && m_source) m_cursor = m_source->OpenCursor();
    // The order matters: buffers are allocated only once the track is known to have a channel and
    // there is a driver source to feed.
    bool opened = m_cursor && m_cursor->GetTrackParams().m_channels >= 1 && m_driverSource && AllocateBuffers();
    if (!opened) {
        m_die = true;
        m_state = STATE_ERROR;
        return false;
    }
    SetDefault3DParameters();
    return true;
}

void EmitterObj::Push3DParameters() {
    for (int id = 0; id < kParameterCount; ++id) {
        // Id 7 is not sent from here, and its dirty flag is left as it was.
        if (!m_3dDirty[id] || id == 7) continue;
        m_3dDirty[id] = false;
        if (id == 0) {
            m_driverSource->Set3DParameter(id, &m_3dInt);
        } else if (id < 8) {
            m_driverSource->Set3DParameter(id, &m_3dFloat[id]);
        } else {
            // Vector ids start at 8, so id 9 reads m_3dVector[1].
            m_driverSource->Set3DParameter(id, m_3dVector[id - 8]);
        }
    }
}

void EmitterObj::FeedOneBuffer(bool byReference) {
    void* buffer = m_buffers[m_nextBuffer];
    // A missing buffer is acceptable only when the cursor can hand out a reference to its own
    // data. Otherwise the error request is picked up by ApplyRequestedState later in the same
    // pass.
    if (!buffer && !m_cursor->AllowBufferReference()) {
        m_requestedState = REQUEST_ERROR;
        return;
    }
    int bytes = byReference ? m_cursor->DecodeRef(buffer, m_bufferSize) : m_cursor->Decode(buffer, m_bufferSize);
    // With nothing decoded the ring index stays put, so the next attempt uses the same buffer.
    if (bytes <= 0) return;
    m_driverSource->UploadData(buffer, bytes);
    m_nextBuffer = (m_nextBuffer + 1) % m_bufferCount;
}

void EmitterObj::ProcessNonNativeData() {
    if (!m_driverSource->NeedData() || !m_cursor->HasData()) return;
    FeedOneBuffer(true);
}

void EmitterObj::ProcessNativeData() {
    if (m_musicStatePending) {
        if (m_nativeRestart) {
            // Nothing is playing yet: start over in the requested state.
            m_cursor->Reset();
            m_cursor->SetInteractiveMusicState(m_musicStateName);
            m_driverSource->Reset();
            m_nextBuffer = 0;
        } else {
            // Drop what is queued but not yet heard, as far as the cursor can step back,
            // so the new state follows the audio already playing.
            int buffersFreed = 0;
            int bytesFreed = 0;
            m_driverSource->FreeDisposableData(m_cursor->GetRewindLimit(), buffersFreed, bytesFreed);
            if (bytesFreed > 0) {
                // Steps the ring index back over the freed buffers. The added count keeps it from
                // going negative: index 1 less 2 freed in a ring of 3 gives -1, then 2.
                m_nextBuffer = ((m_nextBuffer - buffersFreed) % m_bufferCount + m_bufferCount) % m_bufferCount;
                m_cursor->Rewind(bytesFreed);
                if (m_buffers[m_nextBuffer] && m_driverSource->NeedData()) FeedOneBuffer(false);
                m_musicStatePending = false;
                return;
            }
        }
        m_musicStatePending = false;
    }
    ProcessNonNativeData();
}

void EmitterObj::ApplyRequestedState() {
    if (m_requestedState == m_state) return;
    switch (m_requestedState) {
        case REQUEST_NONE:
            m_requestedState = m_state;
            break;
        case REQUEST_PLAY:
            m_nativeRestart = false;
            m_driverSource->Play();
            m_state = m_driverSource->GetState();
            break;
        case REQUEST_PAUSE:
            // While the fade-out is still running the request stays pending, and the next Update
            // tries again.
            if (!m_transportFader.m_done) break;
            m_driverSource->SetGain(0.0f);
            m_driverSource->Pause();
            m_state = m_driverSource->GetState();
            break;
        case REQUEST_STOP:
            if (m_state == STATE_IDLE) {
                m_requestedState = REQUEST_NONE;
                break;
            }
            if (!m_transportFader.m_done) break;
            m_driverSource->Stop();
            m_state = m_driverSource->GetState();
            // An idle driver is recorded as stopped here because Update does not report a change
            // to idle.
            if (m_state == STATE_IDLE) m_state = STATE_STOPPED;
            m_restart = true;
            m_nativeRestart = true;
            break;
        // REQUEST_ERROR, as set by FeedOneBuffer, also lands here.
        default:
            m_state = STATE_ERROR;
            m_requestedState = REQUEST_ERROR;
            break;
    }
}

void EmitterObj::Update(float dt) {
    MutexLock lock(m_mutex);
    int32_t oldState = m_state;
    if (m_asynchronousPending && m_state != STATE_ERROR) {
        if (!LoadAsync()) return;
        m_asynchronousPending = false;
    }
    if (!m_cursor || !m_driverSource || m_bufferCount < 1) return;

    if (m_restart) {
        m_restart = false;
        m_cursor->Reset();
        // A driver source that is not idle is reset and the pass ends, so feeding resumes from the
        // rewound cursor in a later pass.
        if (m_driverSource->GetState() != STATE_IDLE) {
            m_driverSource->Reset();
            return;
        }
    }

    if (m_loopRequested != m_loopApplied) {
        m_cursor->SetLoop(m_loopRequested);
        m_loopApplied = m_loopRequested;
    }

    if (m_cursor->GetTrackParams().m_channels == 1) Push3DParameters();
    if (m_dspPending) {
        // The old block is freed only after the driver has been given the new one, which
        // m_dspCurrent then owns until the next change.
        m_driverSource->SetDSPParameter(0, m_dspPending);
        ZunFree(m_dspCurrent);
        m_dspCurrent = m_dspPending;
        m_dspPending = nullptr;
    }
    m_driverSource->Update(dt);

    m_gainFader.Advance(dt);
    m_transportFader.Advance(dt);
    // The three factors multiply: a modifier of 0.5 with the transport fade at 0.5 and the gain
    // fade at 1 gives 0.25.
    m_computedGain = m_gainModifier * m_transportFader.GetValue() * m_gainFader.GetValue();
    if (m_driverSource->GetGain() != m_computedGain) {
        m_driverSource->SetGain(m_computedGain);
        m_gainSent = m_computedGain;
    }

    m_pitchFader.Advance(dt);
    m_pitch = m_pitchFader.GetValue();
    if (m_driverSource->GetPitch() != m_pitch) {
        m_driverSource->SetPitch(m_pitch);
        m_pitchSent = m_pitch;
    }

    m_state = m_driverSource->GetState();
    if (m_state == STATE_ERROR) {
        if (oldState != STATE_ERROR) m_stateChanged = true;
        return;
    }
    // A stopped driver alone does not mean the end, since it may just have run short of data; the
    // cursor must be empty too.
    if (m_state == STATE_STOPPED && m_requestedState != REQUEST_STOP && !m_cursor->HasData()) {
        // The track has run out: done, and the next play starts from the beginning.
        m_requestedState = REQUEST_STOP;
        m_nativeRestart = true;
        m_restart = true;
    }

    if (m_decoderType == DecoderInterface::TYPE_NATIVE) {
        ProcessNativeData();
    } else {
        ProcessNonNativeData();
    }

    ApplyRequestedState();
    if (m_state != oldState && m_state != STATE_IDLE) m_stateChanged = true;
}

}  // namespace zun
