// The façade: one initialisation with its factory table and update thread, the neutral
// answers without an internal engine, and the file loaders (decoder by extension, the
// loading flags, whole files read into memory).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/GatedClock.h"
#include "tests/zun/src/RecordingSink.h"
#include "tests/zun/src/TappedDriver.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DataObj.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/FileSystemInterface.h"
#include "zun/src/StreamInterface.h"
#include "zun/src/ZunEngine.h"
#include "zun/src/ZunThread.h"
#include "zun/src/ZunUtils.h"

namespace {

using zun::DataHandle;
using zun::ZunEngine;
using zun::ZunUtils;

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The gated clock goes to the output driver only. The engine is not given it, so its
        // update thread can make progress while the writer stands at the gate.
        auto* android = new zun::DriverAndroid(&sink, &clock);
        ASSERT_TRUE(zuntest::WaitUntil([&] { return android->IsOutputActive(); }));
        facade = ZunEngine::GetZunEngine();
        ZunEngine::m_internal->SetDriver(new zuntest::TappedDriver(android));
        facade->Initialize();
    }
    void TearDown() override {
        // A writer asleep at the closed gate waits without a timeout, so the gate has to open
        // before the engine and its driver are torn down, or the shutdown could block on that
        // writer.
        clock.Open();
        ZunEngine::DestroyZunEngine();
    }

    std::string Wav(const std::string& name, double seconds = 0.5) {
        std::string path = dir.file(name);
        // EXPECT is used because the function returns a value, and a fatal ASSERT only compiles in
        // functions returning void.
        EXPECT_TRUE(zuntest::MakeSignal(path, 2, 22050, seconds));
        return path;
    }

    // The source object behind a handle.
    zun::DataObj* Source(DataHandle& handle) {
        // The access covers the lookup only and ends with the return. Callers keep their handle
        // alive while they use the pointer.
        zun::ReadAccess access(ZunEngine::m_internal->m_dataAccess);
        return static_cast<zun::DataObj*>(ZunEngine::m_internal->GetDataObject(handle));
    }

    // The driver holds pointers to the sink and the clock. Both outlive it because TearDown
    // destroys the engine before the fixture's members go.
    testsupport::TempDir dir;
    zuntest::RecordingSink sink;
    zuntest::GatedClock clock;
    ZunEngine* facade = nullptr;
};

