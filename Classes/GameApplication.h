#pragma once
// The game's application object: created by the renderer's first init call and never
// deleted. Its construction installs the packed resource store and the Flash player's
// GLES2 back end; its launch handler creates the script engine and runs the entry script
// "preload/main".

#include "platform/engine/Application.h"

class FileUtilsPackage;

// The scripts' global functions run on the lifecycle events.
extern const char* const kScriptEnterBackground;
extern const char* const kScriptEnterForeground;
extern const char* const kScriptMemoryWarning;
extern const char* const kScriptExit;
// The entry script.
extern const char* const kEntryScript;

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    // The one instance, or null before the first init call.
    static GameApplication* instance();

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidReceiveMemoryWarning() override;
    // Restarts the script state at the next frame.
    void restart() override;
};
