#pragma once
// The library loaded into a real Java VM the way the shell loads it: its load hook has run
// before each test, which then builds its package. Header-only: only the tests that link
// the JVM include it.

#include <gtest/gtest.h>
#include <jni.h>

#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "tests/support/package/TestPackage.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

class LoadedLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        JavaVM* vm = engine::JvmLauncher::shared();
        ASSERT_NE(vm, nullptr);
        env = engine::JniHelper::getEnv();
        ASSERT_EQ(JNI_OnLoad(vm, nullptr), 0x00010004);
    }

    JNIEnv* env = nullptr;
    testsupport::TestPackage pkg;
};