TEST_F(FacadeTest, InitialisingTwiceRegistersTheTypesOnceAndStartsOneThread) {
    zun::ZunThread* thread = facade->GetUpdateThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_STREQ(thread->GetName(), "ZunEngine::Update");
    EXPECT_TRUE(thread->IsRunning());
    facade->Initialize();
    EXPECT_EQ(facade->GetUpdateThread(), thread);
    // A second Initialize must leave the tables as they were. The six decoder entries are the
    // types 0 to 5, counting the empty one.
    EXPECT_EQ(ZunEngine::m_internal->GetStreamTypeCount(), 2);
    EXPECT_EQ(ZunEngine::m_internal->GetDecoderTypeCount(), 6);

    std::string wav = Wav("a.wav");
    struct Case {
        int decoderType;
        bool loads;
    };
    // A WAV file is no interactive-music container (4); 5 is an empty entry; 6 was never
    // registered.
    for (Case c : {Case{1, true}, Case{0, false}, Case{4, false}, Case{5, false}, Case{6, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.decoderType);
        DataHandle handle = ZunUtils::LoadDataSourceFromFile(wav.c_str(), c.decoderType, 0);
        EXPECT_EQ(facade->IsReady(handle), c.loads);
    }
    // The thread's passes merge the new source in.
    DataHandle handle = ZunUtils::LoadDataSourceFromFile(wav.c_str(), 1, 0);
    EXPECT_TRUE(zuntest::WaitUntil([&] { return ZunEngine::m_internal->m_pendingDataSources.Empty(); }));
    EXPECT_TRUE(facade->IsReady(handle));
    // The table holds 31 factories.
    while (facade->RegisterDecoderType(nullptr) >= 0) {
    }
    // Six entries were taken at the start, so 25 null factories still fit and the next
    // registration is refused with a negative result, which ends the loop. A null factory uses up
    // an entry like any other.
    EXPECT_EQ(ZunEngine::m_internal->GetDecoderTypeCount(), 31);
}

TEST_F(FacadeTest, WithoutAnInternalEngineEveryCallAnswersNeutrally) {
    DataHandle source = ZunUtils::LoadDataSourceFromFile(Wav("a.wav").c_str(), 1, 0);
    zun::EmitterHandle emitter = facade->CreateEmitter(source, 3, nullptr);
    ASSERT_TRUE(facade->IsValid(emitter));
    facade->Shutdown();
    clock.Open();
    // Only the internal engine goes, while the façade object stays. The gate is opened first so
    // that no writer is left sleeping, and the pointer is cleared by hand because the façade's
    // calls go through it.
    delete ZunEngine::m_internal;
    ZunEngine::m_internal = nullptr;

    EXPECT_TRUE(facade->IsDone(emitter));
    // The cast keeps the bits, so the expected priority is the negative number -1073741824.
    EXPECT_EQ(facade->GetPriority(emitter), static_cast<int>(0xC0000000u));
    EXPECT_EQ(facade->GetUserData(emitter), -1);
    EXPECT_EQ(facade->GetUserData(source), -1);
    EXPECT_EQ(facade->GetUid(source), -1);
    EXPECT_EQ(facade->GetOutputMode(), -1);
    EXPECT_FALSE(facade->IsValid(source));
    EXPECT_FALSE(facade->IsPlaying(emitter));
    EXPECT_FALSE(facade->SetPlayCursor(emitter, 1.0f));
    EXPECT_EQ(facade->GetGroupGain(1), 0.0f);
    // Neutral does not mean false everywhere: IsDone and IsEngineSuspended answer true. A loop
    // that resumes until the engine is no longer suspended would therefore never end without an
    // internal engine.
    EXPECT_TRUE(facade->IsEngineSuspended());
    EXPECT_EQ(facade->RegisterDecoderType(nullptr), -1);
    EXPECT_EQ(facade->CreateEmitter(source, 0, nullptr).GetId(), -1);
    EXPECT_EQ(facade->LoadDataSource(1, nullptr, 1, nullptr, 0).GetId(), -1);
    // These calls return nothing to compare. The test only needs them to come back without
    // touching the missing engine.
    facade->Play(emitter, true, 0.0f);
    facade->SuspendEngine();
    // The handles outlive the engine and touch nothing when they go.
}

// A clock that only moves when told.
class ManualClock : public zun::ZunClock {
public:
    double Now() override { return now; }
    // Sleeping returns at once and does not move the time, so the steps depend solely on what the
    // test assigns to now.
    void SleepMs(int) override {}
    double now = 50.0;
};

TEST_F(FacadeTest, TheTimeStepIsNeverNegative) {
    clock.Open();
    ZunEngine::DestroyZunEngine();
    ManualClock manual;
    ZunEngine* fresh = ZunEngine::GetZunEngine();
    // Initialize is left out, so no update thread is started here that could take a time step
    // between the test's own calls.
    fresh->SetClock(&manual);
    // Before the first call the remembered time is 0, so the first step is the whole clock value,
    // 50 - 0.
    EXPECT_FLOAT_EQ(fresh->GetTimeDT(), 50.0f);
    manual.now = 50.25;
    EXPECT_FLOAT_EQ(fresh->GetTimeDT(), 0.25f);
    manual.now = 10.0;
    EXPECT_FLOAT_EQ(fresh->GetTimeDT(), 0.0f) << "the clock went backwards";
    manual.now = 10.5;
    // The backward jump gave a step of 0 but still became the new reference: 10.5 - 10.0 is 0.5.
    // Had 50.25 been kept, the step would stay 0 until the clock caught up.
    EXPECT_FLOAT_EQ(fresh->GetTimeDT(), 0.5f);
}

TEST_F(FacadeTest, TheDecoderFollowsTheExtension) {
    struct Case {
        const char* path;
        int type;
    };
    // Case is ignored, and the extension has to match as a whole: "wave" is not taken for "wav".
    // The dot in "dir.v2/file" belongs to a directory and does not count, and a trailing dot
    // leaves nothing to match.
    const Case cases[] = {
        {"a.wav", 1}, {"a.OGG", 2}, {"b.ogg", 2}, {"music.MpC", 3}, {"theme.zna", 4},
        {"a.flac", -1}, {"noextension", -1}, {"dir.v2/file", -1}, {"a.wave", -1}, {"a.", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ZunUtils::DecoderTypeOfPath(c.path), c.type) << c.path;
    EXPECT_EQ(ZunUtils::DecoderTypeOfPath(nullptr), -1);

    std::string wav = Wav("tone.wav");
    std::string ogg = dir.file("tone.OGG");
    // This needs oggenc on the machine. The upper-case extension makes the load below depend on
    // the case-insensitive match as well.
    ASSERT_TRUE(zuntest::Run("oggenc -Q -o " + zuntest::Quote(ogg) + " " + zuntest::Quote(wav)));
    DataHandle vorbis = ZunUtils::LoadDataSourceFromFileAutoDetectDecoder(ogg.c_str(), 0);
    ASSERT_TRUE(facade->IsReady(vorbis));
    EXPECT_EQ(Source(vorbis)->GetDecoderType(), zun::DecoderInterface::TYPE_VORBIS);
    std::string flac = dir.file("tone.flac");
    // The file holds valid WAV bytes under another extension, so its refusal shows that the name
    // decides and the content is not probed.
    testsupport::writeFile(flac, testsupport::readFile(wav));
    EXPECT_EQ(ZunUtils::LoadDataSourceFromFileAutoDetectDecoder(flac.c_str(), 0).GetId(), -1);
    EXPECT_EQ(ZunUtils::LoadDataSourceFromFileAutoDetectDecoder(nullptr, 0).GetId(), -1);
}

TEST_F(FacadeTest, LoadingFlagsChooseHowTheFileIsRead) {
    std::string wav = Wav("tone.wav");
    struct Case {
        const char* what;
        int flags;
        int streamType;
        int decoderType;
        bool readyAtOnce;
    };
    // The flags are bits: 3 is 1 | 2 and ends up exactly like 1. The 0x10000 bit changes only when
    // the source becomes ready, since its stream and decoder types equal those of flags 0.
    const Case cases[] = {
        {"streamed", 0, 1, 1, true},
        {"into memory", 1, 0, 1, true},
        {"memory wins over raw", 3, 0, 1, true},
        {"decoded to raw", 2, 0, 0, true},
        {"asynchronous", 0x10000, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataHandle handle = ZunUtils::LoadDataSourceFromFileAutoDetectDecoderEx(wav.c_str(), 0, c.flags, nullptr);
        ASSERT_TRUE(facade->IsValid(handle));
        EXPECT_EQ(facade->IsReady(handle), c.readyAtOnce);
        // For the first four cases this is true at once. The asynchronous one has to finish
        // loading before its stream, decoder and duration can be asked for.
        EXPECT_TRUE(zuntest::WaitUntil([&] { return facade->IsReady(handle); }));
        EXPECT_EQ(Source(handle)->GetStreamType(), c.streamType);
        EXPECT_EQ(Source(handle)->GetDecoderType(), c.decoderType);
        EXPECT_NEAR(facade->GetDuration(handle), 0.5f, 0.001f);
    }
}

// A file as the engine's IO hooks serve it: the bytes of a real file, then more than the
// size it reports (a file still growing) or fewer (one cut short).
struct ServedFile {
    std::vector<uint8_t> bytes;
    int reportedSize = 0;
    long position = 0;
};
// The hooks are plain function pointers with no context argument, so the file to serve is passed
// through this global. It has to be set before a load, because OpenServed returns it as the file
// handle whatever the path says.
ServedFile* g_served = nullptr;

void* OpenServed(const char*, zun::ZunFileAccessMode) { return g_served; }
int ReadServed(void* buffer, int size, int count, void* handle) {
    auto* file = static_cast<ServedFile*>(handle);
    long wanted = static_cast<long>(size) * count;
    long available = static_cast<long>(file->bytes.size()) - file->position;
    // Position can lie beyond the real bytes, after a seek to the reported end of a cut-short file
    // or after reads past the end of a growing one. Without the clamp the negative length would
    // become a huge size_t in memcpy.
    if (available < 0) available = 0;
    // Past the real bytes the file keeps giving zeros.
    std::memset(buffer, 0, static_cast<size_t>(wanted));
    long copied = wanted < available ? wanted : available;
    std::memcpy(buffer, file->bytes.data() + file->position, static_cast<size_t>(copied));
    // A file reporting less than it holds counts every request as fully served, so only the
    // reader's own limit stops it. Otherwise just the bytes really copied count, which gives the
    // short read of a truncated file.
    long served = file->reportedSize < static_cast<int>(file->bytes.size()) ? wanted : copied;
    file->position += served;
    return static_cast<int>(served / size);
}
int SeekServed(void* handle, int offset, zun::ZunFileSeekOrigin origin) {
    auto* file = static_cast<ServedFile*>(handle);
    // Seeking to the end uses the reported size, so a seek to the end followed by a tell yields
    // that size and not the number of bytes present. Every other origin counts from the start.
    file->position = origin == zun::ZUN_SEEK_END ? file->reportedSize + offset : offset;
    return 0;
}
int TellServed(void* handle) { return static_cast<int>(static_cast<ServedFile*>(handle)->position); }
int CloseServed(void*) { return 0; }

TEST_F(FacadeTest, AFileReadIntoMemoryTakesNoMoreThanItsSizeAndKeepsWhatWasRead) {
    std::vector<uint8_t> wav = testsupport::readFile(Wav("tone.wav", 2.0));
    // Both cases are cut from this one file. It must exceed 150000 bytes, so that the short case
    // really lacks data and the growing one holds more than the 70000 it reports.
    ASSERT_GT(wav.size(), 150000u);
    // The hooks are static and shared by the whole process, so they are put back at the end for
    // later tests.
    zun::FileIOHooks saved = zun::FileSystemInterface::m_IOFunc;
    zun::FileSystemInterface::m_IOFunc = {ReadServed, nullptr, SeekServed, TellServed, OpenServed, CloseServed};

    struct Case {
        const char* what;
        size_t served;
        int reported;
        int kept;
    };
    const Case cases[] = {
        // Reading 64 KB at a time past the reported size would overrun the buffer.
        {"a file that grows", wav.size(), 70000, 70000},
        {"a file cut short", 150000, static_cast<int>(wav.size()), 150000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServedFile file;
        file.bytes.assign(wav.begin(), wav.begin() + static_cast<long>(c.served));
        file.reportedSize = c.reported;
        g_served = &file;
        DataHandle handle = ZunUtils::LoadDataSourceFromFileToRAM("served.wav", 1, 0);
        ASSERT_TRUE(facade->IsReady(handle));
        // With 64 KB reads the growing file gives 65536 bytes and then may give only 4464 more to
        // reach 70000. The short one gives 2 * 65536 + 18928 = 150000, and the stream's size is
        // that count instead of the larger reported size.
        EXPECT_EQ(Source(handle)->GetStream()->Size(), c.kept);
        EXPECT_EQ(Source(handle)->GetStreamType(), 0);
    }
    // The last ServedFile died with its loop pass, so the global must not keep pointing at it.
    g_served = nullptr;
    zun::FileSystemInterface::m_IOFunc = saved;
}

}  // namespace
