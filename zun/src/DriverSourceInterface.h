#pragma once
// A voice of the output driver as the engine sees it: one per emitter, fed with PCM
// buffers the emitter keeps owning, steered by state, gain, pitch and 3D values.

namespace zun {

class DriverSourceInterface {
public:
    virtual ~DriverSourceInterface() = default;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Reset() = 0;
    // 0 idle, 1 playing, 2 paused, 3 stopped, -1 unusable.
    virtual int GetState() = 0;
    // Bytes of the source consumed by mixing.
    virtual int GetByteOffset() = 0;
    virtual void SetByteOffset(int offset) = 0;
    // True while the next queue slot is free for an upload.
    virtual bool NeedData() = 0;
    // Queues bytes of PCM without copying them: the memory stays valid until the slot
    // has been played.
    virtual void UploadData(void* data, int bytes) = 0;
    virtual void SetGain(float gain) = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual float GetGain() = 0;
    virtual float GetPitch() = 0;
    virtual void Set3DParameter(int type, void* value) = 0;
    virtual void SetDSPParameter(int, void*) {}
    // Once per engine update.
    virtual void Update(float) {}
    virtual bool AllowBufferReference() { return false; }
    // Drops up to bytes of the newest queued, not yet played data.
    virtual void FreeDisposableData(int, int& buffersFreed, int& bytesFreed) {
        buffersFreed = 0;
        bytesFreed = 0;
    }
    virtual void PrintDebug() = 0;
    virtual int GetBufferCount() = 0;
    virtual void Init() = 0;
    virtual void Cleanup() = 0;
};

}  // namespace zun
