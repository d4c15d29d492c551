#pragma once
// The library loaded into a real Java VM the way the shell loads it: its load hook has run
// before each test, which then builds its package. What the test started ends with it, so
// the next test starts the library afresh: the director is purged as after the exit entry
// (scenes, scheduler, the resource store and the GL view), the application and the script
// engine with its services are deleted, and the settings the start changed are put back.
// Header-only: only the tests that link the JVM include it.

#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "Classes/GameApplication.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Platform.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "platform/plugin/PluginManager.h"
#include "platform/script/LuaEngine.h"
#include "swf/core/LibraryServices.h"
#include "tests/support/package/TestPackage.h"

extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

class LoadedLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_services = swf::getLibraryServices();
        m_apkPath = engine::Platform::apkPath();
        m_filesDir = engine::Platform::filesDir();
        JavaVM* vm = engine::JvmLauncher::shared();
        ASSERT_NE(vm, nullptr);
        env = engine::JniHelper::getEnv();
        ASSERT_EQ(JNI_OnLoad(vm, nullptr), 0x00010004);
    }

    void TearDown() override {
        engine::Director* director = engine::Director::getInstance();
        if (director->getOpenGLView()) {
            // Textures and sprite frames go while their GL context lives.
            engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
            engine::TextureCache::getInstance()->removeAllTextures();
            director->end();
            director->mainLoop();
        }
        delete GameApplication::instance();
        delete engine::LuaEngine::currentEngine();
        engine::AutoreleasePool::getInstance()->clear();
        engine::GLView::purgeSharedView();
        director->setClock(nullptr);
        plugin::PluginManager::getInstance()->unloadPlugin("AnalyticsPlatform");
        swf::setLibraryServices(m_services);
        engine::Platform::setApkPath(m_apkPath);
        engine::Platform::setFilesDir(m_filesDir);
    }

    JNIEnv* env = nullptr;
    testsupport::TestPackage pkg;

private:
    swf::LibraryServices m_services;
    std::string m_apkPath;
    std::string m_filesDir;
};
