/*
 * Remembers the application object built last; getInstance gives null before there is one and
 * after that one is destroyed.
 */
#include "platform/engine/Application.h"

namespace engine {

namespace {
Application* s_application = nullptr;
}

Application* Application::getInstance() { return s_application; }

Application::Application() { s_application = this; }

Application::~Application() {
    if (s_application == this) s_application = nullptr;
}

int Application::run() { return applicationDidFinishLaunching() ? 0 : 1; }

}  // namespace engine
