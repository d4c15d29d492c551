/*
 * Keeps one process-wide Java VM pointer, null until setJavaVM stores it.
 */
#include "platform/plugin/PluginJniHelper.h"

namespace plugin {

namespace {
JavaVM* s_vm = nullptr;
}

void PluginJniHelper::setJavaVM(JavaVM* vm) { s_vm = vm; }

JavaVM* PluginJniHelper::getJavaVM() { return s_vm; }

}  // namespace plugin
