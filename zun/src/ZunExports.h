#pragma once
// The audio engine's exported C functions, callable before the engine starts.

#include <jni.h>

extern "C" {
// The load hook hands over the VM.
void ZunSetJavaVM(JavaVM* vm);
// The share of the track's minimum buffer the writer may fall behind the clock before it
// stops sleeping, clamped to 0..1; read at the next driver initialisation.
void ZunSetDataThreshold(double ratio);
// Below 9 the audio track is used, from 9 on OpenSL ES (nothing in the system sets a
// level, so the default 3 keeps the audio track).
void ZunSetAndroidAPILevel(int level);
}
