#pragma once
// The application base: the shell runs it once, which calls the launch handler; the
// lifecycle handlers are called on pause, resume and memory warnings. The game adds its
// in-process restart.

namespace engine {

enum class TargetPlatform { Linux, Android };
enum class LanguageType { English, Chinese };

class Application {
public:
    static Application* getInstance();

    virtual ~Application();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidReceiveMemoryWarning() {}
    // Restarts the game's script state inside the process.
    virtual void restart() {}

    virtual void setAnimationInterval(double interval) { m_animationInterval = interval; }
    virtual LanguageType getCurrentLanguage() { return LanguageType::English; }
    virtual TargetPlatform getTargetPlatform() { return TargetPlatform::Android; }

    // Calls the launch handler; returns its answer.
    int run();

protected:
    Application();

private:
    double m_animationInterval = 1.0 / 60;
};

}  // namespace engine
